/*
 * Decodes one event's binary XML into an EvtxEvent and lays such an event out as a flat
 * EVENTLOGRECORD. DecodeEvent checks the byte range and runs one Decoder over it, whose token loop
 * calls itself for template bodies and for binary XML held in values. Those nested runs share one
 * stack of open elements, one token count and one pending attribute, so template text and
 * substituted values meet in the same element. Event fields are set as attributes end and elements
 * close, so a failed decode leaves those already set. BuildEventRecord reads only the event, never
 * the chunk.
 */
#include "formats/EvtxEvent.h"

#include "formats/EventRecordView.h"
#include "platform/CodePage.h"
#include "platform/Sid.h"
#include "platform/Time.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace evtx {

namespace {

// The byte that starts each item of the stream, compared after kMoreFlag is masked off: 0x41 is an
// OpenStartElement with the flag set.
enum Token : std::uint8_t {
    EndOfStream = 0x00,
    OpenStartElement = 0x01,
    CloseStartElement = 0x02,
    CloseEmptyElement = 0x03,
    EndElement = 0x04,
    Value = 0x05,
    Attribute = 0x06,
    CDataSection = 0x07,
    CharRef = 0x08,
    EntityRef = 0x09,
    PiTarget = 0x0A,
    PiData = 0x0B,
    TemplateInstance = 0x0C,
    NormalSubstitution = 0x0D,
    OptionalSubstitution = 0x0E,
    FragmentHeader = 0x0F,
};
// Set on some tokens: more of the same element follows.
constexpr std::uint8_t kMoreFlag = 0x40;

// Value types as they stand in a template instance's descriptors. ArrayFlag is combined with an
// item type, so 0x81 is an array of strings.
enum ValueType : std::uint8_t {
    NullType = 0x00,
    StringType = 0x01,
    AnsiStringType = 0x02,
    Int8Type = 0x03,
    UInt8Type = 0x04,
    Int16Type = 0x05,
    UInt16Type = 0x06,
    Int32Type = 0x07,
    UInt32Type = 0x08,
    Int64Type = 0x09,
    UInt64Type = 0x0A,
    Real32Type = 0x0B,
    Real64Type = 0x0C,
    BoolType = 0x0D,
    BinaryType = 0x0E,
    GuidType = 0x0F,
    SizeTType = 0x10,
    FileTimeType = 0x11,
    SystemTimeType = 0x12,
    SidType = 0x13,
    HexInt32Type = 0x14,
    HexInt64Type = 0x15,
    // Has no text in ScalarText: the token loop decodes such a value as a stream of its own.
    BinXmlType = 0x21,
    ArrayFlag = 0x80,
};

// The names the decoder looks for; every other name is Other.
enum class Name {
    // Also what Parent returns when there is no such element, so no event field may ever depend on
    // it.
    Other,
    System,
    Provider,
    EventID,
    Level,
    Task,
    Keywords,
    TimeCreated,
    EventRecordID,
    Computer,
    Security,
    EventData,
    UserData,
    Binary,
    // Attributes.
    NameAttr,
    EventSourceName,
    Qualifiers,
    SystemTime,
    UserID,
};

struct KnownName {
    std::u16string_view text;
    Name name;
};
// Elements and attributes share this table; the token a name follows decides which of the two it
// is. A name missing here decodes as Other and its value reaches no field of its own.
constexpr KnownName kKnownNames[] = {
    {u"System", Name::System},
    {u"Provider", Name::Provider},
    {u"EventID", Name::EventID},
    {u"Level", Name::Level},
    {u"Task", Name::Task},
    {u"Keywords", Name::Keywords},
    {u"TimeCreated", Name::TimeCreated},
    {u"EventRecordID", Name::EventRecordID},
    {u"Computer", Name::Computer},
    {u"Security", Name::Security},
    {u"EventData", Name::EventData},
    {u"UserData", Name::UserData},
    {u"Binary", Name::Binary},
    {u"Name", Name::NameAttr},
    {u"EventSourceName", Name::EventSourceName},
    {u"Qualifiers", Name::Qualifiers},
    {u"SystemTime", Name::SystemTime},
    {u"UserID", Name::UserID},
};

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p)
{
    // Each half is widened before the shift, since a 16-bit value promoted to int could be shifted
    // into the sign bit.
    return static_cast<std::uint32_t>(Le16(p)) | (static_cast<std::uint32_t>(Le16(p + 2)) << 16);
}

