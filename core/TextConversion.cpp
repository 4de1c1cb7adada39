#include "core/TextConversion.h"

#include "core/ByteScan.h"
#include "core/ConvertUTF.h"

#include <cstring>
#include <cwchar>

// Each result is allocated once at its largest possible size, filled and trimmed: one byte
// never gives more than one unit, one unit never more than three bytes (four for a wide
// unit or a surrogate pair of two units).

namespace {

// UTF-8 into units (wide or UTF-16) at their largest size. The ASCII start of the text, which
// is all of most texts, is widened without a look at each byte.
template <typename Unit, typename Convert>
std::basic_string<Unit> DecodeUtf8(std::string_view text, Convert convert)
{
    std::basic_string<Unit> result(text.size(), Unit(0));
    const std::size_t high = bytescan::FindHighByte(text);
    const char* ascii = text.data();
    Unit* widened = result.data();
    for (std::size_t i = 0; i < high; ++i)
        widened[i] = static_cast<Unit>(ascii[i]);
    if (high == text.size())
        return result;
    const char* source = text.data() + high;
    Unit* target = result.data() + high;
    // The whole text is here: a sequence its end cuts short is one more part that is no UTF-8.
    if (convert(source, text.data() + text.size(), target, result.data() + result.size()) == ConvertTruncated)
        *target++ = Unit(0xFFFD);
    result.resize(static_cast<std::size_t>(target - result.data()));
    return result;
}

} // namespace

std::wstring Utf8ToWide(const char* text)
{
    if (!text)
        return {};
    return Utf8ToWide(std::string_view(text, std::strlen(text)));
}

std::wstring Utf8ToWide(std::string_view text)
{
    return DecodeUtf8<wchar_t>(text, Utf8BufferToWide);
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
    return DecodeUtf8<char16_t>(text, Utf8BufferToUtf16);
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
    // The runs of ASCII are found sixteen bytes at a time, each from where the last ended (one
    // pass over the text, however many characters beyond ASCII it holds).
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = bytes + text.size();
    std::size_t i = high;
    convertutf::Utf8Step step{};
    while (i < text.size()) {
        if (bytes[i] < 0x80) {
            i = bytescan::FindAny<true>(text, i);
            continue;
        }
        step = convertutf::DecodeUtf8Step(bytes + i, end);
        if (!step.wellFormed)
            break;
        i += step.length;
    }
    if (i >= text.size())
        return text;
    // From the first part that is no UTF-8 on: whole characters are copied, each such part
    // becomes one U+FFFD.
    buffer.assign(text.data(), i);
    for (;;) {
        if (!step.wellFormed)
            buffer += "\xEF\xBF\xBD";
        else
            buffer.append(text.data() + i, step.length);
        i += step.length;
        if (i < text.size() && bytes[i] < 0x80) {
            const std::size_t run = bytescan::FindAny<true>(text, i);
            buffer.append(text.data() + i, run - i);
            i = run;
        }
        if (i >= text.size())
            break;
        step = convertutf::DecodeUtf8Step(bytes + i, end);
    }
    return buffer;
}

} // namespace textconversion
