/*
 * Expands message templates with numbered inserts such as %1!5d! into UTF-16 text of limited
 * length. FormatMessageFrom finds the template in a module or among the system's error
 * descriptions and hands it to FormatMessageText, which copies plain text, resolves escapes and,
 * for an insert, parses its format and writes the value. Text reaches the result through Output,
 * whose false answer travels up through the writers and becomes InsufficientBuffer. A failure can
 * leave the result partly filled, so callers must look at the returned bool first.
 */
#include "platform/MessageFormatter.h"

#include "platform/MessageModule.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends to the result while it stays within the room given.
class Output {
public:
    // Clearing first makes the length start within the capacity, which keeps capacity_ -
    // out_.size() from wrapping below zero. The text being formatted must therefore not be a view
    // into the same string.
    Output(std::u16string& out, std::size_t capacity) : out_(out), capacity_(capacity) { out_.clear(); }

    bool Put(char16_t c)
    {
        if (out_.size() >= capacity_)
            return false;
        out_ += c;
        return true;
    }
    bool Put(std::u16string_view s)
    {
        // A string goes in whole or not at all. Comparing with the room left avoids a sum that
        // could overflow.
        if (s.size() > capacity_ - out_.size())
            return false;
        out_.append(s);
        return true;
    }
    std::size_t Room() const { return capacity_ - out_.size(); }
    bool Fill(char16_t c, std::size_t n)
    {
        if (n > capacity_ - out_.size())
            return false;
        out_.append(n, c);
        return true;
    }

private:
    std::u16string& out_;
    std::size_t capacity_;
};

struct InsertFormat {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    int bits = 32;
    char16_t conversion = u's';
    std::u16string_view trailer; // what follows the conversion inside the "!...!"
};

// Widths and precisions beyond this cannot fit any output buffer; keep the arithmetic small.
constexpr std::size_t kMaxWidth = 1u << 20;

// An index past the end and an insert of kind None look the same to callers: null, which prints
// nothing and counts as 0 for a "*".
const MessageInsert* InsertAt(std::span<const MessageInsert> inserts, std::size_t index)
{
    if (index >= inserts.size() || inserts[index].kind == MessageInsert::Kind::None)
        return nullptr;
    return &inserts[index];
}

// The number a "*" takes: a number insert as it is (its low 32 bits as signed, as the
// platform reads an int), a text insert by its leading decimal number.
long long StarValue(const MessageInsert* insert)
{
    if (!insert)
        return 0;
    if (insert->kind == MessageInsert::Kind::Number)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(insert->number));
    long long value = 0;
    bool negative = false;
    std::size_t i = 0;
    const auto& t = insert->text;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    // Clamping at each digit keeps the product small, so a long run of digits cannot overflow; the
    // loop still consumes them all.
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (t[i] - u'0'), kMaxWidth);
    return negative ? -value : value;
}

std::size_t ParseCount(std::u16string_view s, std::size_t& i)
{
    std::size_t value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(s[i] - u'0'), kMaxWidth);
    return value;
}

// Parses "flags width .precision length conversion trailer"; each "*" takes the next insert.
InsertFormat ParseInsertFormat(std::u16string_view s, std::span<const MessageInsert> inserts, std::size_t& next)
{
    // next enters as the index of the insert named in the text and leaves as the index of the
    // value to print. For %1!*.*s! it enters as 0, the two stars take inserts 1 and 2, and it
    // leaves as 2, so insert 3 is printed.
    InsertFormat format;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        switch (s[i]) {
        case u'-':
            format.left = true;
            continue;
        case u'+':
            format.plus = true;
            continue;
        case u' ':
            format.space = true;
            continue;
        case u'0':
            format.zero = true;
            continue;
        case u'#':
            format.alternate = true;
            continue;
        default:
            break;
        }
        break;
    }
    if (i < s.size() && s[i] == u'*') {
        ++i;
        const long long w = StarValue(InsertAt(inserts, next++));
        // A negative width from a star means left-aligned in its absolute value: -8 gives width 8
        // with left set.
        if (w < 0)
            format.left = true;
        format.width = static_cast<std::size_t>(std::min<long long>(w < 0 ? -w : w, kMaxWidth));
    } else {
        format.width = ParseCount(s, i);
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        format.hasPrecision = true;
        if (i < s.size() && s[i] == u'*') {
            ++i;
            const long long p = StarValue(InsertAt(inserts, next++));
            if (p < 0)
                format.hasPrecision = false; // a negative precision counts as none
            else
                format.precision = static_cast<std::size_t>(std::min<long long>(p, kMaxWidth));
        } else {
            format.precision = ParseCount(s, i);
        }
    }
    // Length modifiers.
    auto startsWith = [&](std::u16string_view m) { return s.substr(i, m.size()) == m; };
    // The longer names are tested first: taken as a plain I, I64 would leave the 6 to be read as
    // the conversion. i never exceeds s.size() here, which substr needs.
    if (startsWith(u"I64")) {
        format.bits = 64;
        i += 3;
    } else if (startsWith(u"I32")) {
        format.bits = 32;
        i += 3;
    } else if (startsWith(u"hh")) {
        format.bits = 8;
        i += 2;
    } else if (startsWith(u"ll")) {
        format.bits = 64;
        i += 2;
    } else if (i < s.size()) {
        switch (s[i]) {
        case u'h':
            format.bits = 16;
            ++i;
            break;
        case u'l':
        case u'w':
            format.bits = 32;
            ++i;
            break;
        case u'I':
        case u'j':
        case u'z':
        case u't':
        case u'q':
        case u'L':
            format.bits = 64;
            ++i;
            break;
        default:
            break;
        }
    }
    // A format that ends early keeps the default s, so %1!5! means width 5 as text.
    if (i < s.size())
        format.conversion = s[i++];
    format.trailer = s.substr(i);
    return format;
}

