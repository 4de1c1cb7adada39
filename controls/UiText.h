#pragma once
// Text at the edge of the user interface: the program keeps UTF-8, windows show wxString.

#include <wx/string.h>

#include <string>
#include <string_view>

// UTF-8 (also text from logs) to the text a window shows; bytes that are no UTF-8 show as
// U+FFFD, as Utf8ToWide reads them.
wxString ToWxString(std::string_view utf8);
// The text of a window as UTF-8.
std::string ToUtf8(const wxString& text);
