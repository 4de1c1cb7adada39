#include "core/Formatting.h"

#include "core/Escapes.h"

#include <boost/regex/pattern_except.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

// Numbers are formatted here with std::to_chars and written as text: a stream's locale
// (which wxWidgets may change) could otherwise group digits or change the decimal point.

namespace {

void WriteText(std::ostream& os, std::string_view text)
{
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteUnsigned(std::ostream& os, std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    os.write(buffer, result.ptr - buffer);
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

void WriteGroupedDigits(std::string& out, std::string_view digits)
{
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
}

auto StreamOut(std::ostream& os)
{
    return [&os](std::string_view piece) { WriteText(os, piece); };
}

} // namespace

void WriteXmlEscaped(std::ostream& os, std::string_view text)
{
    escapes::Xml(text, StreamOut(os));
}

void WriteHtmlEscaped(std::ostream& os, const char* text)
{
    const std::string_view t = OrEmpty(text);
    bytescan::ReplaceRuns<false, '\n', '<', '>', '\r'>(
        t, StreamOut(os), [&](std::size_t i, std::size_t&) { return escapes::HtmlReplacement(t[i]); });
}

void WriteRtfEscaped(std::ostream& os, const char* text)
{
    const std::string_view t = OrEmpty(text);
    bytescan::ReplaceRuns<false, '\n', '\\', '{', '}', '\r'>(
        t, StreamOut(os), [&](std::size_t i, std::size_t&) { return escapes::RtfReplacement(t[i]); });
}

void WriteCsvCStyle(std::ostream& os, const char* text)
{
    escapes::CsvCStyle(OrEmpty(text), StreamOut(os));
}

void WriteCsvQuoted(std::ostream& os, const char* text)
{
    escapes::CsvQuoted(OrEmpty(text), StreamOut(os));
}

void WriteHexDump(std::ostream& os, const void* begin, const void* end)
{
    os.setf(std::ios::hex, std::ios::basefield);
    os.setf(std::ios::uppercase);
    os.fill('0');

    auto first = reinterpret_cast<std::uintptr_t>(begin);
    auto last = reinterpret_cast<std::uintptr_t>(end);
    if (first > last)
        std::swap(first, last);
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    const std::size_t size = last - first;

    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string line;
    for (std::size_t offset = 0; offset < size; offset += 16) {
        const std::size_t count = std::min<std::size_t>(16, size - offset);
        line.assign("0x");
        char digits[2 * sizeof(std::size_t)];
        int n = 0;
        for (std::size_t v = offset; v != 0 || n < 4; v >>= 4)
            digits[n++] = Hex[v & 0xF];
        while (n > 0)
            line += digits[--n];
        line += ":  ";
        for (std::size_t i = 0; i < 16; ++i) {
            if (i > 0 && i % 4 == 0)
                line += ' ';
            if (i < count) {
                const unsigned char b = bytes[offset + i];
                line += Hex[b >> 4];
                line += Hex[b & 0xF];
            } else {
                line += "  ";
            }
        }
        line += "   ";
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char b = bytes[offset + i];
            line += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
        }
        line += '\n';
        WriteText(os, line);
    }
}

void WriteByteSize(std::uint32_t bytes, std::ostream& os)
{
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.precision(2);

    float quotient;
    const char* unit;
    if (bytes / 1048576 > 1024) {
        quotient = static_cast<float>(bytes) / 1073741824.0f;
        unit = " GB";
    } else if (bytes / 1024 > 1024) {
        quotient = static_cast<float>(bytes) / 1048576.0f;
        unit = " MB";
    } else if (bytes <= 1024) {
        WriteUnsigned(os, bytes);
        WriteText(os, " bytes");
        return;
    } else {
        quotient = static_cast<float>(bytes) / 1024.0f;
        unit = " KB";
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, quotient, std::chars_format::fixed, 2);
    os.write(buffer, result.ptr - buffer);
    WriteText(os, unit);
}

void WriteRealThousands(double value, std::ostream& os, int precision)
{
    precision = std::max(precision, 0);
    // The integer part of a double has at most 309 digits.
    std::vector<char> buffer(static_cast<std::size_t>(precision) + 320);
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

    const std::size_t digitsBegin = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::size_t digitsEnd = text.find('.');
    if (digitsEnd == std::string_view::npos)
        digitsEnd = text.size();
    const std::string_view digits = text.substr(digitsBegin, digitsEnd - digitsBegin);
    // "inf" and "nan" go out as they are.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        WriteText(os, text);
        return;
    }
    std::string out(text.substr(0, digitsBegin));
    WriteGroupedDigits(out, digits);
    out += text.substr(digitsEnd);
    WriteText(os, out);
}

