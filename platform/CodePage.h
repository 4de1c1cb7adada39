#pragma once
// Text in the system code page of the original platform (single-byte Windows-1252), as found
// in files that come from there (message tables, event records).

#include <string>
#include <string_view>

// Windows-1252 to UTF-16. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the code points of the same value, as the platform's own conversion does.
std::u16string AnsiToUtf16(std::string_view text);
