# Picks the interface document to embed and writes it as a C++ source:
#   1. when ui/ has its packages installed, `npm run build` into a folder of
#      this build (so builds in several folders never share an output);
#   2. else a prebuilt ui/dist/index.html;
#   3. else the stand-in page next to this script.
# Then writes the content-security policy's script sources of that page
# (page_hashes.cmake) as a second C++ source, so the program never hashes it.
# Variables: UI_DIR, PLACEHOLDER, WORK_DIR, NPM, OUT, HASHES_OUT, EMBED_SCRIPT,
# HASHES_SCRIPT.
set(source "${PLACEHOLDER}")
if(EXISTS "${UI_DIR}/package.json" AND EXISTS "${UI_DIR}/node_modules" AND NPM)
  set(dist "${WORK_DIR}/ui-dist")
  file(REMOVE_RECURSE "${dist}")
  execute_process(
    COMMAND "${NPM}" run build -- --outDir "${dist}" --emptyOutDir
    WORKING_DIRECTORY "${UI_DIR}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the interface build failed: npm run build in ${UI_DIR} (status ${rc})")
  endif()
  if(EXISTS "${dist}/index.html")
    set(source "${dist}/index.html")
  elseif(EXISTS "${UI_DIR}/dist/index.html")
    set(source "${UI_DIR}/dist/index.html")
  else()
    message(FATAL_ERROR "npm run build in ${UI_DIR} produced no index.html")
  endif()
elseif(EXISTS "${UI_DIR}/dist/index.html")
  set(source "${UI_DIR}/dist/index.html")
endif()
message(STATUS "Embedding the interface page ${source}")
file(WRITE "${WORK_DIR}/interface-page-source.txt" "${source}\n")
set(IN "${source}")
set(SYMBOL interface_page)
include("${EMBED_SCRIPT}")

include("${HASHES_SCRIPT}")
file(READ "${source}" page)
cw_inline_script_hashes(page hashes)
set(items "")
foreach(h IN LISTS hashes)
  string(APPEND items "    \"${h}\",\n")
endforeach()
list(LENGTH hashes count)
get_filename_component(page_name "${source}" NAME)
file(WRITE "${HASHES_OUT}.tmp"
  "// Generated from ${page_name} by page_hashes.cmake; do not edit.\n"
  "#include <cstddef>\n"
  "namespace cw::shell::generated {\n"
  "extern const char* const interface_page_script_hashes[] = {\n${items}    nullptr};\n"
  "extern const std::size_t interface_page_script_hash_count = ${count};\n"
  "}  // namespace cw::shell::generated\n")
file(COPY_FILE "${HASHES_OUT}.tmp" "${HASHES_OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${HASHES_OUT}.tmp")