std::uint64_t Le64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// Builds each unit from two bytes, so p needs no alignment. The caller must have checked that 2 *
// units bytes can be read.
std::u16string Utf16At(const std::uint8_t* p, std::size_t units)
{
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(Le16(p + 2 * i));
    return text;
}

// Widens char by char without any code page, which is right only for ASCII.
void Append(std::u16string& out, std::string_view ascii)
{
    out.append(ascii.begin(), ascii.end());
}

template <typename T>
std::u16string Decimal(T value)
{
    // Holds the longest results: 20 characters for a 64-bit integer, 24 for the shortest form of a
    // double that reads back the same.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::u16string out;
    Append(out, std::string_view(buffer, result.ptr - buffer));
    return out;
}

std::u16string Hex(std::uint64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    std::u16string out;
    Append(out, buffer);
    return out;
}

std::u16string HexBytes(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::u16string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += static_cast<char16_t>(kDigits[b >> 4]);
        out += static_cast<char16_t>(kDigits[b & 15]);
    }
    return out;
}

// The fraction is zero-padded to the given number of digits: 45 with 3 digits gives ".045Z". It is
// passed separately because SYSTEMTIME stops at milliseconds while FILETIME has seven digits.
std::u16string IsoTime(const SYSTEMTIME& st, unsigned fraction, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u.%0*uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, digits, fraction);
    std::u16string out;
    Append(out, buffer);
    return out;
}

// The size of one item of a fixed-size type (0: variable or unknown).
std::size_t FixedSize(std::uint8_t type)
{
    // SizeTType falls to the default because its width, 4 or 8 bytes, shows only in the length of
    // the value.
    switch (type) {
    case Int8Type:
    case UInt8Type:
        return 1;
    case Int16Type:
    case UInt16Type:
        return 2;
    case Int32Type:
    case UInt32Type:
    case Real32Type:
    case BoolType:
    case HexInt32Type:
        return 4;
    case Int64Type:
    case UInt64Type:
    case Real64Type:
    case FileTimeType:
    case HexInt64Type:
        return 8;
    case GuidType:
    case SystemTimeType:
        return 16;
    default:
        return 0;
    }
}

