/*
 * Keeps trees of registry keys and values in text files of the registry editor's format and
 * reaches them by key path. RegistryKey holds a shared store and a path and forwards to
 * RegistryStore, which takes its mutex, brings its tree up to date with Impl::Refresh and searches
 * from the root. Edits go through Impl::Modify, which locks the hive, parses the file anew,
 * applies the change, and renames a newly written file into place. A store with an empty path
 * lives in memory alone. What the writing half emits must be what the parsing half reads back.
 */
#include "platform/Registry.h"

#include "platform/AsciiText.h"
#include "platform/DebugOut.h"
#include "platform/Utf8.h"
#include "platform/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The type is stored as given, without a check that it is a text type. It tells which of text,
// number and data carries the value; the other members keep their defaults.
RegistryValue RegistryValue::String(std::string_view text, DWORD type)
{
    RegistryValue value;
    value.type = type;
    // Copied by length, so a NUL inside the text is kept; AppendValue has a hexadecimal form for
    // such texts.
    value.text.assign(text.data(), text.size());
    return value;
}

RegistryValue RegistryValue::Dword(DWORD number)
{
    RegistryValue value;
    value.type = REG_DWORD;
    value.number = number;
    return value;
}

// Also carries the types this code does not interpret: ParseData stores their raw bytes here under
// their own type number, so they are written back unchanged.
RegistryValue RegistryValue::Binary(std::vector<std::uint8_t> bytes, DWORD type)
{
    RegistryValue value;
    value.type = type;
    value.data = std::move(bytes);
    return value;
}

