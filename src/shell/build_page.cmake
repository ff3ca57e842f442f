# Picks the interface document to embed and writes it as a C++ source:
#   1. when ui/ has its packages installed, `npm run build` into a folder of
#      this build (so builds in several folders never share an output);
#   2. else a prebuilt ui/dist/index.html;
#   3. else the stand-in page next to this script.
# Variables: UI_DIR, PLACEHOLDER, WORK_DIR, NPM, OUT, EMBED_SCRIPT.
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