std::u16string ScalarText(std::uint8_t type, std::span<const std::uint8_t> b)
{
    // A fixed-size value that is too short gives an empty text instead of a read past its end;
    // surplus bytes are ignored. The variable types have to cope with any length themselves.
    const std::size_t fixed = FixedSize(type);
    if (fixed && b.size() < fixed)
        return {};
    const std::uint8_t* p = b.data();
    switch (type) {
    case NullType:
        return {};
    case StringType: {
        // An odd last byte is dropped. Only trailing NULs go; those in between stay, because
        // ValueText splits string arrays at them.
        std::u16string text = Utf16At(p, b.size() / 2);
        while (!text.empty() && text.back() == u'\0')
            text.pop_back();
        return text;
    }
    case AnsiStringType: {
        std::string_view text(reinterpret_cast<const char*>(p), b.size());
        // Without a NUL, find gives npos and substr keeps the whole text.
        text = text.substr(0, text.find('\0'));
        return AnsiToUtf16(text);
    }
    case Int8Type:
        return Decimal(static_cast<int>(static_cast<std::int8_t>(p[0])));
    case UInt8Type:
        return Decimal(static_cast<unsigned>(p[0]));
    case Int16Type:
        return Decimal(static_cast<int>(static_cast<std::int16_t>(Le16(p))));
    case UInt16Type:
        return Decimal(static_cast<unsigned>(Le16(p)));
    case Int32Type:
        return Decimal(static_cast<std::int32_t>(Le32(p)));
    case UInt32Type:
        return Decimal(Le32(p));
    case Int64Type:
        return Decimal(static_cast<std::int64_t>(Le64(p)));
    case UInt64Type:
        return Decimal(Le64(p));
    case Real32Type: {
        float value;
        // Copied because p may be unaligned. The bytes are taken in the host's order, unlike in
        // the Le functions.
        std::memcpy(&value, p, 4);
        return Decimal(value);
    }
    case Real64Type: {
        double value;
        std::memcpy(&value, p, 8);
        return Decimal(value);
    }
    case BoolType:
        // A boolean takes four bytes here, and any nonzero value is true.
        return Le32(p) ? u"true" : u"false";
    case BinaryType:
        return HexBytes(b);
    case GuidType: {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Le32(p), Le16(p + 4),
                      Le16(p + 6), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
        std::u16string out;
        Append(out, buffer);
        return out;
    }
    case SizeTType:
        if (b.size() == 4)
            return Hex(Le32(p));
        return b.size() == 8 ? Hex(Le64(p)) : std::u16string();
    case FileTimeType: {
        const std::uint64_t ticks = Le64(p);
        SYSTEMTIME st;
        if (!FileTimeToSystemTime(U64ToFileTime(ticks), st))
            return {};
        // Ticks are 100 ns units, so the remainder by 10000000 is the part below one second, in
        // seven digits.
        return IsoTime(st, static_cast<unsigned>(ticks % 10000000), 7);
    }
    case SystemTimeType: {
        SYSTEMTIME st;
        st.wYear = Le16(p);
        st.wMonth = Le16(p + 2);
        st.wDayOfWeek = Le16(p + 4);
        st.wDay = Le16(p + 6);
        st.wHour = Le16(p + 8);
        st.wMinute = Le16(p + 10);
        st.wSecond = Le16(p + 12);
        // The remainder keeps the milliseconds within the three digits asked for.
        return IsoTime(st, Le16(p + 14) % 1000, 3);
    }
    case SidType: {
        std::string text;
        if (!ConvertSidToStringSid(b, text))
            return {};
        return std::u16string(text.begin(), text.end());
    }
    case HexInt32Type:
        return Hex(Le32(p));
    case HexInt64Type:
        return Hex(Le64(p));
    default:
        return {};
    }
}

// Parses a decimal or "0x" hexadecimal number of a text; 0 when it is none.
std::uint64_t Number(const std::u16string& text)
{
    // A single character outside ASCII makes the whole text 0, wherever it stands.
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F)
            return 0;
        narrow += static_cast<char>(c);
    }
    // Stays 0 when from_chars finds no digits or the number overflows 64 bits. Parsing stops at
    // the first other character, so "12 x" gives 12.
    std::uint64_t value = 0;
    if (narrow.size() > 2 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X'))
        std::from_chars(narrow.data() + 2, narrow.data() + narrow.size(), value, 16);
    else
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return value;
}