namespace {

constexpr std::string_view Header5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view Header4 = "REGEDIT4";

// Orders names without regard to ASCII case, so "Run" and "RUN" are one entry in a map. An entry
// keeps the spelling it was first inserted with, because later assignments replace the value and
// not the map's key.
struct NoCaseLess {
    using is_transparent = void;
    // The first differing byte decides, and on a common prefix the shorter name comes first. Bytes
    // are compared as unsigned, which sorts the bytes of non-ASCII characters after the ASCII ones
    // whatever the sign of char.
    bool operator()(std::string_view a, std::string_view b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
            const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

struct Node {
    // Children are held by pointer because Node is still an incomplete type at this point. Erasing
    // an entry frees the whole subtree below it.
    std::map<std::string, std::unique_ptr<Node>, NoCaseLess> children;
    // The key's default value is stored under the empty name; AppendValue writes it as "@".
    std::map<std::string, RegistryValue, NoCaseLess> values;

    Node* Find(std::string_view name) const
    {
        auto it = children.find(name);
        return it == children.end() ? nullptr : it->second.get();
    }

    Node& Make(std::string_view name)
    {
        auto it = children.find(name);
        if (it == children.end())
            it = children.emplace(std::string(name), std::make_unique<Node>()).first;
        return *it->second;
    }
};

// Every backslash separates two names, so empty names survive; the empty path is the root.
std::vector<std::string> SplitPath(std::string_view path)
{
    // For example "A\B" gives "A" and "B", while "A\" gives "A" and an empty name, which is a
    // different key from "A".
    std::vector<std::string> segments;
    if (path.empty())
        return segments;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('\\', start);
        if (slash == std::string_view::npos) {
            segments.emplace_back(path.substr(start));
            return segments;
        }
        segments.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The registry's own limit on nesting. The tree is freed and written recursively, so a key
// nested without bound (a damaged or hostile file) would overflow the stack.
constexpr size_t MaxKeyDepth = 512;

// A key path that can be kept and written back: not too deep, no line break in a name.
bool IsStorableKey(const std::vector<std::string>& segments)
{
    // ParseRegFile, CreateKey and SetValue ask this before they call MakeNode, which keeps the
    // depth of the tree within the limit. A path of 512 names passes and one of 513 does not.
    return segments.size() <= MaxKeyDepth &&
           std::none_of(segments.begin(), segments.end(), [](const std::string& s) { return HasLineBreak(s); });
}

// Walks down one name at a time and creates nothing. The empty path has no segments, so it answers
// the root itself; the first missing name ends the walk with null.
Node* FindNode(Node& root, std::string_view path)
{
    Node* node = &root;
    for (const std::string& segment : SplitPath(path)) {
        node = node->Find(segment);
        if (!node)
            return nullptr;
    }
    return node;
}

// Creates the missing keys along the way too, so asking for "A\B\C" in an empty tree adds three
// nodes. The caller must have checked the segments with IsStorableKey.
Node& MakeNode(Node& root, const std::vector<std::string>& segments)
{
    Node* node = &root;
    for (const std::string& segment : segments)
        node = &node->Make(segment);
    return *node;
}

// Removes a key together with everything below it. The root has no parent to be erased from, so an
// empty path answers false.
bool RemoveNode(Node& root, const std::vector<std::string>& segments)
{
    if (segments.empty())
        return false;
    Node* parent = &root;
    // Stops one segment short of the end, because the entry has to be erased from its parent's
    // map.
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        parent = parent->Find(segments[i]);
        if (!parent)
            return false;
    }
    auto it = parent->children.find(segments.back());
    if (it == parent->children.end())
        return false;
    parent->children.erase(it);
    return true;
}

// ---- UTF-8 and UTF-16LE ----------------------------------------------------------------

// Decodes UTF-16LE bytes; unpaired surrogates become U+FFFD and clear ok.
std::string Utf16LeToUtf8(const std::uint8_t* bytes, size_t size, bool& ok)
{
    std::string out;
    out.reserve(size / 2);
    // A last odd byte belongs to no unit: it is dropped, and the caller learns of it through ok.
    if (size % 2 != 0)
        ok = false;
    const size_t units = size / 2;
    auto unit = [&](size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each surrogate carries ten bits above 0x10000. D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. The extra ++i below steps over the second unit, which would
            // otherwise be taken for an unpaired one.
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            AppendUtf8(out, c);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
            ok = false;
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Encodes UTF-8 as UTF-16LE bytes; a malformed sequence becomes U+FFFD.
void AppendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text)
{
    auto put = [&](char16_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        // A malformed sequence advances by one byte, so decoding resumes at the very next byte and
        // a valid character after a broken lead byte is not swallowed.
        size_t length = 1;
        size_t need = 0;
        // The smallest code point that needs this sequence length. Anything below it is an
        // overlong form: C0 80 decodes to 0, which is under 0x80, and is refused.
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            need = 1;
            c = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            need = 2;
            c = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            need = 3;
            c = b & 0x07;
            min = 0x10000;
        }
        if (need > 0) {
            // The last continuation byte is at i + need, which must still lie inside the text; a
            // sequence cut off at the end is malformed.
            bool good = i + need < text.size();
            for (size_t k = 1; good && k <= need; ++k) {
                const auto t = static_cast<unsigned char>(text[i + k]);
                if ((t & 0xC0) != 0x80)
                    good = false;
                else
                    c = (c << 6) | (t & 0x3F);
            }
            // Besides overlong forms, values beyond U+10FFFF and surrogates are refused, since
            // neither can be put into valid UTF-16 as a character.
            if (good && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
                good = false;
            if (good)
                length = need + 1;
            else
                c = 0xFFFD;
        } else if (b >= 0x80) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            // The reverse of the decoding above: for 0x1F600 the remainder is 0xF600, its upper
            // bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
        i += length;
    }
}

// ---- Parsing ---------------------------------------------------------------------------

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Also removes '\r', because ParseRegFile splits at '\n' and leaves the carriage return of a CR LF
// pair at the end of the line.
std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s)
{
    return TrimRight(TrimLeft(s));
}

// A quoted text at the start of s (s[0] == '"'): "\\" and "\"" are the escapes. Answers the
// text and moves s past the closing quote; nullopt when there is none.
std::optional<std::string> ParseQuoted(std::string_view& s)
{
    std::string text;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return text;
        }
        // A backslash before any other character is an ordinary character, so \n in a file stays
        // two characters. Quote escapes just these two, which makes the pair reversible.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            text += s[++i];
            continue;
        }
        text += c;
    }
    return std::nullopt;
}

bool ParseHexNumber(std::string_view s, DWORD& number)
{
    // Eight digits fill 32 bits, so the shifting below cannot lose any. An empty text is refused,
    // and number is left alone on failure.
    if (s.empty() || s.size() > 8)
        return false;
    DWORD n = 0;
    for (char c : s) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        n = (n << 4) | static_cast<DWORD>(d);
    }
    number = n;
    return true;
}

// Reads a comma-separated list of one- or two-digit bytes. An empty list is valid and gives no
// bytes. An empty item is not, so "01," fails on the missing item after the comma. On failure
// bytes may already hold the items before the bad one.
bool ParseBytes(std::string_view s, std::vector<std::uint8_t>& bytes)
{
    s = Trim(s);
    if (s.empty())
        return true;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(',', start);
        const std::string_view token = Trim(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start));
        DWORD byte = 0;
        if (token.size() > 2 || !ParseHexNumber(token, byte))
            return false;
        bytes.push_back(static_cast<std::uint8_t>(byte));
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}

