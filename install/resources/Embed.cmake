# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -P Embed.cmake: the file's bytes as a C++ array.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}.\n#include \"install/resources/images.h\"\n\n"
     "extern const unsigned char ${NAME}Bytes[] = {\n    ${bytes}\n};\n"
     "extern const ULONG ${NAME}Size = ${size};\n")