// Hexadecimal digits as bytes (a text of other characters gives what came before them).
std::vector<std::uint8_t> BytesOfHex(const std::u16string& text)
{
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    // Takes whole pairs only: "0AFF1" gives 0A FF and drops the odd last digit.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

// One value of a template instance. Instance has checked that offset and size lie within the range
// it was given, so the users of a Substitution take its bytes without another check.
struct Substitution {
    std::uint8_t type;
    std::size_t offset; // into the chunk
    std::size_t size;
};

// Walks the tokens and fills the event. Its state is not reset between runs, so each record needs
// a new Decoder.
class Decoder {
public:
    Decoder(std::span<const std::uint8_t> chunk, EvtxEvent& event) : chunk_(chunk), event_(event) {}

    // The range must lie inside the chunk. The stack has to be empty at the end, so a stream that
    // leaves an element open counts as malformed.
    bool Fragment(std::size_t begin, std::size_t end) { return Tokens(begin, end, false, {}, 0) && stack_.empty(); }

private:
    // An open element and what has been delivered to it so far. Text gathers every part, bytes
    // only binary and SID values, and type is that of the last part.
    struct Element {
        Name name = Name::Other;
        bool hasChildElement = false;
        std::u16string text;
        std::vector<std::uint8_t> bytes;
        std::uint8_t type = StringType;
    };

    bool Inside(std::size_t offset, std::size_t size) const
    {
        // Compares size with what remains, because offset + size could wrap around where size_t
        // has 32 bits.
        return offset <= chunk_.size() && size <= chunk_.size() - offset;
    }

    // The name at a chunk offset; pos moves past it when it stands right there.
    bool ReadName(std::size_t& pos, std::size_t end, Name& name)
    {
        if (pos > end || end - pos < 4)
            return false;
        const std::size_t offset = Le32(chunk_.data() + pos);
        pos += 4;
        if (!Inside(offset, 8))
            return false;
        // The unit count stands 6 bytes into the name, the characters start at 8 and two more
        // bytes follow them. A name of 6 units therefore takes 8 + 12 + 2 = 22 bytes.
        const std::size_t units = Le16(chunk_.data() + offset + 6);
        const std::size_t size = 8 + 2 * units + 2;
        if (!Inside(offset, size))
            return false;
        // A name is stored in the stream where its offset points right behind itself. Any other
        // offset refers to a copy elsewhere in the chunk, and only the 4 offset bytes are
        // consumed.
        if (offset == pos) {
            if (end - pos < size)
                return false;
            pos += size;
        }
        name = Name::Other;
        const std::uint8_t* chars = chunk_.data() + offset + 8;
        // The match is exact and case-sensitive; the length test comes first, so the comparison
        // never runs past either text.
        for (const KnownName& known : kKnownNames) {
            if (known.text.size() != units)
                continue;
            bool same = true;
            for (std::size_t i = 0; i < units && same; ++i)
                same = Le16(chars + 2 * i) == known.text[i];
            if (same) {
                name = known.name;
                break;
            }
        }
        return true;
    }

    // A text of a 16-bit count of UTF-16 units and the units; pos moves past it.
    bool CountedText(std::size_t& pos, std::size_t end, std::span<const std::uint8_t>& text)
    {
        if (pos > end || end - pos < 2)
            return false;
        const std::size_t size = 2 * static_cast<std::size_t>(Le16(chunk_.data() + pos));
        // Cannot wrap, since the check above left at least 2 bytes. The result is a view into the
        // chunk, not a copy.
        if (end - pos - 2 < size)
            return false;
        text = chunk_.subspan(pos + 2, size);
        pos += 2 + size;
        return true;
    }

    // Runs over [pos, end), which must lie inside the chunk. pos is a copy, so a nested run does
    // not move its caller's position. subs are the values that substitution tokens pick by index,
    // and outside a template body there are none.
    bool Tokens(std::size_t pos, std::size_t end, bool inTemplate, std::span<const Substitution> subs, int nesting)
    {
        // Template bodies and embedded binary XML each add one level: the record is 0, its
        // template 1, a binary XML value in it 2 and that value's own template 3.
        if (nesting > kMaxNesting)
            return false;
        auto need = [&](std::size_t n) { return pos <= end && end - pos >= n; };
        while (pos < end) {
            // Counted across all nested runs. Templates are used by reference, so a few bytes can
            // expand into a great many tokens, and the size of the input alone would not bound the
            // work.
            if (++tokens_ > kMaxTokens)
                return false;
            const std::uint8_t token = chunk_[pos++];
            switch (token & ~kMoreFlag) {
            // Ends this run only; the caller goes on behind the template instance or the
            // substitution. Reaching end without this token is accepted too.
            case EndOfStream:
                return true;
            case FragmentHeader:
                if (!need(3))
                    return false;
                pos += 3;
                break;
            case OpenStartElement: {
                // The part before the name is 6 bytes in a template body and 4 elsewhere. It is
                // passed over unread, but a wrong length would make the name offset come from the
                // wrong bytes.
                const std::size_t fixed = (inTemplate ? 2 : 0) + 4;
                if (!need(fixed))
                    return false;
                pos += fixed;
                Name name;
                if (!ReadName(pos, end, name))
                    return false;
                // With the flag set, 4 more bytes stand between the name and the next token.
                if (token & kMoreFlag) {
                    if (!need(4))
                        return false;
                    pos += 4;
                }
                if (stack_.size() >= static_cast<std::size_t>(kMaxElementDepth))
                    return false;
                // Must come before the push, after which back() is the new element. CloseElement
                // needs the mark to tell the leaves under UserData from their containers.
                if (!stack_.empty())
                    stack_.back().hasChildElement = true;
                stack_.emplace_back();
                stack_.back().name = name;
                inStartTag_ = true;
                attribute_ = Name::Other;
                break;
            }
            case Attribute: {
                if (!inStartTag_)
                    return false;
                // An attribute has no end token of its own: the next attribute or the end of the
                // start tag completes it.
                FinishAttribute();
                Name name;
                if (!ReadName(pos, end, name))
                    return false;
                attribute_ = name;
                inAttribute_ = true;
                break;
            }
            case CloseStartElement:
                if (!inStartTag_)
                    return false;
                FinishAttribute();
                inStartTag_ = false;
                break;
            case CloseEmptyElement:
                if (!inStartTag_)
                    return false;
                // The attribute must be stored before CloseElement pops the element it belongs to.
                FinishAttribute();
                inStartTag_ = false;
                CloseElement();
                break;
            case EndElement:
                if (inStartTag_ || stack_.empty())
                    return false;
                CloseElement();
                break;
            case Value: {
                // Values written in the stream itself are text.
                std::span<const std::uint8_t> text;
                // The order matters: need guards the type byte, and reading that byte moves pos to
                // the count that CountedText expects.
                if (!need(1) || chunk_[pos++] != StringType || !CountedText(pos, end, text))
                    return false;
                Deliver(StringType, text);
                break;
            }
            case CDataSection: {
                std::span<const std::uint8_t> text;
                if (!CountedText(pos, end, text))
                    return false;
                Deliver(StringType, text);
                break;
            }
            case CharRef: {
                if (!need(2))
                    return false;
                // The two bytes are already a little-endian UTF-16 unit, so they pass as a text of
                // length one.
                Deliver(StringType, chunk_.subspan(pos, 2));
                pos += 2;
                break;
            }
            case EntityRef: {
                // ReadName moves pos, so the place of the name offset is kept for DeliverEntity,
                // which relies on ReadName having checked the name's range.
                const std::size_t at = pos;
                Name ignored;
                if (!ReadName(pos, end, ignored))
                    return false;
                DeliverEntity(Le32(chunk_.data() + at));
                break;
            }
            case PiTarget: {
                // Processing instructions are parsed only to get past them.
                Name ignored;
                if (!ReadName(pos, end, ignored))
                    return false;
                break;
            }
            case PiData: {
                std::span<const std::uint8_t> ignored;
                if (!CountedText(pos, end, ignored))
                    return false;
                break;
            }
            case TemplateInstance:
                if (!Instance(pos, end, nesting))
                    return false;
                break;
            case NormalSubstitution:
            case OptionalSubstitution: {
                if (!need(3))
                    return false;
                // The index takes two bytes. The third is passed over, as the type used is the one
                // from the value's descriptor.
                const std::size_t id = Le16(chunk_.data() + pos);
                pos += 3;
                if (id >= subs.size())
                    return false;
                const Substitution& sub = subs[id];
                // An absent optional value delivers nothing, so it leaves the type recorded for
                // the element or attribute alone. A normal substitution delivers even an empty
                // value.
                if ((token & ~kMoreFlag) == OptionalSubstitution && (sub.type == NullType || sub.size == 0))
                    break;
                // The value is a complete stream without substitutions of its own. Its elements go
                // onto the same stack and so become children of the element that is open here.
                if (sub.type == BinXmlType) {
                    if (!Tokens(sub.offset, sub.offset + sub.size, false, {}, nesting + 1))
                        return false;
                    break;
                }
                Deliver(sub.type, chunk_.subspan(sub.offset, sub.size));
                break;
            }
            default:
                return false;
            }
        }
        return true;
    }

    // A template instance: its definition (here or earlier in the chunk) and its values.
    bool Instance(std::size_t& pos, std::size_t end, int nesting)
    {
        auto need = [&](std::size_t n) { return pos <= end && end - pos >= n; };
        if (!need(9))
            return false;
        // The last 4 of the 9 bytes are the definition's offset in the chunk.
        const std::size_t definition = Le32(chunk_.data() + pos + 5);
        pos += 9;
        constexpr std::size_t kDefinitionHeader = 24;
        if (!Inside(definition, kDefinitionHeader))
            return false;
        const std::size_t bodySize = Le32(chunk_.data() + definition + 20);
        const std::size_t body = definition + kDefinitionHeader;
        if (!Inside(body, bodySize))
            return false;
        // The definition stands inline at its first use and has to be skipped to reach the values.
        // Later instances point back to it, and their values follow at once.
        if (definition == pos) {
            if (!need(kDefinitionHeader + bodySize))
                return false;
            pos += kDefinitionHeader + bodySize;
        }
        if (!need(4))
            return false;
        const std::size_t count = Le32(chunk_.data() + pos);
        pos += 4;
        // Each value needs a 4-byte descriptor, so this bounds the count by the bytes at hand
        // before the vector is allocated.
        if (count > (end - pos) / 4)
            return false;
        std::vector<Substitution> subs(count);
        // The values are packed behind the descriptors in the same order. With pos 100 and sizes
        // 2, 8 and 4, the descriptors end at 112, the values start at 112, 114 and 122, and pos
        // ends up at 126.
        std::size_t valueAt = pos + 4 * count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* d = chunk_.data() + pos + 4 * i;
            subs[i] = Substitution{d[2], valueAt, Le16(d)};
            if (valueAt > end || end - valueAt < subs[i].size)
                return false;
            valueAt += subs[i].size;
        }
        // The caller continues behind the values, while the body, which may lie anywhere in the
        // chunk, is decoded as a range of its own.
        pos = valueAt;
        return Tokens(body, body + bodySize, true, subs, nesting + 1);
    }

    // Turns the five predefined XML entities into their character; any other name delivers
    // nothing. The name's range must have been checked by ReadName.
    void DeliverEntity(std::size_t nameOffset)
    {
        const std::size_t units = Le16(chunk_.data() + nameOffset + 6);
        const std::u16string name = Utf16At(chunk_.data() + nameOffset + 8, units);
        char16_t c = 0;
        if (name == u"lt")
            c = u'<';
        else if (name == u"gt")
            c = u'>';
        else if (name == u"amp")
            c = u'&';
        else if (name == u"quot")
            c = u'"';
        else if (name == u"apos")
            c = u'\'';
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)};
        if (c)
            Deliver(StringType, bytes);
    }

    // Sends a value to the pending attribute if there is one, otherwise to the innermost open
    // element.
    void Deliver(std::uint8_t type, std::span<const std::uint8_t> bytes)
    {
        const std::u16string text = ValueText(type, bytes);
        if (inAttribute_) {
            // Parts are joined, in attributes as in elements: "a", the entity amp and "b" become
            // "a&b".
            attributeText_ += text;
            // These two types are stored in the event from their raw bytes, so the text alone
            // would not do.
            if (type == SidType || type == FileTimeType)
                attributeBytes_.assign(bytes.begin(), bytes.end());
            attributeType_ = type;
            return;
        }
        // Without an open element, or in a start tag before its first attribute, a value has no
        // place and is dropped.
        if (stack_.empty() || inStartTag_)
            return;
        Element& e = stack_.back();
        e.text += text;
        e.type = type;
        if (type == BinaryType || type == SidType)
            e.bytes.insert(e.bytes.end(), bytes.begin(), bytes.end());
    }

    // Counts outward from the innermost element: with Event, System and EventID open, Parent(0) is
    // EventID and Parent(1) is System.
    Name Parent(std::size_t up) const { return stack_.size() > up ? stack_[stack_.size() - 1 - up].name : Name::Other; }

    // With Event, UserData, A and B open, UserData has index 1 and B is 4 - 1 - 1 = 2 levels below
    // it, which counts; while A is innermost the distance is 1, which does not.
    bool UnderUserData() const
    {
        // A leaf of the element inside UserData (or deeper), never that element itself.
        for (std::size_t i = 0; i < stack_.size(); ++i)
            if (stack_[i].name == Name::UserData)
                return stack_.size() - 1 - i >= 2;
        return false;
    }

    void FinishAttribute()
    {
        if (!inAttribute_)
            return;
        // Cleared first, so a further call before the next attribute does nothing.
        inAttribute_ = false;
        // The attribute's element is still the innermost one here. The time and the SID are taken
        // only when the value came in its binary type; written as text they leave the event's
        // fields unchanged.
        const Name element = Parent(0);
        if (element == Name::Provider && attribute_ == Name::NameAttr)
            event_.providerName = attributeText_;
        else if (element == Name::Provider && attribute_ == Name::EventSourceName)
            event_.eventSourceName = attributeText_;
        else if (element == Name::EventID && attribute_ == Name::Qualifiers)
            event_.qualifiers = static_cast<DWORD>(Number(attributeText_));
        else if (element == Name::TimeCreated && attribute_ == Name::SystemTime && attributeType_ == FileTimeType &&
                 attributeBytes_.size() >= 8)
            event_.timeCreated = Le64(attributeBytes_.data());
        else if (element == Name::Security && attribute_ == Name::UserID && attributeType_ == SidType)
            event_.userSid = attributeBytes_;
        // The next attribute appends to this text, so it must start out empty.
        attributeText_.clear();
        attributeBytes_.clear();
        attributeType_ = StringType;
    }

    // Stores the finished element's value by its parent's name, then pops it. The callers make
    // sure that an element is open.
    void CloseElement()
    {
        Element& e = stack_.back();
        // Only direct children of System count, so the same names elsewhere do not touch these
        // fields.
        if (Parent(1) == Name::System) {
            switch (e.name) {
            case Name::EventID:
                event_.eventId = static_cast<DWORD>(Number(e.text));
                break;
            case Name::Level:
                event_.level = static_cast<DWORD>(Number(e.text));
                break;
            case Name::Task:
                event_.task = static_cast<DWORD>(Number(e.text));
                break;
            case Name::Keywords:
                // A HexInt64Type value arrives as text such as "0x80000000000000", which Number
                // reads back as hexadecimal.
                event_.keywords = Number(e.text);
                break;
            case Name::EventRecordID:
                // Replaces the number the caller may have put into the event beforehand.
                event_.recordId = Number(e.text);
                break;
            case Name::Computer:
                event_.computer = e.text;
                break;
            default:
                break;
            }
        } else if (Parent(1) == Name::EventData) {
            // Binary may come as a typed value, whose bytes are kept as they are, or as text of
            // hexadecimal digits.
            if (e.name == Name::Binary)
                event_.binary = e.type == BinaryType ? e.bytes : BytesOfHex(e.text);
            else
                event_.strings.push_back(e.text);
        } else if (!e.hasChildElement && UnderUserData()) {
            event_.strings.push_back(e.text);
        }
        // Comes last, because e refers to the element being removed.
        stack_.pop_back();
    }

    std::span<const std::uint8_t> chunk_;
    EvtxEvent& event_;
    // The open elements, outermost first, shared by all nested runs.
    std::vector<Element> stack_;
    std::size_t tokens_ = 0;
    // True from an element's opening token until its start tag is closed; attributes are accepted
    // only then.
    bool inStartTag_ = false;
    bool inAttribute_ = false;
    Name attribute_ = Name::Other;
    std::u16string attributeText_;
    std::vector<std::uint8_t> attributeBytes_;
    // The type of the last part delivered to the attribute.
    std::uint8_t attributeType_ = StringType;
};