// Turns the bytes of a hex(1) or hex(2) value into text. The flag wide follows the file's header:
// UTF-16LE for version 5, one byte per character for REGEDIT4. Only one terminator is removed, so
// NULs that belong to the text survive.
std::string DecodeText(const std::vector<std::uint8_t>& bytes, bool wide, bool& ok)
{
    std::string text;
    if (wide) {
        text = Utf16LeToUtf8(bytes.data(), bytes.size(), ok);
    } else {
        // Single-byte text of the old format: Latin-1.
        for (std::uint8_t b : bytes)
            AppendUtf8(text, b);
    }
    // The stored terminator is not part of the text.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Parses the data after "name="; nullopt for a line that does not parse, a value of type
// REG_NONE with deleteValue set for "-".
std::optional<RegistryValue> ParseData(std::string_view data, bool wide, bool& deleteValue)
{
    deleteValue = false;
    data = TrimRight(data);
    if (data == "-") {
        deleteValue = true;
        return RegistryValue{};
    }
    if (!data.empty() && data.front() == '"') {
        std::optional<std::string> text = ParseQuoted(data);
        // Anything but blanks after the closing quote makes the whole line invalid.
        if (!text || !Trim(data).empty())
            return std::nullopt;
        return RegistryValue::String(*text);
    }
    auto startsWith = [&](std::string_view prefix) {
        return data.size() >= prefix.size() && EqualsNoCaseAscii(data.substr(0, prefix.size()), prefix);
    };
    if (startsWith("dword:")) {
        DWORD number = 0;
        if (!ParseHexNumber(Trim(data.substr(6)), number))
            return std::nullopt;
        return RegistryValue::Dword(number);
    }
    // Plain "hex:" means binary; "hex(n):" names the type as a hexadecimal number, so hex(b) is
    // type 11.
    DWORD type = REG_BINARY;
    std::string_view list;
    if (startsWith("hex:")) {
        list = data.substr(4);
    } else if (startsWith("hex(")) {
        const size_t close = data.find("):");
        if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), type))
            return std::nullopt;
        list = data.substr(close + 2);
    } else {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    if (!ParseBytes(list, bytes))
        return std::nullopt;
    // Brings the different spellings of a value to one form, so that the typed queries of
    // RegistryKey need not know how it was written in the file.
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        bool ok = true;
        RegistryValue value = RegistryValue::String(DecodeText(bytes, wide, ok), type);
        // Broken UTF-16 is rejected rather than stored with replacement characters, which would
        // change the value at the next write.
        if (!ok)
            return std::nullopt;
        return value;
    }
    case REG_DWORD:
        if (bytes.size() != 4)
            return std::nullopt;
        // The bytes are little-endian: hex(4):2a,00,00,00 becomes the number 0x2a, or 42, and is
        // later written as dword:0000002a.
        return RegistryValue::Dword(static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
                                    (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24));
    default:
        return RegistryValue::Binary(std::move(bytes), type);
    }
}

