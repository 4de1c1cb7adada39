#include "core/lexer/TokenLexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Byte classes, one table look-up a byte.
enum ByteClass : unsigned short {
    Blank = 0x01, // tab, line feed, vertical tab, form feed, space; the carriage return is not blank
    Letter = 0x02,
    Digit = 0x04,
    HexDigit = 0x08,
    Punct = 0x10,
    Quote = 0x20,
    IdentByte = 0x40, // letter, digit, '_'
    ChunkStop = 0x80, // blank, quote or '/': where a run of other bytes may end
    KeywordStart = 0x100,
    WordStart = 0x200, // a letter that cannot start an integer ("x..."), or '_'
    LonePunct = 0x400, // a punctuator that no longer token can start with
};

// Entry-type markers, truth values, day and month names ("May" is both).
constexpr std::array<std::string_view, 48> Keywords = {
    "[System]",  "[Enter]",  "[Exit]", "[Error]",  "[Warning]", "[Corrupt]", "[Blob]",   "[Unknown]",
    "true",      "false",    "Sun",    "Mon",      "Tue",       "Wed",       "Thu",      "Fri",
    "Sat",       "Jan",      "Feb",    "Mar",      "Apr",       "May",       "Jun",      "Jul",
    "Aug",       "Sep",      "Oct",    "Nov",      "Dec",       "Sunday",    "Monday",   "Tuesday",
    "Wednesday", "Thursday", "Friday", "Saturday", "January",   "February",  "March",    "April",
    "May",       "June",     "July",   "August",   "September", "October",   "November", "December",
};

constexpr std::array<unsigned short, 256> MakeByteClasses()
{
    std::array<unsigned short, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned short f = 0;
        if (c == ' ' || (c >= 9 && c <= 12))
            f |= Blank | ChunkStop;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            f |= Letter | IdentByte;
        if (c >= '0' && c <= '9')
            f |= Digit | HexDigit | IdentByte;
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            f |= HexDigit;
        if (c == '_')
            f |= IdentByte;
        if (c == '"' || c == '\'')
            f |= Quote | ChunkStop;
        if (c == '/')
            f |= ChunkStop;
        for (char p : std::string_view("!%^&*()-+={}|~[]\\;':\"<>?,./#@$"))
            if (c == static_cast<unsigned char>(p))
                f |= Punct;
        bool keywordStart = false;
        for (std::string_view k : Keywords)
            keywordStart = keywordStart || static_cast<unsigned char>(k[0]) == c;
        if (keywordStart)
            f |= KeywordStart;
        if (((f & Letter) && c != 'x' && c != 'X') || c == '_')
            f |= WordStart;
        if ((f & Punct) && !keywordStart && !(f & Quote) &&
            std::string_view("(:/+-.").find(static_cast<char>(c)) == std::string_view::npos)
            f |= LonePunct;
        t[c] = f;
    }
    return t;
}

constexpr std::array<unsigned short, 256> ByteClasses = MakeByteClasses();