std::u16string Digits(std::uint64_t value, unsigned base, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    do {
        text += static_cast<char16_t>(digits[value % base]);
        value /= base;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

// Zeros go between the prefix and the digits, blanks outside both: -42 in width 6 becomes -00042
// with zero padding, and three blanks before -42 without it.
bool WritePadded(Output& out, const InsertFormat& format, std::u16string_view prefix, std::u16string_view body,
                 bool zeroPad)
{
    const std::size_t length = prefix.size() + body.size();
    const std::size_t pad = format.width > length ? format.width - length : 0;
    if (format.left)
        return out.Put(prefix) && out.Put(body) && out.Fill(u' ', pad);
    if (zeroPad)
        return out.Put(prefix) && out.Fill(u'0', pad) && out.Put(body);
    return out.Fill(u' ', pad) && out.Put(prefix) && out.Put(body);
}

bool WriteText(Output& out, const InsertFormat& format, std::u16string_view text)
{
    if (format.hasPrecision && text.size() > format.precision)
        text = text.substr(0, format.precision);
    return WritePadded(out, format, {}, text, format.zero && !format.left);
}

bool WriteInteger(Output& out, const InsertFormat& format, std::uint64_t raw)
{
    const char16_t conv = format.conversion;
    std::uint64_t magnitude = raw;
    bool negative = false;
    // Drops the bits above the insert's size. 64 bits are left out because shifting a 64-bit value
    // by 64 is undefined.
    if (format.bits < 64)
        magnitude &= (std::uint64_t{1} << format.bits) - 1;
    if (conv == u'd' || conv == u'i') {
        std::int64_t value;
        if (format.bits < 64) {
            const std::uint64_t sign = std::uint64_t{1} << (format.bits - 1);
            // Sign extension without a branch: for 16 bits, 0xFFFE ^ 0x8000 is 0x7FFE, and
            // subtracting 0x8000 gives -2.
            value = static_cast<std::int64_t>((magnitude ^ sign) - sign);
        } else {
            value = static_cast<std::int64_t>(magnitude);
        }
        negative = value < 0;
        // Negating as unsigned keeps the smallest 64-bit value defined; its magnitude, 2^63, does
        // not fit a signed number.
        magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    }
    unsigned base = 10;
    if (conv == u'x' || conv == u'X' || conv == u'p')
        base = 16;
    else if (conv == u'o')
        base = 8;

    // Except for p, a zero with an explicit precision of 0 leaves the body empty, so no digit is
    // printed.
    std::u16string body;
    if (conv == u'p') {
        // A pointer ignores the size modifier and has at least 16 upper-case digits: 0xAB is 14
        // zeros and AB.
        body = Digits(raw, 16, true);
        body.insert(0, 16 - std::min<std::size_t>(16, body.size()), u'0');
    } else if (!(format.hasPrecision && format.precision == 0 && magnitude == 0)) {
        body = Digits(magnitude, base, conv == u'X');
    }
    if (format.hasPrecision && body.size() < format.precision) {
        // The digits alone would not fit: fail before making them.
        if (format.precision > out.Room())
            return false;
        body.insert(0, format.precision - body.size(), u'0');
    }

    std::u16string prefix;
    if (conv == u'd' || conv == u'i') {
        if (negative)
            prefix = u"-";
        else if (format.plus)
            prefix = u"+";
        else if (format.space)
            prefix = u" ";
    } else if (format.alternate && magnitude != 0) {
        // An octal number gets its 0 only when the precision has not put one there: 8 with #o is
        // 010, with #.4o it is 0010.
        if (conv == u'x')
            prefix = u"0x";
        else if (conv == u'X')
            prefix = u"0X";
        else if (conv == u'o' && (body.empty() || body[0] != u'0'))
            prefix = u"0";
    }
    // A precision switches zero padding off: -5 with 06.3d becomes two blanks and -005.
    return WritePadded(out, format, prefix, body, format.zero && !format.left && !format.hasPrecision);
}

bool WriteInsert(Output& out, const InsertFormat& format, const MessageInsert* insert)
{
    // A missing insert succeeds without output, not even its width; the trailer still follows in
    // FormatMessageText.
    if (!insert)
        return true;
    if (insert->kind == MessageInsert::Kind::Text)
        return WriteText(out, format, insert->text);

    switch (format.conversion) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
    case u'p':
        return WriteInteger(out, format, insert->number);
    case u'c':
    case u'C': {
        // A zero character prints as empty text, though its width still applies.
        const char16_t c = static_cast<char16_t>(insert->number & 0xFFFF);
        return WriteText(out, format, c ? std::u16string_view(&c, 1) : std::u16string_view());
    }
    default: {
        // Other conversions, including the default s, print a number as unsigned decimal with all
        // 64 bits.
        const std::u16string text = Digits(insert->number, 10, false);
        return WriteText(out, format, text);
    }
    }
}

} // namespace