// Reads the text of an export file into root. Answers false when any part of it did not
// parse; everything that did is in root all the same.
bool ParseRegFile(std::string_view bytes, std::string_view rootName, Node& root)
{
    // Cleared by each thing that is skipped. Modify then keeps a copy of the file before replacing
    // it, because the skipped parts are not in the tree and would not be written back.
    bool clean = true;
    std::string text;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The byte-order mark decides the encoding: FF FE is UTF-16LE, EF BB BF is UTF-8, and without
    // a mark the bytes are taken as UTF-8.
    if (bytes.size() >= 2 && raw[0] == 0xFF && raw[1] == 0xFE) {
        text = Utf16LeToUtf8(raw + 2, bytes.size() - 2, clean);
    } else if (bytes.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) {
        text = ToValidUtf8(bytes.substr(3));
    } else {
        // Bytes that are not UTF-8 become U+FFFD here rather than when the hive is written
        // (as UTF-16LE): a name read must be the name written, or the key it names is lost.
        text = ToValidUtf8(bytes);
    }
    // An empty or blank file is a hive without content, not an error, and needs no header.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return clean;

    // These views point into text, which must not be changed while the lines are in use.
    std::vector<std::string_view> lines;
    {
        std::string_view rest = text;
        while (!rest.empty()) {
            const size_t nl = rest.find('\n');
            lines.push_back(rest.substr(0, nl));
            if (nl == std::string_view::npos)
                break;
            rest.remove_prefix(nl + 1);
        }
    }

    bool wide = true;
    bool headerSeen = false;
    // The key that value lines go to. It is null before the first section, after a deleted key and
    // after a section that was refused, so values there are reported instead of landing in the
    // wrong key.
    Node* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;
        if (!headerSeen) {
            headerSeen = true;
            if (line == Header5)
                continue;
            if (line == Header4) {
                wide = false;
                continue;
            }
            // The first meaningful line is no known header. That is noted as an error, but the
            // line falls through and is still read as content.
            clean = false;
        }
        if (line.front() == '[') {
            current = nullptr;
            if (line.back() != ']') {
                clean = false;
                continue;
            }
            std::string_view inner = line.substr(1, line.size() - 2);
            // "[-key]" deletes a key that earlier lines of the file have built up.
            const bool remove = !inner.empty() && inner.front() == '-';
            if (remove)
                inner.remove_prefix(1);
            std::vector<std::string> segments;
            if (EqualsNoCaseAscii(inner, rootName)) {
                // The root itself.
            } else if (inner.size() > rootName.size() && inner[rootName.size()] == '\\' &&
                       EqualsNoCaseAscii(inner.substr(0, rootName.size()), rootName)) {
                segments = SplitPath(inner.substr(rootName.size() + 1));
                // "[ROOT\]" names a child of the root whose name is empty. SplitPath answers an
                // empty list for the empty rest, which would mean the root, so the one empty
                // segment is added here.
                if (segments.empty())
                    segments.emplace_back();
            } else {
                // Another root, or no root at all: not ours to keep.
                clean = false;
                continue;
            }
            // Checked before the tree is touched, so a refused section leaves no half-made chain
            // of keys behind.
            if (!IsStorableKey(segments)) {
                clean = false;
                continue;
            }
            if (remove)
                RemoveNode(root, segments);
            else
                current = &MakeNode(root, segments);
            continue;
        }
        if (line.front() != '"' && line.front() != '@') {
            clean = false;
            continue;
        }
        // A hexadecimal list may go on over lines that end in a backslash.
        std::string logical(line);
        while (!logical.empty() && logical.back() == '\\' && i + 1 < lines.size()) {
            logical.pop_back();
            logical += Trim(lines[++i]);
        }
        std::string_view rest = logical;
        std::string name;
        // "@" leaves the name empty, which is how the default value is stored; a quoted empty name
        // leads to the same entry.
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            std::optional<std::string> quoted = ParseQuoted(rest);
            // A carriage return inside the quotes: a name no value can be given again (as
            // with key names, such a line is a part that does not parse).
            if (!quoted || HasLineBreak(*quoted)) {
                clean = false;
                continue;
            }
            name = std::move(*quoted);
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=' || !current) {
            clean = false;
            continue;
        }
        rest = TrimLeft(rest.substr(1));
        bool deleteValue = false;
        std::optional<RegistryValue> value = ParseData(rest, wide, deleteValue);
        if (!value) {
            clean = false;
            continue;
        }
        // Later lines win: "-" removes what an earlier line set, and a repeated name replaces the
        // earlier value.
        if (deleteValue)
            current->values.erase(name);
        else
            current->values.insert_or_assign(std::move(name), std::move(*value));
    }
    return clean;
}

// ---- Writing ---------------------------------------------------------------------------

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Takes the start of the line, name and type included, by value and goes on filling it.
// ParseRegFile joins the lines again at the trailing backslash.
void AppendHexList(std::string& out, std::string line, const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string token{digits[bytes[i] >> 4], digits[bytes[i] & 0xF]};
        if (i + 1 < bytes.size())
            token += ',';
        // Lines stay within 80 columns, as the registry editor writes them.
        if (i > 0 && line.size() + token.size() + 1 > 80) {
            out += line;
            out += "\\\r\n";
            line = "  ";
        }
        line += token;
    }
    out += line;
    out += "\r\n";
}

void AppendValue(std::string& out, const std::string& name, const RegistryValue& value)
{
    const std::string prefix = (name.empty() ? std::string("@") : Quote(name)) + "=";
    // The longest contents are "hex(ffffffff):" and "dword:ffffffff", 14 characters and the
    // terminator.
    char hex[16];
    switch (value.type) {
    case REG_SZ:
        // Line breaks and NULs cannot stand in a quoted text; invalid UTF-8 could not come
        // back the same either way.
        if (value.text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos) {
            out += prefix + Quote(value.text) + "\r\n";
            return;
        }
        [[fallthrough]];
    case REG_EXPAND_SZ: {
        std::vector<std::uint8_t> bytes;
        AppendUtf16Le(bytes, value.text);
        // The terminating NUL unit that DecodeText takes off again. The REG_SZ text "a" plus a
        // line feed is therefore written as hex(1):61,00,0a,00,00,00.
        bytes.push_back(0);
        bytes.push_back(0);
        std::snprintf(hex, sizeof hex, "hex(%x):", static_cast<unsigned>(value.type));
        AppendHexList(out, prefix + hex, bytes);
        return;
    }
    case REG_DWORD:
        std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(value.number));
        out += prefix + hex + "\r\n";
        return;
    case REG_BINARY:
        AppendHexList(out, prefix + "hex:", value.data);
        return;
    default:
        std::snprintf(hex, sizeof hex, "hex(%x):", static_cast<unsigned>(value.type));
        AppendHexList(out, prefix + hex, value.data);
        return;
    }
}