bool Is(char c, unsigned short cls)
{
    return (ByteClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

bool IsBlank(char c)
{
    return Is(c, Blank);
}

bool IsQuote(char c)
{
    return Is(c, Quote);
}

bool IsDigit(char c)
{
    return Is(c, Digit);
}

bool IsLetter(char c)
{
    return Is(c, Letter);
}

bool IsHexDigit(char c)
{
    return Is(c, HexDigit);
}

bool IsIdentifierByte(char c)
{
    return Is(c, IdentByte);
}

bool IsUnsignedOrLong(char c)
{
    return c == 'u' || c == 'U' || c == 'l' || c == 'L';
}

bool IsPunctuator(char c)
{
    return Is(c, Punct);
}

bool IsOperator(std::string_view text)
{
    return text == "::" || text == "()";
}

// The keywords by their first byte, so a token looks only at the few that can match.
const std::vector<std::string_view>& KeywordsStartingWith(unsigned char c)
{
    static const auto table = [] {
        std::array<std::vector<std::string_view>, 256> byFirst;
        for (std::string_view k : Keywords)
            byFirst[static_cast<unsigned char>(k[0])].push_back(k);
        return byFirst;
    }();
    return table[c];
}

bool IsKeyword(std::string_view text)
{
    if (text.empty())
        return false;
    const auto& candidates = KeywordsStartingWith(static_cast<unsigned char>(text[0]));
    return std::find(candidates.begin(), candidates.end(), text) != candidates.end();
}

bool IsIdentifierToken(std::string_view text)
{
    if (text.empty() || !(IsLetter(text[0]) || text[0] == '_'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), IsIdentifierByte);
}

bool IsCommentToken(std::string_view text)
{
    return text.size() >= 2 && text[0] == '/' && (text[1] == '*' || text[1] == '/');
}

bool IsStringLiteral(std::string_view text)
{
    return text.size() >= 2 && IsQuote(text[0]) && text.back() == text[0];
}

template <typename Pred>
std::size_t RunLength(std::string_view text, std::size_t from, Pred pred)
{
    std::size_t i = from;
    while (i < text.size() && pred(text[i]))
        ++i;
    return i - from;
}

// The longest prefix that is an integer literal's number without its suffix; 0 for none. Every
// shorter prefix of it is such a number too, but only this one can be followed by a suffix, as
// no digit is a suffix byte.
std::size_t IntegerNumberLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const char c = text[0];
    if (c == '0') {
        if (text.size() >= 2 && (text[1] == 'x' || text[1] == 'X'))
            return 2 + RunLength(text, 2, IsHexDigit);
        return 1 + RunLength(text, 1, [](char d) { return d >= '0' && d <= '8'; });
    }
    if (c >= '1' && c <= '9')
        return 1 + RunLength(text, 1, IsDigit);
    if (c == 'x' || c == 'X')
        return 1 + RunLength(text, 1, IsHexDigit);
    return 0;
}

// Whether the suffix rules of IsIntegerLiteral drop exactly these bytes behind a number.
bool IsIntegerSuffix(std::string_view s)
{
    std::size_t m = s.size();
    if (m >= 1 && IsUnsignedOrLong(s[m - 1])) {
        --m;
        if (m >= 1 && IsUnsignedOrLong(s[m - 1]))
            --m;
    }
    if (m >= 3 && s.substr(m - 3, 3) == "i64") {
        m -= 3;
        if (m >= 1 && (s[m - 1] == 'u' || s[m - 1] == 'U'))
            --m;
    }
    return m == 0;
}

// Longest suffix: "U" or "u", "i64", then two of u U l L.
constexpr std::size_t LongestIntegerSuffix = 6;

std::size_t IntegerLiteralPrefix(std::string_view text)
{
    const std::size_t number = IntegerNumberLength(text);
    if (number == 0 || number == text.size())
        return number;
    // Every suffix begins with one of these.
    const char next = text[number];
    if (!IsUnsignedOrLong(next) && next != 'i')
        return number;
    const std::size_t most = std::min(LongestIntegerSuffix, text.size() - number);
    for (std::size_t k = most; k > 0; --k) {
        if (IsIntegerSuffix(text.substr(number, k)))
            return number + k;
    }
    return number;
}

// The one length at which a float literal can end here: its grammar leaves no choice on the
// way, so a single pass finds it; 0 for none.
std::size_t FloatLiteralPrefix(std::string_view text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    i += RunLength(text, i, IsDigit);
    if (i >= n || text[i] != '.')
        return 0;
    ++i;
    const std::size_t fraction = RunLength(text, i, IsDigit);
    if (fraction == 0)
        return 0;
    i += fraction;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        i += RunLength(text, i, IsDigit);
    }
    if (i < n && (text[i] == 'f' || text[i] == 'F' || text[i] == 'l' || text[i] == 'L'))
        return i + 1;
    return 0;
}

} // namespace

const char* TokenTypeName(TokenType type)
{
    static constexpr const char* Names[TokenTypeCount] = {
        "Unknown", "Operator",      "Keyword",     "Punctuator",     "Identifier",  "WhiteSpace",
        "Comment", "StringLiteral", "CharLiteral", "IntegerLiteral", "FloatLiteral"};
    const int index = static_cast<int>(type);
    return index >= 0 && index < TokenTypeCount ? Names[index] : "Unknown";
}

bool IsIntegerLiteral(std::string_view text)
{
    std::size_t m = text.size();
    if (m >= 2 && IsUnsignedOrLong(text[m - 1])) {
        --m;
        if (IsUnsignedOrLong(text[m - 1]))
            --m;
    }
    if (m > 3 && text.substr(m - 3, 3) == "i64") {
        m -= 3;
        if (text[m - 1] == 'u' || text[m - 1] == 'U')
            --m;
    }
    const std::string_view rest = text.substr(0, m);
    if (rest.empty())
        return false;
    if (rest == "0")
        return true;
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return std::all_of(rest.begin() + 2, rest.end(), IsHexDigit);
    if (rest[0] == '0')
        return std::all_of(rest.begin() + 1, rest.end(), [](char d) { return d >= '0' && d <= '8'; });
    if (rest[0] >= '1' && rest[0] <= '9')
        return std::all_of(rest.begin() + 1, rest.end(), IsDigit);
    if (rest[0] == 'x' || rest[0] == 'X')
        return std::all_of(rest.begin() + 1, rest.end(), IsHexDigit);
    return false;
}