void WriteThousands(std::uint32_t value, std::ostream& os)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out;
    WriteGroupedDigits(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    WriteText(os, out);
}

std::string Thousands(std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out;
    WriteGroupedDigits(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    return out;
}

void WriteThousands(std::int32_t value, std::ostream& os)
{
    if (value < 0) {
        os.put('-');
        WriteThousands(0u - static_cast<std::uint32_t>(value), os);
    } else {
        WriteThousands(static_cast<std::uint32_t>(value), os);
    }
}

char* FormatUnsignedPadded(std::uint32_t value, char* buffer, int width, int base)
{
    if (base < 2 || base > 10)
        base = 10;
    char digits[32];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % static_cast<std::uint32_t>(base));
        value /= static_cast<std::uint32_t>(base);
    } while (value != 0);
    for (int pad = width - count; pad > 0; --pad)
        *buffer++ = '0';
    while (count > 0)
        *buffer++ = digits[--count];
    return buffer;
}

char* FormatThreeDigits(std::uint32_t value, char* buffer)
{
    *FormatUnsignedPadded(value, buffer, 3, 10) = '\0';
    return buffer;
}

TimeSpan TimeSpan::FromTicks(std::uint64_t ticks)
{
    constexpr std::uint64_t TicksPerSecond = 10'000'000;
    constexpr std::uint64_t TicksPerDay = 86'400 * TicksPerSecond;
    TimeSpan span;
    span.days = static_cast<std::uint16_t>(ticks / TicksPerDay);
    const std::uint64_t s = ticks / TicksPerSecond - std::uint64_t{span.days} * 86'400;
    span.hours = static_cast<std::uint16_t>(s / 3600);
    span.minutes = static_cast<std::uint16_t>((s % 3600) / 60);
    span.seconds = static_cast<std::uint16_t>(s % 60);
    span.milliseconds = static_cast<std::uint16_t>((ticks % TicksPerSecond) / 10'000);
    return span;
}

void TimeSpan::WriteShort(std::ostream& os) const
{
    const std::uint16_t parts[] = {days, hours, minutes, seconds, milliseconds};
    static constexpr const char* Units[] = {"d ", "h ", "m ", "s ", "ms"};
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        if (parts[i] == 0)
            continue;
        any = true;
        WriteUnsigned(os, parts[i]);
        WriteText(os, Units[i]);
    }
    if (!any)
        WriteText(os, "0 milliseconds.");
}

void TimeSpan::WriteLong(std::ostream& os) const
{
    const std::uint16_t parts[] = {days, hours, minutes, seconds, milliseconds};
    static constexpr const char* Singular[] = {" day", " hour", " minute", " second", " millisecond"};
    static constexpr const char* Plural[] = {" days", " hours", " minutes", " seconds", " milliseconds"};
    int left = static_cast<int>(std::count_if(std::begin(parts), std::end(parts), [](auto p) { return p != 0; }));
    if (left == 0) {
        WriteText(os, "0 milliseconds.");
        return;
    }
    for (int i = 0; i < 5; ++i) {
        if (parts[i] == 0)
            continue;
        WriteUnsigned(os, parts[i]);
        WriteText(os, parts[i] == 1 ? Singular[i] : Plural[i]);
        --left;
        if (left > 1)
            WriteText(os, ", ");
        else if (left == 1)
            WriteText(os, " and ");
    }
    os.put('.');
}