// Writes a key, its values and then its children, in the order of the maps. The same tree
// therefore gives the same text each time, which lets Modify compare its output with the file.
void AppendKeys(std::string& out, const Node& node, const std::string& path, bool isRoot)
{
    // A key without values still gets its section, or it would vanish on the next read. The root
    // exists anyway and is written only when it has values.
    if (!isRoot || !node.values.empty()) {
        out += "[" + path + "]\r\n";
        for (const auto& [name, value] : node.values)
            AppendValue(out, name, value);
        out += "\r\n";
    }
    for (const auto& [name, child] : node.children)
        AppendKeys(out, *child, path + "\\" + name, false);
}

// The file as the registry editor writes it: UTF-16LE with a byte-order mark, CR LF.
std::string SerializeRegFile(const Node& root, const std::string& rootName)
{
    // Output has the version 5 header whatever the input was, so a REGEDIT4 or UTF-8 file is
    // converted by the first edit that writes it.
    std::string text(Header5);
    text += "\r\n\r\n";
    AppendKeys(text, root, rootName, true);
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    AppendUtf16Le(bytes, text);
    return std::string(bytes.begin(), bytes.end());
}

// ---- Files -----------------------------------------------------------------------------

struct FileIdentity {
    // False stands for no file, and the other fields are then zero. Such an identity differs from
    // that of any existing file, so Refresh reads the file as soon as there is one.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeSec = 0;
    long mtimeNsec = 0;

