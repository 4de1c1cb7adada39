#include "core/TextConversion.h"

#include "core/ByteScan.h"
#include "core/ConvertUTF.h"
#include "platform/Utf8.h"

#include <cstring>
#include <cwchar>
#include <iterator>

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

namespace textconversion {

std::string_view WellFormedUtf8From(std::string_view text, std::size_t high, std::string& buffer)
{
    // The sequences one by one, the runs of ASCII between them as FindHighByte finds their end.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = high;
    while (i < size) {
        const std::size_t length = Utf8SequenceLength(bytes + i, size - i);
        if (length == 0 || length > size - i)
            break;
        i += length;
        if (i < size && bytes[i] < 0x80)
            i = bytescan::FindHighByte(text, i);
    }
    if (i >= size)
        return text;
    // Decoded a piece at a time: a long text needs no wide copy of itself.
    buffer.clear();
    wchar_t units[256];
    const char* source = text.data();
    const char* const end = source + text.size();
    while (source < end) {
        wchar_t* decoded = units;
        if (Utf8BufferToWide(source, end, decoded, std::end(units)) == ConvertTruncated) {
            buffer = WideToUtf8(InvalidUtf8Marker);
            return buffer;
        }
        for (wchar_t* unit = units; unit < decoded; ++unit) {
            if (*unit == 0)
                *unit = 0xFFFD;
        }
        // Decoded values are code points that are no surrogates: they always encode.
        const std::size_t at = buffer.size();
        buffer.resize(at + 4 * static_cast<std::size_t>(decoded - units));
        const wchar_t* from = units;
        char* target = buffer.data() + at;
        WideBufferToUtf8(from, decoded, target, buffer.data() + buffer.size());
        buffer.resize(static_cast<std::size_t>(target - buffer.data()));
    }
    return buffer;
}

} // namespace textconversion