bool IsFloatLiteral(std::string_view text)
{
    return text.size() > 1 && FloatLiteralPrefix(text) == text.size();
}

TokenType ClassifyToken(std::string_view text)
{
    if (text.empty())
        return TokenType::Unknown;
    if (IsBlank(text[0]))
        return TokenType::WhiteSpace;
    if (IsOperator(text))
        return TokenType::Operator;
    if (text.size() == 1 && IsPunctuator(text[0]))
        return TokenType::Punctuator;
    if (IsKeyword(text))
        return TokenType::Keyword;
    if (IsIntegerLiteral(text))
        return TokenType::IntegerLiteral;
    if (IsIdentifierToken(text))
        return TokenType::Identifier;
    if (IsCommentToken(text))
        return TokenType::Comment;
    if (IsStringLiteral(text))
        return TokenType::StringLiteral;
    if (IsFloatLiteral(text))
        return TokenType::FloatLiteral;
    return TokenType::Unknown;
}

TokenType ClassifyToken(const std::string& text)
{
    return ClassifyToken(std::string_view(text));
}

namespace {

struct TypedPrefix {
    std::size_t length = 0; // 0: no prefix has a type
    TokenType type = TokenType::Unknown;
};

// The longest prefix that has a type, and that type. The first byte decides which rules can
// match at all; where two can, the longer prefix wins, and of equal ones the earlier rule. A
// blank run and a comment are typed whole; every other rule ends at most a few bytes past a
// run of bytes of one kind, so it looks only that far.
TypedPrefix LongestTypedPrefix(std::string_view text)
{
    if (text.empty())
        return {};
    const std::size_t n = text.size();
    const char first = text[0];
    const unsigned short cls = ByteClasses[static_cast<unsigned char>(first)];
    if (cls & Blank)
        return {n, TokenType::WhiteSpace};
    if (cls & WordStart) {
        // Keywords that start with a letter are letters only: the word is the longest prefix.
        const std::size_t word = 1 + RunLength(text, 1, IsIdentifierByte);
        const bool keyword = (cls & KeywordStart) && IsKeyword(text.substr(0, word));
        return {word, keyword ? TokenType::Keyword : TokenType::Identifier};
    }
    if (cls & Digit) {
        // A float needs a point after the digits.
        const std::size_t integer = IntegerLiteralPrefix(text);
        const std::size_t digits = RunLength(text, 0, IsDigit);
        const std::size_t floating = digits < n && text[digits] == '.' ? FloatLiteralPrefix(text) : 0;
        return floating > integer ? TypedPrefix{floating, TokenType::FloatLiteral}
                                  : TypedPrefix{integer, TokenType::IntegerLiteral};
    }
    if (cls & LonePunct)
        return {1, TokenType::Punctuator};
    const char second = n > 1 ? text[1] : '\0';
    switch (first) {
    case ':':
    case '(':
        return second == (first == ':' ? ':' : ')') ? TypedPrefix{2, TokenType::Operator}
                                                    : TypedPrefix{1, TokenType::Punctuator};
    case '+':
    case '-':
    case '.': {
        const std::size_t floating = FloatLiteralPrefix(text);
        return floating ? TypedPrefix{floating, TokenType::FloatLiteral} : TypedPrefix{1, TokenType::Punctuator};
    }
    case '[': {
        std::size_t keyword = 0;
        for (std::string_view k : KeywordsStartingWith('[')) {
            if (k.size() > keyword && text.starts_with(k))
                keyword = k.size();
        }
        return keyword ? TypedPrefix{keyword, TokenType::Keyword} : TypedPrefix{1, TokenType::Punctuator};
    }
    case 'x':
    case 'X': {
        // An integer ("x" and hexadecimal digits) unless the word goes on.
        const std::size_t integer = IntegerLiteralPrefix(text);
        const std::size_t word = 1 + RunLength(text, 1, IsIdentifierByte);
        return integer >= word ? TypedPrefix{integer, TokenType::IntegerLiteral}
                               : TypedPrefix{word, TokenType::Identifier};
    }
    case '"':
    case '\'': {
        const std::size_t close = text.rfind(first);
        return close != 0 ? TypedPrefix{close + 1, TokenType::StringLiteral} : TypedPrefix{1, TokenType::Punctuator};
    }
    case '/':
        return IsCommentToken(text) ? TypedPrefix{n, TokenType::Comment} : TypedPrefix{1, TokenType::Punctuator};
    default:
        return {}; // no rule takes a text that starts with this byte
    }
}

} // namespace

