// UTF-8 texts to and from the UTF-16 of the Win32 calls.
#pragma once

#include <string>

std::wstring widenUtf8(const std::string& text);
std::string narrowToUtf8(const std::wstring& text);
// The system's message for a GetLastError() code, in UTF-8, without the final line break.
std::string win32ErrorText(unsigned long code);
