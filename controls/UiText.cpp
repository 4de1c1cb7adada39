/*
 * Converts between UTF-8 and wxString by way of wide strings.
 */
#include "controls/UiText.h"

#include "core/TextConversion.h"

wxString ToWxString(std::string_view utf8)
{
    return wxString(Utf8ToWide(utf8));
}

std::string ToUtf8(const wxString& text)
{
    // The explicit length keeps text after an embedded null.
    return WideToUtf8(std::wstring_view(text.wc_str(), text.length()));
}