std::size_t LongestClassifiedPrefix(std::string_view text)
{
    return LongestTypedPrefix(text).length;
}

TokenLexer::TokenLexer(const char* lineStart, int length)
    : m_text(lineStart), m_size(lineStart && length > 0 ? static_cast<std::size_t>(length) : 0)
{
}

// The end of a block comment begun on an earlier line: everything up to the first "*/", when
// no "/*" comes before it.
inline bool TokenLexer::ReadCommentTail(std::string& token)
{
    if (!m_markKnown || m_mark < m_pos)
        FindMark();
    if (m_mark >= m_size || m_text[m_mark] != '*')
        return false;
    token.assign(m_text + m_pos, m_mark + 2 - m_pos);
    m_pos = m_mark + 2;
    return true;
}

bool TokenLexer::NextToken(std::string& token, int& type)
{
    token.clear();
    type = static_cast<int>(TokenType::Unknown);
    if (m_chunk.empty()) {
        if (ReadCommentTail(token)) {
            type = static_cast<int>(TokenType::Comment);
            return true;
        }
        ReadChunk();
        if (m_chunk.empty())
            return false;
    }
    // No typed prefix: the whole chunk is one Unknown token.
    const TypedPrefix prefix = LongestTypedPrefix(m_chunk);
    const std::size_t length = prefix.length ? prefix.length : m_chunk.size();
    type = static_cast<int>(prefix.type);
    token.append(m_chunk.data(), length); // emptied above; cheaper than assign
    m_chunk.remove_prefix(length);
    return true;
}

// The first '/' of either pair is where the search stands; "*/" may begin one before it.
void TokenLexer::FindMark()
{
    std::size_t from = m_pos;
    m_mark = m_size;
    m_markKnown = true;
    while (from < m_size) {
        const void* found = std::memchr(m_text + from, '/', m_size - from);
        if (!found)
            return;
        const std::size_t slash = static_cast<std::size_t>(static_cast<const char*>(found) - m_text);
        if (slash > m_pos && m_text[slash - 1] == '*') {
            m_mark = slash - 1;
            return;
        }
        if (slash + 1 < m_size && m_text[slash + 1] == '*') {
            m_mark = slash;
            return;
        }
        from = slash + 1;
    }
}

void TokenLexer::ReadChunk()
{
    // Locals, so the loop keeps them in registers.
    const char* const text = m_text;
    const std::size_t size = m_size;
    const std::size_t start = m_pos;
    std::size_t pos = start;
    while (pos < size) {
        const char c = text[pos];
        if (!Is(c, ChunkStop)) {
            ++pos;
            continue;
        }
        if (IsBlank(c)) {
            if (pos == start) {
                while (pos < size && IsBlank(text[pos]))
                    ++pos;
            }
            break;
        }
        if (IsQuote(c)) {
            if (pos > start)
                break;
            // Up to and including the next quote of either kind; no escapes.
            std::size_t close = pos + 1;
            while (close < size && !IsQuote(text[close]))
                ++close;
            if (close < size) {
                pos = close + 1;
                break;
            }
            // Unclosed: the quote and the byte after it stay, and the chunk goes on from there.
            pos = std::min(pos + 2, size);
            continue;
        }
        if (c == '/' && pos + 1 < size && (text[pos + 1] == '*' || text[pos + 1] == '/')) {
            if (pos == start) {
                m_pos = pos;
                ReadComment(start);
                return;
            }
            break;
        }
        ++pos;
    }
    m_pos = pos;
    m_chunk = std::string_view(text + start, pos - start);
}

void TokenLexer::ReadComment(std::size_t start)
{
    const std::string_view rest(m_text + start, m_size - start);
    if (rest[1] == '*') {
        const std::size_t close = rest.find("*/", 2);
        m_pos = close == std::string_view::npos ? m_size : start + close + 2;
        m_chunk = std::string_view(m_text + start, m_pos - start);
        return;
    }
    // A line comment runs to the end; a backslash right before a line break is dropped with it.
    m_pos = m_size;
    if (rest.find("\\\n") == std::string_view::npos) {
        m_chunk = rest;
        return;
    }
    m_buffer.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '\n')
            ++i;
        else
            m_buffer += rest[i];
    }
    m_chunk = m_buffer;
}
