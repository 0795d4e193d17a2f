# Turns the 768-byte start-up palette into a C++ source, so brimlo-tool needs no data files.
# cmake -DINPUT=default.pal -DOUTPUT=default_palette.cpp -P embed_palette.cmake
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" length)
if(NOT length EQUAL 1536)
  message(FATAL_ERROR "${INPUT} is not a 768-byte palette")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${bytes}")
file(WRITE ${OUTPUT} "// Generated from default.pal by embed_palette.cmake.\n#include \"cli/default_palette.h\"\n\nnamespace cli {\n\nconst toolkit::Palette startup_palette{${body}};\n\n}  // namespace cli\n")