bool FormatMessageText(std::u16string_view text, std::span<const MessageInsert> inserts,
                       const MessageFormatOptions& options, std::u16string& result, DWORD& error)
{
    Output out(result, options.capacity);
    const auto tooSmall = [&] {
        error = message_error::InsufficientBuffer;
        return false;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == 0)
            break;
        if (c == u'\r' || c == u'\n') {
            if (options.maxWidth == 0) {
                if (!out.Put(c))
                    return tooSmall();
                ++i;
            } else {
                if (!out.Put(u' '))
                    return tooSmall();
                // A CR LF pair turns into one blank, not two.
                i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            }
            continue;
        }
        if (c != u'%') {
            if (!out.Put(c))
                return tooSmall();
            ++i;
            continue;
        }

        const std::size_t start = i++;
        // %0 ends the message at once, and a lone % at the end is dropped.
        if (i >= text.size() || text[i] == 0 || text[i] == u'0')
            break;
        const char16_t e = text[i];
        if (e >= u'1' && e <= u'9') {
            std::size_t number = static_cast<std::size_t>(e - u'0');
            ++i;
            // At most two digits belong to the number: %123 is insert 12 followed by a plain 3.
            if (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
                number = number * 10 + static_cast<std::size_t>(text[i++] - u'0');
            std::u16string_view formatText = u"s";
            if (i < text.size() && text[i] == u'!') {
                const std::size_t close = text.find(u'!', i + 1);
                if (close == std::u16string_view::npos) {
                    error = message_error::InvalidParameter;
                    return false;
                }
                if (close > i + 1)
                    formatText = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            // The sequence is copied as written, format included; the escapes below, such as %n,
            // are still expanded.
            if (options.ignoreInserts) {
                if (!out.Put(text.substr(start, i - start)))
                    return tooSmall();
                continue;
            }
            std::size_t next = number - 1;
            const InsertFormat format = ParseInsertFormat(formatText, inserts, next);
            if (!WriteInsert(out, format, InsertAt(inserts, next)) || !out.Put(format.trailer))
                return tooSmall();
            continue;
        }
        ++i;
        bool ok;
        switch (e) {
        case u'n':
            ok = out.Put(u"\r\n");
            break;
        case u'r':
            ok = out.Put(u'\r');
            break;
        case u't':
            ok = out.Put(u'\t');
            break;
        case u'b':
            ok = out.Put(u' ');
            break;
        default:
            // Any other character stands for itself, so %% gives % and %! gives !.
            ok = out.Put(e);
            break;
        }
        if (!ok)
            return tooSmall();
    }
    return true;
}

bool SystemMessageText(DWORD code, std::u16string& text)
{
    text.clear();
    // strerrordesc_np takes an int, so a larger code would turn negative in the cast.
    if (code > static_cast<DWORD>(std::numeric_limits<int>::max()))
        return false;
    const char* description = strerrordesc_np(static_cast<int>(code));
    if (!description)
        return false;
    for (const char* p = description; *p; ++p)
        text += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return true;
}

bool FormatMessageFrom(const MessageModule* module, bool fromSystem, DWORD id, std::span<const MessageInsert> inserts,
                       const MessageFormatOptions& options, std::u16string& out, DWORD& error)
{
    out.clear();
    std::u16string text;
    // Starts as not found, so that a call without a module still reports a defined error.
    DWORD lookupError = message_error::MessageNotFound;
    bool found = module && module->FindMessage(id, text, lookupError);
    // The module's text wins; the system is asked only for ids with the top bit clear, and the id
    // is then read as an errno value.
    if (!found && fromSystem && (id & 0x80000000u) == 0)
        found = SystemMessageText(id, text);
    if (!found) {
        error = lookupError;
        return false;
    }
    return FormatMessageText(text, inserts, options, out, error);
}