// Overwrites two bytes in place, low byte first, so the vector must already reach past them.
// Higher bits of v are dropped.
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    PutU16(b, at, v & 0xFFFF);
    PutU16(b, at + 2, v >> 16);
}

// Writes little-endian UTF-16 with a terminating NUL; an empty text still takes 2 bytes.
void AppendText(std::vector<std::uint8_t>& b, const std::u16string& text)
{
    for (char16_t c : text) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}

// Ticks of 100 ns become whole seconds since 1970: 116444736010000000 gives 1. Earlier times,
// including an unset 0, give 0, and later ones stop at the largest 32-bit value instead of
// wrapping.
DWORD UnixSeconds(std::uint64_t ticks)
{
    constexpr std::uint64_t k1970 = 116444736000000000ull;
    if (ticks <= k1970)
        return 0;
    return static_cast<DWORD>(std::min<std::uint64_t>((ticks - k1970) / 10000000ull, 0xFFFFFFFFull));
}

} // namespace

std::u16string ValueText(std::uint8_t type, std::span<const std::uint8_t> bytes)
{
    if (!(type & ArrayFlag))
        return ScalarText(type, bytes);
    // Arrays: strings are NUL-separated, other items have their type's size.
    const std::uint8_t item = type & ~ArrayFlag;
    std::vector<std::u16string> items;
    if (item == StringType) {
        // Trailing NULs are already gone here, so a list's terminators add no empty items: "a",
        // NUL, "b", NUL, NUL gives "a, b". Empty strings between others are kept.
        const std::u16string all = ScalarText(StringType, bytes);
        std::size_t start = 0;
        while (start <= all.size() && !all.empty()) {
            const std::size_t nul = all.find(u'\0', start);
            items.push_back(all.substr(start, nul == std::u16string::npos ? std::u16string::npos : nul - start));
            if (nul == std::u16string::npos)
                break;
            start = nul + 1;
        }
    } else if (const std::size_t size = FixedSize(item)) {
        // An incomplete last item is left out: 5 bytes of UInt16Type give two items.
        for (std::size_t at = 0; at + size <= bytes.size(); at += size)
            items.push_back(ScalarText(item, bytes.subspan(at, size)));
    }
    std::u16string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += u", ";
        out += items[i];
    }
    return out;
}

