// Conversion between UTF-8 text in memory and the Windows-1251 single-byte
// code page of the files.
#pragma once

#include <string>
#include <string_view>

// Each character becomes one byte; a character the code page lacks, and each
// byte of malformed UTF-8, becomes '?'.
std::string utf8ToWindows1251(std::string_view utf8);
// Each byte becomes its character; 0x98, which the code page leaves
// undefined, becomes U+FFFD.
std::string windows1251ToUtf8(std::string_view bytes);
