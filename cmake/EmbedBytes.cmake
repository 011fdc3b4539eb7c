# Writes a C++ file that holds a file's bytes as an array:
#   cmake -DIN=FILE -DOUT=FILE.cpp -DNAME=kName -P EmbedBytes.cmake
# defines `extern const unsigned char kName[]` and `extern const unsigned kNameBytes`.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR count "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.new "// Made by the build from ${IN}.\nextern const unsigned char ${NAME}[] = {\n${bytes}\n};\nextern const unsigned ${NAME}Bytes = ${count};\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