bool DecodeEvent(std::span<const std::uint8_t> chunk, std::size_t begin, std::size_t end, EvtxEvent& event)
{
    // The Decoder relies on this range and does not check it again.
    if (begin > end || end > chunk.size())
        return false;
    Decoder decoder(chunk, event);
    return decoder.Fragment(begin, end);
}

WORD EventTypeOf(const EvtxEvent& event)
{
    // The audit keywords win over the level, and success over failure when both are set.
    if (event.keywords & kAuditSuccessKeyword)
        return 8;
    if (event.keywords & kAuditFailureKeyword)
        return 16;
    if (event.level == 1 || event.level == 2)
        return 1;
    return event.level == 3 ? 2 : 4;
}

void BuildEventRecord(const EvtxEvent& event, std::vector<std::uint8_t>& b)
{
    // The fixed part starts as zeros and is filled in at the end, when the offsets are known.
    // Fields not set below stay 0.
    b.assign(kEventRecordFixedSize, 0);
    AppendText(b, event.eventSourceName.empty() ? event.providerName : event.eventSourceName);
    AppendText(b, event.computer);
    // Puts the SID on a 4-byte boundary.
    while (b.size() % 4)
        b.push_back(0);
    const std::size_t sidOffset = b.size();
    b.insert(b.end(), event.userSid.begin(), event.userSid.end());
    const std::size_t stringOffset = b.size();
    // The record holds the number of strings in 16 bits, so any beyond 65535 are left out of both
    // the count and the data.
    const std::size_t strings = std::min<std::size_t>(event.strings.size(), 0xFFFF);
    for (std::size_t i = 0; i < strings; ++i)
        AppendText(b, event.strings[i]);
    const std::size_t dataOffset = b.size();
    b.insert(b.end(), event.binary.begin(), event.binary.end());
    while (b.size() % 4)
        b.push_back(0);
    // The length is repeated in the last 4 bytes: 186 bytes are padded to 188, and the record is
    // 192 long.
    const std::size_t length = b.size() + 4;
    b.resize(length);
    PutU32(b, 0, static_cast<std::uint32_t>(length));
    PutU32(b, 4, EVENTLOG_SIGNATURE);
    PutU32(b, 8, static_cast<std::uint32_t>(event.recordId));
    PutU32(b, 12, UnixSeconds(event.timeCreated));
    PutU32(b, 16, UnixSeconds(event.timeWritten));
    // The qualifiers form the upper half of the identifier: event 7036 with qualifiers 16384 gives
    // 0x40001B7C.
    PutU32(b, 20, (event.eventId & 0xFFFF) | (event.qualifiers << 16));
    PutU16(b, 24, EventTypeOf(event));
    PutU16(b, 26, static_cast<std::uint32_t>(strings));
    PutU16(b, 28, event.task & 0xFFFF);
    PutU32(b, 36, static_cast<std::uint32_t>(stringOffset));
    // Without a SID this is 0 and the SID's offset equals that of the strings.
    PutU32(b, 40, static_cast<std::uint32_t>(event.userSid.size()));
    PutU32(b, 44, static_cast<std::uint32_t>(sidOffset));
    PutU32(b, 48, static_cast<std::uint32_t>(event.binary.size()));
    PutU32(b, 52, static_cast<std::uint32_t>(dataOffset));
    PutU32(b, length - 4, static_cast<std::uint32_t>(length));
}

} // namespace evtx
