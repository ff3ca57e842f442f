# Turns one file into a C++ source holding its bytes:
#   cmake -DIN=file -DOUT=file.cpp -DSYMBOL=name [-DNAMESPACE=ns] -P embed_file.cmake
# defines ns::<name>_data[] (with a trailing zero byte) and <name>_size
# (without it); ns is cw::shell::generated unless given. The output is only
# rewritten when it changes.
if(NOT NAMESPACE)
  set(NAMESPACE "cw::shell::generated")
endif()
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REPEAT "0x..," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n" body "${body}")
get_filename_component(name "${IN}" NAME)
file(WRITE "${OUT}.tmp"
  "// Generated from ${name}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace ${NAMESPACE} {\n"
  "extern const unsigned char ${SYMBOL}_data[] = {\n${body}0x00};\n"
  "extern const std::size_t ${SYMBOL}_size = ${size};\n"
  "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