    // Inode and times together catch both ways a file changes: a rename brings in another inode,
    // and an edit in place normally moves the time or the size.
    static FileIdentity Of(const struct stat& st)
    {
        return FileIdentity{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    bool operator==(const FileIdentity&) const = default;
};

enum class ReadResult { Ok, Missing, Failed };

// Missing and Failed are kept apart because Modify may create a file that is not there but must
// leave alone one it cannot read. After Failed, bytes can hold a part of the file and must not be
// used.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity& identity)
{
    bytes.clear();
    // O_NONBLOCK: a named pipe in place of the file must not make the open wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    // Taken before the reading. If the file is modified meanwhile, the recorded identity is the
    // older one, and the next Refresh sees a difference and reads again.
    identity = FileIdentity::Of(st);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// "a/b" gives "a", "/a" gives "/", and a name without a slash gives ".". Both "/" and "." answer
// themselves, which is what ends the recursion in MakeFolders.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in the folder durable. Errors are ignored, as the new file is already in place by
// then.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes bytes to a new file beside path and renames it over path. The temporary name is
// chosen afresh (mode 0600, as the hive's file has), so that files left by a writer that died
// never stand in the way.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, FileIdentity* identity)
{
    // The temporary file is in the same folder so that the rename stays within one file system and
    // replaces the old file in a single step; readers find either the old contents or the new.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The data must be on disk before the rename. In the other order a crash could leave the
    // hive's name on a file whose contents were not yet stored.
    bool ok = platform::WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    struct stat st {};
    // Renaming alters neither inode, size nor modification time, so this identity matches what
    // stat finds at path afterwards and the store does not read back its own write.
    if (ok && identity && ::fstat(fd, &st) == 0)
        *identity = FileIdentity::Of(st);
    // The close comes first in the expression so that the descriptor is released after a failed
    // write as well, and an error reported by close counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

// Creates missing parents first, working up until a folder exists. A path that exists but is not a
// folder answers false.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent))
        return false;
    // EEXIST covers another process creating the same folder between the stat and this call.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Keeps the bytes of a file that did not parse under a name of their own beside it.
bool KeepBackup(const std::string& path, std::string_view bytes)
{
    for (int n = 1; n < 1000; ++n) {
        const std::string backup = path + ".corrupt-" + std::to_string(n);
        // O_EXCL makes the name a new one, so an earlier backup is not overwritten: with corrupt-1
        // present the copy becomes corrupt-2. After 999 taken names the function gives up and
        // answers false.
        const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool ok = platform::WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !ok) {
            ::unlink(backup.c_str());
            return false;
        }
        platform::DebugOut("Registry file " + path + " did not parse completely; kept as " + backup);
        return true;
    }
    return false;
}

// Holds an exclusive lock on "<path>.lock" for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        // A separate file is locked because the hive itself is replaced by rename: a lock on the
        // hive would stay with the old inode, and a second writer could lock the new one at the
        // same time. The lock file is left in place after use.
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0) {
            // A signal may interrupt the wait, which is then resumed. Other errors leave the lock
            // not held, and callers must ask IsHeld before going on.
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock()
    {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// HOME comes first if it is set and not empty, then the user's entry in the password database.
// Empty when neither gives a folder.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

} // namespace

// ---- RegistryStore ---------------------------------------------------------------------

struct RegistryStore::Impl {
    // Guards the tree, identity and parseErrors. Refresh and Modify do not lock it themselves, so
    // their callers must hold it. The path, root name and readOnly are set once in the constructor
    // and are read without it.
    std::mutex mutex;
    std::string path;
    std::string rootName;
    bool readOnly = false;
    // The tree as last read or written. Refresh and Modify may replace all of it, so a Node
    // pointer obtained earlier must not be used after either has run.
    Node root;
    // The file that root was taken from; default-made when there was none.
    FileIdentity identity;
    bool parseErrors = false;

    // Brings the tree up to the file when the file changed since it was read or written.
    void Refresh()
    {
        if (path.empty())
            return;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // A file that has disappeared empties the tree, once. Other stat errors leave the last
            // known contents in use.
            if (errno == ENOENT && identity.exists) {
                root = Node{};
                identity = FileIdentity{};
                parseErrors = false;
            }
            return;
        }
        if (identity == FileIdentity::Of(st))
            return;
        std::string bytes;
        FileIdentity read;
        const ReadResult result = ReadWholeFile(path, bytes, read);
        // Tree and identity stay as they were, so reads are answered from the old contents and the
        // next call tries the file again.
        if (result == ReadResult::Failed)
            return;
        Node fresh;
        parseErrors = result == ReadResult::Ok && !ParseRegFile(bytes, rootName, fresh);
        root = std::move(fresh);
        identity = result == ReadResult::Ok ? read : FileIdentity{};
    }

    // Applies change to the hive as the file holds it now and writes the result back.
    template <class Change>
    bool Modify(Change change)
    {
        // Checked ahead of the empty path, so a read-only store without a file refuses edits as
        // well.
        if (readOnly)
            return false;
        if (path.empty())
            return change(root);
        // The folder comes before the lock, because the lock file is created in it.
        if (!MakeFolders(FolderOf(path)))
            return false;
        FileLock lock(path);
        if (!lock.IsHeld())
            return false;
        // Read again under the lock, even right after a Refresh: another process may have written
        // in between, and working from the older tree would undo its edit.
        std::string bytes;
        FileIdentity read;
        const ReadResult result = ReadWholeFile(path, bytes, read);
        // A file that is there but cannot be read is never replaced.
        if (result == ReadResult::Failed)
            return false;
        Node fresh;
        const bool clean = result == ReadResult::Missing || ParseRegFile(bytes, rootName, fresh);
        root = std::move(fresh);
        identity = result == ReadResult::Ok ? read : FileIdentity{};
        parseErrors = !clean;
        // A change that answers false must not have altered the tree, since the tree is kept as it
        // is and nothing is written.
        if (!change(root))
            return false;
        const std::string out = SerializeRegFile(root, rootName);
        // An edit that leaves the text the same does not touch the file, so other processes see no
        // new identity and need not read it again.
        if (result == ReadResult::Ok && clean && out == bytes)
            return true;
        // The rewrite holds just what was parsed, so the original bytes are saved first; when that
        // fails the file is not replaced.
        if (!clean && !KeepBackup(path, bytes))
            return false;
        FileIdentity written;
        if (!WriteFileAtomically(path, out, &written)) {
            // Memory keeps following the file, which is unchanged.
            Node unchanged;
            if (result == ReadResult::Ok)
                ParseRegFile(bytes, rootName, unchanged);
            root = std::move(unchanged);
            return false;
        }
        identity = written;
        parseErrors = false;
        return true;
    }
};

RegistryStore::RegistryStore(std::string filePath, std::string rootName, bool readOnly)
    : impl_(std::make_unique<Impl>())
{
    impl_->path = std::move(filePath);
    impl_->rootName = std::move(rootName);
    impl_->readOnly = readOnly;
}

RegistryStore::~RegistryStore() = default;

const std::string& RegistryStore::GetFilePath() const
{
    return impl_->path;
}

bool RegistryStore::IsReadOnly() const
{
    return impl_->readOnly;
}

// Refreshes first, so the answer is about the file as it is now and not about the first load.
bool RegistryStore::HadParseErrors()
{
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    return impl_->parseErrors;
}

bool RegistryStore::KeyExists(std::string_view path)
{
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    // The empty path is the root and therefore exists even when there is no file.
    return FindNode(impl_->root, path) != nullptr;
}

bool RegistryStore::CreateKey(std::string_view path)
{
    const std::vector<std::string> segments = SplitPath(path);
    if (!IsStorableKey(segments))
        return false;
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    // A key that is already there needs no write; this answers true on a read-only store too.
    if (FindNode(impl_->root, path))
        return true;
    return impl_->Modify([&](Node& root) {
        MakeNode(root, segments);
        return true;
    });
}

bool RegistryStore::DeleteKey(std::string_view path)
{
    // The root cannot be deleted; RemoveNode has the same rule, but answering here spares the
    // locking and reading.
    const std::vector<std::string> segments = SplitPath(path);
    if (segments.empty())
        return false;
    std::lock_guard lock(impl_->mutex);
    // Failures known from what was read touch no file.
    impl_->Refresh();
    if (!FindNode(impl_->root, path))
        return false;
    return impl_->Modify([&](Node& root) { return RemoveNode(root, segments); });
}

bool RegistryStore::GetValue(std::string_view path, std::string_view name, RegistryValue& value)
{
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    const Node* node = FindNode(impl_->root, path);
    if (!node)
        return false;
    // Names are matched without regard to ASCII case, and the empty name is the default value. On
    // failure value is left as it was.
    auto it = node->values.find(name);
    if (it == node->values.end())
        return false;
    value = it->second;
    return true;
}

bool RegistryStore::SetValue(std::string_view path, std::string_view name, const RegistryValue& value, bool createKey)
{
    // AppendValue writes the name on one line, so a line break in it could not be read back.
    if (HasLineBreak(name))
        return false;
    const std::vector<std::string> segments = SplitPath(path);
    if (!IsStorableKey(segments))
        return false;
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    if (!createKey && !FindNode(impl_->root, path))
        return false;
    return impl_->Modify([&](Node& root) {
        // The key is searched for again in the tree that Modify has just read. Without createKey
        // it may have been deleted by another process since the check above, and the edit then
        // fails.
        Node* node = createKey ? &MakeNode(root, segments) : FindNode(root, path);
        if (!node)
            return false;
        node->values.insert_or_assign(std::string(name), value);
        return true;
    });
}

bool RegistryStore::DeleteValue(std::string_view path, std::string_view name)
{
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    Node* node = FindNode(impl_->root, path);
    if (!node || node->values.find(name) == node->values.end())
        return false;
    return impl_->Modify([&](Node& root) {
        // Looked up afresh, because the node found above belonged to the tree that Modify has
        // replaced and no longer exists when the store has a file.
        Node* current = FindNode(root, path);
        if (!current)
            return false;
        auto it = current->values.find(name);
        if (it == current->values.end())
            return false;
        current->values.erase(it);
        return true;
    });
}

bool RegistryStore::EnumSubKeys(std::string_view path, std::vector<std::string>& names)
{
    // Cleared before the lookup, so names is empty after a failure. The names come in the maps'
    // case-insensitive order, not in the order of creation.
    names.clear();
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    const Node* node = FindNode(impl_->root, path);
    if (!node)
        return false;
    for (const auto& entry : node->children)
        names.push_back(entry.first);
    return true;
}

bool RegistryStore::EnumValues(std::string_view path, std::vector<std::string>& names)
{
    names.clear();
    std::lock_guard lock(impl_->mutex);
    impl_->Refresh();
    const Node* node = FindNode(impl_->root, path);
    if (!node)
        return false;
    for (const auto& entry : node->values)
        names.push_back(entry.first);
    return true;
}

std::string RegistryStore::DefaultUserFilePath()
{
    std::string config;
    // A relative path in the variable is passed over and the home folder is used instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (std::string home = HomeFolder(); !home.empty())
        config = home + "/.config";
    // Without a folder the answer is empty, and a store made with it keeps its contents in memory
    // alone.
    if (config.empty())
        return {};
    return config + "/Varnex/registry.reg";
}

namespace {

struct Stores {
    std::mutex mutex;
    std::shared_ptr<RegistryStore> user;
    std::shared_ptr<RegistryStore> machine;
};

Stores& TheStores()
{
    // Created on first use and not deleted, so the stores can still be reached while static
    // objects are destroyed at the end of the program.
    static Stores* stores = new Stores;
    return *stores;
}

} // namespace

// Makes a hive's store on first use and hands the same one to later callers, so they share one
// tree and one mutex. Any hive other than CurrentUser gets the machine store.
std::shared_ptr<RegistryStore> RegistryStore::ForHive(RegistryHive hive)
{
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    if (hive == RegistryHive::CurrentUser) {
        if (!stores.user)
            stores.user = std::make_shared<RegistryStore>(DefaultUserFilePath(), "HKEY_CURRENT_USER", false);
        return stores.user;
    }
    if (!stores.machine) {
        // Read once, when the store is made; a later change of the variable takes effect after
        // ResetRegistryStores. Without it the path is empty, and the read-only store has nothing
        // but its root key.
        const char* file = std::getenv("VARNEX_MACHINE_REGISTRY");
        stores.machine = std::make_shared<RegistryStore>(file ? file : "", "HKEY_LOCAL_MACHINE", true);
    }
    return stores.machine;
}

// Drops the shared stores, and the next ForHive makes new ones. Keys that are still open hold
// their own reference and go on working with the old store.
void ResetRegistryStores()
{
    Stores& stores = TheStores();
    std::lock_guard lock(stores.mutex);
    stores.user.reset();
    stores.machine.reset();
}

// ---- RegistryKey -----------------------------------------------------------------------

RegistryKey RegistryKey::Open(RegistryHive hive, std::string_view path, bool write)
{
    return Open(RegistryStore::ForHive(hive), path, write);
}

RegistryKey RegistryKey::Open(std::shared_ptr<RegistryStore> store, std::string_view path, bool write)
{
    // Failure gives a default-made key; the methods below test store_ before they use it. The key
    // remembers its path and not a node, so each later call looks it up again and fails if the key
    // has been deleted since.
    if (!store || (write && store->IsReadOnly()) || !store->KeyExists(path))
        return {};
    return RegistryKey(std::move(store), std::string(path), write);
}

RegistryKey RegistryKey::Create(RegistryHive hive, std::string_view path)
{
    return Create(RegistryStore::ForHive(hive), path);
}

RegistryKey RegistryKey::Create(std::shared_ptr<RegistryStore> store, std::string_view path)
{
    if (!store || store->IsReadOnly() || !store->CreateKey(path))
        return {};
    return RegistryKey(std::move(store), std::string(path), true);
}

// Joins a path to this key's own: "A" and "B\C" give "A\B\C". At the root no backslash is put in
// front, because SplitPath would read a leading one as a first key with an empty name.
std::string RegistryKey::SubPath(std::string_view sub) const
{
    if (sub.empty())
        return path_;
    if (path_.empty())
        return std::string(sub);
    return path_ + "\\" + std::string(sub);
}

RegistryKey RegistryKey::OpenSubKey(std::string_view path, bool write) const
{
    if (!store_)
        return {};
    // Whether writing is possible is decided by the store; this key's own write_ is not consulted
    // here.
    return Open(store_, SubPath(path), write);
}

RegistryKey RegistryKey::CreateSubKey(std::string_view path) const
{
    if (!store_ || !write_)
        return {};
    return Create(store_, SubPath(path));
}

bool RegistryKey::QueryValue(std::string_view name, RegistryValue& value) const
{
    return store_ && store_->GetValue(path_, name, value);
}

bool RegistryKey::QueryString(std::string_view name, std::string& text) const
{
    RegistryValue value;
    // Accepts both text types and answers the stored text, so variable references in a
    // REG_EXPAND_SZ value are not expanded. A value of another type is a failure and leaves text
    // alone.
    if (!QueryValue(name, value) || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return false;
    text = std::move(value.text);
    return true;
}

bool RegistryKey::QueryDword(std::string_view name, DWORD& number) const
{
    RegistryValue value;
    if (!QueryValue(name, value) || value.type != REG_DWORD)
        return false;
    number = value.number;
    return true;
}

bool RegistryKey::QueryBinary(std::string_view name, std::vector<std::uint8_t>& data) const
{
    RegistryValue value;
    // Other types that are kept as raw bytes do not match here; QueryValue gives access to those.
    if (!QueryValue(name, value) || value.type != REG_BINARY)
        return false;
    data = std::move(value.data);
    return true;
}

bool RegistryKey::SetValue(std::string_view name, const RegistryValue& value) const
{
    return store_ && write_ && store_->SetValue(path_, name, value);
}

bool RegistryKey::SetString(std::string_view name, std::string_view text, DWORD type) const
{
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    return SetValue(name, RegistryValue::String(text, type));
}

bool RegistryKey::SetDword(std::string_view name, DWORD number) const
{
    return SetValue(name, RegistryValue::Dword(number));
}

bool RegistryKey::SetBinary(std::string_view name, const std::vector<std::uint8_t>& data) const
{
    return SetValue(name, RegistryValue::Binary(data));
}

bool RegistryKey::DeleteValue(std::string_view name) const
{
    return store_ && write_ && store_->DeleteValue(path_, name);
}

bool RegistryKey::DeleteSubKey(std::string_view path) const
{
    // An empty path is refused because SubPath would turn it into this key itself, and DeleteKey
    // would remove it with all it contains.
    return store_ && write_ && !path.empty() && store_->DeleteKey(SubPath(path));
}

// An empty list can mean a key without children, a deleted key or a key that was not opened; the
// store's answer is not passed on.
std::vector<std::string> RegistryKey::EnumSubKeys() const
{
    std::vector<std::string> names;
    if (store_)
        store_->EnumSubKeys(path_, names);
    return names;
}

std::vector<std::string> RegistryKey::EnumValues() const
{
    std::vector<std::string> names;
    if (store_)
        store_->EnumValues(path_, names);
    return names;
}
