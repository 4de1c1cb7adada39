#include "core/TextConversion.h"

#include "core/ConvertUTF.h"

#include <cstring>
#include <cwchar>

// Each result is allocated once at its largest possible size, filled and trimmed: one byte
// never gives more than one unit, one unit never more than three bytes (four for a wide
// unit or a surrogate pair of two units).

std::wstring Utf8ToWide(const char* text)
{
    if (!text)
        return {};
    return Utf8ToWide(std::string_view(text, std::strlen(text)));
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring result(text.size(), L'\0');
    const char* source = text.data();
    wchar_t* target = result.data();
    if (Utf8BufferToWide(source, source + text.size(), target, target + result.size()) != ConvertOk)
        return InvalidUtf8Marker;
    result.resize(static_cast<std::size_t>(target - result.data()));
    return result;
}

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    return WideToUtf8(std::wstring_view(text, std::wcslen(text)));
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string result(4 * text.size(), ' ');
    const wchar_t* source = text.data();
    char* target = result.data();
    if (WideBufferToUtf8(source, source + text.size(), target, target + result.size()) != ConvertOk)
        return InvalidUtf16Marker;
    result.resize(static_cast<std::size_t>(target - result.data()));
    return result;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string result(text.size(), u'\0');
    const char* source = text.data();
    char16_t* target = result.data();
    if (Utf8BufferToUtf16(source, source + text.size(), target, target + result.size()) != ConvertOk)
        return u"[INVALID UTF-8 STRING]";
    result.resize(static_cast<std::size_t>(target - result.data()));
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result(3 * text.size(), ' ');
    const char16_t* source = text.data();
    char* target = result.data();
    if (Utf16BufferToUtf8(source, source + text.size(), target, target + result.size()) != ConvertOk)
        return InvalidUtf16Marker;
    result.resize(static_cast<std::size_t>(target - result.data()));
    return result;
}