void WriteDurationShort(std::uint64_t ticks, std::ostream& os)
{
    TimeSpan::FromTicks(ticks).WriteShort(os);
}

void WriteDurationLong(std::uint64_t ticks, std::ostream& os)
{
    TimeSpan::FromTicks(ticks).WriteLong(os);
}

namespace {

constexpr std::array<const char*, 16> RegexErrorTexts = {
    "An invalid collating element was specified in a [[.name.]] block.",
    "An invalid character class name was specified in a [[:name:]] block.",
    "An invalid or trailing escape was encountered.",
    "A back-reference to a non-existant marked sub-expression was encountered.",
    "An invalid character set [...] was encountered.",
    "Mismatched '(' and ')'.",
    "Mismatched '{' and '}'.",
    "Invalid contents of a {...} block.",
    "A character range was invalid, for example [d-a].",
    "Out of memory.",
    "An attempt to repeat something that can not be repeated - for example a*+",
    "The expression became too complex to handle.",
    "Out of program stack space.",
    "Unable to parse expressions.",
    "Syntax error.",
    "Unrecognized error.",
};

std::size_t RegexErrorIndex(int code)
{
    return (code >= 0 && code <= 14) ? static_cast<std::size_t>(code) : 15;
}

} // namespace

const char* RegexErrorText(int code)
{
    return RegexErrorTexts[RegexErrorIndex(code)];
}

const wchar_t* RegexErrorTextW(int code)
{
    // The texts are ASCII: widening each byte is the conversion.
    static const std::array<std::wstring, 16> wide = [] {
        std::array<std::wstring, 16> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string_view narrow = RegexErrorTexts[i];
            texts[i].assign(narrow.begin(), narrow.end());
        }
        return texts;
    }();
    return wide[RegexErrorIndex(code)].c_str();
}

int RegexErrorCode(int boostErrorType)
{
    namespace rc = boost::regex_constants;
    switch (boostErrorType) {
    case rc::error_collate:
        return 0;
    case rc::error_ctype:
        return 1;
    case rc::error_escape:
        return 2;
    case rc::error_backref:
        return 3;
    case rc::error_brack:
        return 4;
    case rc::error_paren:
    case rc::error_right_paren:
        return 5;
    case rc::error_brace:
        return 6;
    case rc::error_badbrace:
        return 7;
    case rc::error_range:
        return 8;
    case rc::error_space:
        return 9;
    case rc::error_badrepeat:
        return 10;
    case rc::error_complexity:
    case rc::error_size:
        return 11;
    case rc::error_stack:
        return 12;
    case rc::error_bad_pattern:
        return 13;
    default:
        return 14;
    }
}

COLORREF ParseHtmlColor(const char* text)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    auto component = [&](std::size_t at) -> BYTE {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 2 && i < length; ++i) {
            const char c = text[i];
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                break;
            value = value * 16 + digit;
        }
        return static_cast<BYTE>(value);
    };
    return RGB(component(1), component(3), component(5));
}

std::string FormatHtmlColor(COLORREF color)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%.02x%.02x%.02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return buffer;
}

std::string UnescapeC(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case '\'':
            out += '\'';
            break;
        case '\\':
            out += '\\';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

std::string EscapeQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

bool IsIdentifier(const char* text)
{
    if (!text || !*text)
        return true;
    if (*text >= '0' && *text <= '9')
        return false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::wstring GetLongPathW(const std::wstring& path)
{
    return path;
}

std::string GetLongPathA(const std::string& path)
{
    return path;
}

bool IsWindowsVistaOrLater()
{
    return true;
}
