/*
 * Turns an HTML page held in memory into wide text, with style runs, links, anchors and ranges
 * that must not wrap recorded beside it as offsets into that text. ReadPage makes a Reader for one
 * page; its Read first repairs the UTF-8, then walks forward from '<' to '<', handing text to
 * AddText and markup to ReadMarkup. A stack of open elements carries the inherited style, and text
 * is appended in the style of its top. Style sheets are folded into effects as they are met, so a
 * rule reaches only elements that start after it. Work is counted in steps along the way.
 */
#include "core/htmlreader/HtmlReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

namespace htmlreader {

namespace {

// ASCII letters only and independent of the locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The result is a view into the same text, so it lives no longer than its argument's characters;
// text of blanks alone gives an empty view.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':';
}

// What may follow a byte that leads a well-formed UTF-8 sequence: how many bytes, and the range
// of the first of them (the others are 80-BF). These ranges leave out overlong forms,
// surrogates and values past U+10FFFF. No bytes for a byte that leads nothing.
struct Lead {
    int more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// Bytes 80-C1 and F5-FF lead nothing: 80-BF only continue a sequence, C0 and C1 could only start
// overlong forms, and F5 and up would pass U+10FFFF. ED has to be tested before the general E1-EF
// range, or the surrogates would be let through.
Lead LeadOf(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return {1};
    if (b == 0xE0)
        return {2, 0xA0, 0xBF};
    if (b == 0xED)
        return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {2};
    if (b == 0xF0)
        return {3, 0x90, 0xBF};
    if (b == 0xF4)
        return {3, 0x80, 0x8F};
    if (b >= 0xF1 && b <= 0xF3)
        return {3};
    return {0};
}

// The character at text[at] as a browser reads a page marked UTF-8: a well-formed sequence
// gives its code point; otherwise the longest start of one found there (or the lone byte) gives
// one U+FFFD. length is the number of bytes taken.
char32_t CharacterAt(std::string_view text, std::size_t at, std::size_t& length)
{
    // The caller must pass a position inside the text; this byte is read without a check.
    const auto first = static_cast<unsigned char>(text[at]);
    length = 1;
    if (first < 0x80)
        return first;
    const Lead lead = LeadOf(first);
    if (lead.more == 0)
        return 0xFFFD;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For E2 82 AC it leaves 2, and the loop then makes 0x82 and finally 0x20AC.
    char32_t code = first & (0x3F >> lead.more);
    for (int k = 1; k <= lead.more; ++k) {
        if (at + static_cast<std::size_t>(k) >= text.size())
            return 0xFFFD;
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        // Only the first following byte has the narrowed range of its lead; the later ones may be
        // anything from 80 to BF.
        if (next < (k == 1 ? lead.low : 0x80) || next > (k == 1 ? lead.high : 0xBF))
            return 0xFFFD;
        code = code << 6 | (next & 0x3F);
        // The length grows only after a byte has been accepted, so the byte that breaks a sequence
        // is read again as a character of its own: E2 82 41 takes two bytes for one U+FFFD, and
        // then comes 'A'.
        length = static_cast<std::size_t>(k) + 1;
    }
    return code;
}

// The page with every stretch that is not UTF-8 replaced by U+FFFD as above, so that all the
// reader looks at afterwards (text, attributes, the style sheet) is what a browser sees. False,
// and out untouched, when the page is well formed already.
bool ReplaceInvalidUtf8(std::string_view html, std::string& out)
{
    std::size_t i = 0;
    // Everything before this offset is already in out or has been replaced there; well-formed
    // stretches are copied in one piece when the next bad one turns up.
    std::size_t copied = 0;
    bool replaced = false;
    while (i < html.size()) {
        if (static_cast<unsigned char>(html[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // A page may hold a properly written U+FFFD, which decodes to the same value as an error.
        // The bytes are compared because the length alone does not tell them apart: a four-byte
        // sequence that breaks off after its third byte also has length 3.
        if (CharacterAt(html, i, length) == 0xFFFD && !(length == 3 && html.compare(i, 3, "\xEF\xBF\xBD") == 0)) {
            // Room for moderate damage only; a lone bad byte grows to three bytes, so the string
            // may still have to grow further.
            if (!replaced)
                out.reserve(html.size() + html.size() / 2);
            replaced = true;
            out.append(html.substr(copied, i - copied));
            out += "\xEF\xBF\xBD";
            copied = i + length;
        }
        i += length;
    }
    if (replaced)
        out.append(html.substr(copied));
    return replaced;
}

// Well-formed UTF-8 (as the reader holds its page) into one wide character per code point.
std::wstring WideOf(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size(); i += length)
        out += static_cast<wchar_t>(CharacterAt(utf8, i, length));
    return out;
}

// Character references decoded into UTF-8; an unknown or unfinished one stays as written.
std::string DecodeReferences(std::string_view text, std::uint64_t& steps)
{
    // One pass whose output is not looked at again, so "&amp;lt;" becomes the text "&lt;" and not
    // "<".
    std::string out;
    out.reserve(text.size());
    steps += text.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        i = amp;
        // A reference is short: the search for its end stops soon after the '&'.
        steps += 14;
        // The window ends 14 characters after the '&', so a page full of bare '&' does not cost a
        // search to its end for each one. With the next test, at most 11 characters may stand
        // between '&' and ';'.
        const std::size_t semi = text.substr(0, std::min(text.size(), amp + 14)).find(';', amp + 1);
        if (semi == std::string_view::npos || semi - amp > 12) {
            // Only the '&' itself is taken as text and reading goes on right after it, so a
            // reference that follows at once is still found: "&&lt;" gives "&<".
            out += '&';
            ++i;
            continue;
        }
        const std::string_view name = text.substr(amp + 1, semi - amp - 1);
        std::uint32_t code = 0;
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long value = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // strtoul accepts a sign or leading blanks by itself, so these are refused separately;
            // the end pointer shows whether every digit was used. A number too large for the type
            // comes back as its maximum and so ends up as U+FFFD.
            if (!digits.empty() && end && *end == 0 && digits.find_first_of("+- ") == std::string::npos)
                code = value > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(value);
        } else {
            static constexpr std::pair<std::string_view, std::uint32_t> names[] = {
                {"lt", '<'},       {"gt", '>'},       {"amp", '&'},    {"quot", '"'},     {"apos", '\''},
                {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},   {"trade", 0x2122}, {"hellip", 0x2026},
                {"mdash", 0x2014}, {"ndash", 0x2013}, {"laquo", 0xAB}, {"raquo", 0xBB},   {"deg", 0xB0},
            };
            for (const auto& [known, value] : names)
                if (name == known)
                    code = value;
        }
        // Zero stands for "not decoded", which covers unknown names and bad digits, and also
        // "&#0;", which therefore stays as written.
        if (code == 0) {
            out += '&';
            ++i;
            continue;
        }
        AppendUtf8(out, code);
        i = semi + 1;
    }
    return out;
}

struct Attribute {
    std::string name;
    std::string value;
};

// Names of tags and attributes are held in lower case and values with their references decoded, so
// lookups must use lower-case names and values must not be decoded again.
struct Tag {
    std::string name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<Attribute> attributes;

    const std::string* Find(std::string_view attribute) const
    {
        // When an attribute is repeated the first one counts, as HTML has it; null means it is
        // absent, while an attribute without a value gives an empty string.
        for (const Attribute& a : attributes)
            if (a.name == attribute)
                return &a.value;
        return nullptr;
    }
};

// Reads the tag that starts at html[at] == '<'; false when no tag starts there (the '<' is
// text). next is where reading goes on.
bool ReadTag(std::string_view html, std::size_t at, Tag& tag, std::size_t& next, std::uint64_t& steps)
{
    // On false, next is left as the caller set it, and tag may already have been cleared or marked
    // as closing.
    std::size_t i = at + 1;
    tag = Tag{};
    if (i < html.size() && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    // A letter must follow directly, so "a < b" and "<3" stay text.
    if (i >= html.size() || !((html[i] >= 'a' && html[i] <= 'z') || (html[i] >= 'A' && html[i] <= 'Z')))
        return false;
    while (i < html.size() && IsNameChar(html[i]))
        ++i;
    tag.name = LowerText(html.substr(nameStart, i - nameStart));
    for (;;) {
        while (i < html.size() && IsSpace(html[i]))
            ++i;
        // A tag cut off by the end of the page still counts as read, with the attributes found so
        // far, and uses up the rest of the page.
        if (i >= html.size()) {
            next = html.size();
            return true;
        }
        if (html[i] == '>') {
            next = i + 1;
            return true;
        }
        if (html[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        const std::size_t attrStart = i;
        // A '/' ends an attribute's name but not an unquoted value, so the value in <a href=a/b>
        // is "a/b".
        while (i < html.size() && !IsSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
            ++i;
        // Only a stray '=' gets here, since blanks, '>' and '/' were dealt with above; without
        // this step the loop would stay on it for ever.
        if (i == attrStart) {
            ++i;
            continue;
        }
        Attribute attribute;
        attribute.name = LowerText(html.substr(attrStart, i - attrStart));
        while (i < html.size() && IsSpace(html[i]))
            ++i;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && IsSpace(html[i]))
                ++i;
            if (i < html.size() && (html[i] == '\'' || html[i] == '"')) {
                const char quote = html[i];
                // A quoted value may hold '>' and line breaks; one whose closing quote is missing
                // runs to the end of the page.
                const std::size_t end = html.find(quote, i + 1);
                const std::size_t stop = end == std::string_view::npos ? html.size() : end;
                attribute.value = DecodeReferences(html.substr(i + 1, stop - i - 1), steps);
                i = stop == html.size() ? stop : stop + 1;
            } else {
                const std::size_t valueStart = i;
                while (i < html.size() && !IsSpace(html[i]) && html[i] != '>')
                    ++i;
                attribute.value = DecodeReferences(html.substr(valueStart, i - valueStart), steps);
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
}

struct Declaration {
    std::string property;
    std::string value;
};

// Splits at each ';' and then at the first ':' of a piece; a piece without a colon is dropped.
// Both halves are trimmed and put in lower case, so " Color : RED " gives "color" and "red".
std::vector<Declaration> ReadDeclarations(std::string_view text)
{
    std::vector<Declaration> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(';', i);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(i, end - i);
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            std::string value = LowerText(Trim(item.substr(colon + 1)));
            // "!important" is cut off so that the value can be recognised, but it gives the
            // declaration no extra weight: order alone decides.
            if (const std::size_t important = value.find("!important"); important != std::string::npos)
                value = std::string(Trim(std::string_view(value).substr(0, important)));
            out.push_back({LowerText(Trim(item.substr(0, colon))), std::move(value)});
        }
        i = end + 1;
    }
    return out;
}

// One property's last word in a run of declarations: the place of its declaration in the page's
// sheets (0 when none said it) and its value.
struct Said {
    std::uint64_t at = 0;
    std::uint32_t value = 0;
};

void KeepLater(Said& kept, const Said& other)
{
    // Strictly later, so a property that neither side mentions (both places 0) stays unsaid, and
    // merging the same block twice changes nothing.
    if (other.at > kept.at)
        kept = other;
}

// What a run of declarations does to an element, however many there are: for each property the
// last one that takes effect. Applying it gives what applying the declarations one after
// another gives. The places keep the sheets' order, so the rules that one element and one of
// its classes meet in (".c" and "tag.c") merge property by property in the order written.
struct Effect {
    // A rule or style attribute met the element (even an empty one: it sets the text colour of
    // <body>).
    bool met = false;
    Said colour;
    // "transparent" or a colour (an element's background); a colour only (the page's, from
    // <body>).
    Said background;
    Said pageBackground;
    Said bold;
    Said italic;
    Said underline;
    Said monospace;
    // "white-space" keeping blanks: the element becomes preformatted, and <pre> fixed pitch.
    Said preformatted;
    // "white-space" deciding wrapping (one of the above, or "nowrap").
    Said wraps;
    // "word-wrap: break-word" and kin: a preformatted element wraps.
    Said breakWord;

    void Merge(const Effect& other)
    {
        met = met || other.met;
        // Each property is merged on its own, so the result does not depend on which effect is
        // merged into which. A new Said member has to be listed here, or it would be lost whenever
        // two rules meet.
        for (Said Effect::*said :
             {&Effect::colour, &Effect::background, &Effect::pageBackground, &Effect::bold, &Effect::italic,
              &Effect::underline, &Effect::monospace, &Effect::preformatted, &Effect::wraps, &Effect::breakWord})
            KeepLater(this->*said, other.*said);
    }
};

// Adds declarations to an effect; place counts on the declarations of the page's sheets.
void AddDeclarations(Effect& effect, const std::vector<Declaration>& declarations, std::uint64_t& place)
{
    effect.met = true;
    for (const Declaration& d : declarations) {
        // Each declaration uses up a place, even one that is not understood, and the first gets 1,
        // so that 0 stays free to mean that nothing was said.
        const std::uint64_t at = ++place;
        const auto say = [at](Said& said, std::uint32_t value) { said = {at, value}; };
        if (d.property == "color") {
            if (const std::uint32_t c = ParseColour(d.value); c != NoColour)
                say(effect.colour, c);
        } else if (d.property == "background-color" || d.property == "background") {
            const std::uint32_t c = ParseColour(d.value);
            // The two backgrounds part here: "transparent" parses as no colour, which clears an
            // element's background but must not count as a colour for the page.
            if (c != NoColour)
                say(effect.pageBackground, c);
            if (c != NoColour || d.value == "transparent")
                say(effect.background, c);
        } else if (d.property == "font-weight") {
            // atoi gives 0 for words such as "normal", so these turn bold off, as does 500, while
            // 600 and 700 turn it on.
            say(effect.bold, d.value == "bold" || d.value == "bolder" || std::atoi(d.value.c_str()) >= 600);
        } else if (d.property == "font-style") {
            say(effect.italic, d.value == "italic" || d.value == "oblique");
        } else if (d.property == "text-decoration" || d.property == "text-decoration-line") {
            // A value without "underline" is recorded as 0 and not ignored, so "text-decoration:
            // none" takes away the underline a link gets from its tag.
            say(effect.underline, d.value.find("underline") != std::string::npos);
        } else if (d.property == "font-family") {
            say(effect.monospace,
                d.value.find("mono") != std::string::npos || d.value.find("courier") != std::string::npos);
        } else if (d.property == "word-wrap" || d.property == "overflow-wrap") {
            if (d.value == "break-word" || d.value == "anywhere")
                say(effect.breakWord, 1);
        } else if (d.property == "white-space") {
            // One declaration says two things at the same place: that blanks are kept, and whether
            // lines wrap, which only plain "pre" denies. Apply relies on every preformatted entry
            // coming with a wrapping entry.
            if (d.value == "pre" || d.value == "pre-wrap" || d.value == "pre-line" || d.value == "break-spaces") {
                say(effect.preformatted, 1);
                say(effect.wraps, d.value != "pre");
            } else if (d.value == "nowrap") {
                say(effect.wraps, 0);
            }
        }
    }
}

std::string RemoveComments(std::string_view css)
{
    std::string out;
    std::size_t i = 0;
    while (i < css.size()) {
        const std::size_t open = css.find("/*", i);
        if (open == std::string_view::npos) {
            out.append(css.substr(i));
            break;
        }
        out.append(css.substr(i, open - i));
        const std::size_t close = css.find("*/", open + 2);
        i = close == std::string_view::npos ? css.size() : close + 2;
    }
    return out;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    // An exact comparison, so names have to be in lower case already, as ReadTag leaves them.
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that start and end on a line of their own: StartElement and EndElement call BreakLine
// for them.
bool IsBlock(std::string_view name)
{
    return OneOf(name, {"p",      "div",       "pre",     "h1",     "h2",    "h3",      "h4",         "h5",
                        "h6",     "ul",        "ol",      "li",     "table", "tr",      "blockquote", "dl",
                        "dt",     "dd",        "hr",      "center", "form",  "address", "section",    "article",
                        "header", "footer",    "nav",     "main",   "aside", "figure",  "fieldset",   "listing",
                        "xmp",    "plaintext", "caption", "tbody",  "thead", "tfoot"});
}

// What an open element hands down to its content. style is an index into the page's styles, not a
// style itself; wraps matters at the step into preformatted text and as the starting value for
// elements inside it.
struct Element {
    std::string name;
    int style = 0;
    bool pre = false;
    bool wraps = true;
    bool hidden = false;
};

// Finds std::string keys by a string_view without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A lookup by string_view needs both the transparent hash and the transparent comparison; with
// either one missing, find would require a std::string.
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Reads one page and is then used up. It holds views, into the caller's text or into its own
// replaced_, so that text must outlive the reader, and the reader must stay where it is while it
// reads.
class Reader {
public:
    explicit Reader(std::string_view html) : html_(html) {}

    Page Read()
    {
        Look(html_.size());
        if (ReplaceInvalidUtf8(html_, replaced_)) {
            // From here on the view points into the reader's own copy; replaced_ must not be
            // changed again.
            html_ = replaced_;
            Look(html_.size());
        }
        // A nameless element at the bottom stands for the page itself, with style 0. EndElement
        // never removes it, so stack_.back() is valid throughout the reading.
        stack_.push_back(Element{"", 0, false, true, false});
        std::size_t i = 0;
        // A byte order mark is not text and would otherwise appear as the page's first character.
        if (html_.substr(0, 3) == "\xEF\xBB\xBF")
            i = 3;
        while (i < html_.size()) {
            const std::size_t lt = html_.find('<', i);
            const std::size_t textEnd = lt == std::string_view::npos ? html_.size() : lt;
            Look(textEnd - i + 1);
            if (textEnd > i)
                AddText(html_.substr(i, textEnd - i));
            if (lt == std::string_view::npos)
                break;
            i = ReadMarkup(lt);
        }
        // The page's last line ends without an empty line after it.
        std::size_t end = page_.text.size();
        while (end > 0 && page_.text[end - 1] == L'\n')
            --end;
        // Text is cut before a still open range is closed, so that a <pre> without an end tag gets
        // a range that ends at the shortened text, or none if nothing of it is left.
        Truncate(end);
        CloseNoWrap();
        // The page is moved out, so Read works once for each reader.
        return std::move(page_);
    }

    std::uint64_t Steps() const { return steps_; }

private:
    // Steps measure work, roughly in characters and entries looked at; they have no influence on
    // the page that is produced.
    void Look(std::size_t count) { steps_ += count; }

    std::size_t ReadMarkup(std::size_t lt)
    {
        // Comments come before the general "<!" case because they may hold '>'; the shorter rule
        // would end them too early and show their rest as text.
        if (html_.substr(lt, 4) == "<!--") {
            const std::size_t close = html_.find("-->", lt + 4);
            const std::size_t next = close == std::string_view::npos ? html_.size() : close + 3;
            Look(next - lt);
            return next;
        }
        if (lt + 1 < html_.size() && (html_[lt + 1] == '!' || html_[lt + 1] == '?')) {
            const std::size_t close = html_.find('>', lt);
            const std::size_t next = close == std::string_view::npos ? html_.size() : close + 1;
            Look(next - lt);
            return next;
        }
        Tag tag;
        // Set beforehand because ReadTag leaves it alone when no tag starts here; the step count
        // then covers just the '<'.
        std::size_t next = lt + 1;
        const bool read = ReadTag(html_, lt, tag, next, steps_);
        Look(next - lt);
        if (!read) {
            AddText(html_.substr(lt, 1));
            return lt + 1;
        }
        if (tag.closing) {
            EndElement(tag.name);
            return next;
        }
        StartElement(tag);
        // StartElement has put the element on the stack by now, which the use of stack_.back() and
        // the EndElement call below depend on. A self-closing one was not pushed and has no
        // content to read.
        if (IsRawTextElement(tag.name) && !tag.selfClosing) {
            // Raw text runs to its end tag, whatever it holds.
            const std::string close = "</" + tag.name;
            std::size_t end = next;
            for (;;) {
                end = html_.find("</", end);
                if (end == std::string_view::npos)
                    break;
                Look(close.size());
                // The end tag is compared in lower case, so <STYLE> ... </Style> is matched. Any
                // other "</" belongs to the content and is stepped over.
                if (LowerText(html_.substr(end, close.size())) == close)
                    break;
                end += 2;
            }
            const std::size_t stop = end == std::string_view::npos ? html_.size() : end;
            Look(stop - next);
            const std::string_view content = html_.substr(next, stop - next);
            // A style sheet is read although its element is hidden; content of the other raw
            // elements shows only where it is visible, as for <textarea> and <xmp>.
            if (tag.name == "style")
                ReadStyleSheet(content);
            else if (!stack_.back().hidden)
                AddText(content);
            EndElement(tag.name);
            if (stop == html_.size())
                return stop;
            // stop is at the "</" of the end tag, which EndElement has already acted on, so
            // reading continues behind its '>'.
            const std::size_t gt = html_.find('>', stop);
            const std::size_t after = gt == std::string_view::npos ? html_.size() : gt + 1;
            Look(after - stop);
            return after;
        }
        return next;
    }

    void StartElement(const Tag& tag)
    {
        // The style is built in layers, each overriding the one before: the parent's, the tag's
        // own meaning, its attributes, the sheets' element rules, class rules, then the style
        // attribute. Line breaks, cell gaps and bullets come first and carry the parent's style.
        // The reference to the parent is valid only until the push at the end, which may move the
        // stack's elements.
        const std::string& name = tag.name;
        const Element& parent = stack_.back();
        // A line break has no content, so it leaves nothing on the stack; unlike BreakLine it adds
        // its newline even at the start of a line, so two in a row give an empty line.
        if (name == "br") {
            if (!parent.hidden)
                Append(L"\n", parent.style);
            return;
        }
        if (IsBlock(name) && !parent.hidden)
            BreakLine();
        // Cells of a row share a line and are parted by one blank; the first cell finds itself at
        // a line start and gets none.
        if ((name == "td" || name == "th") && !parent.hidden && !AtLineStart())
            Append(L" ", parent.style);
        if (name == "li" && !parent.hidden)
            Append(L"\x2022 ", parent.style);

        Element element;
        element.name = name;
        element.hidden = parent.hidden || IsHiddenElement(name);
        element.pre = parent.pre || OneOf(name, {"pre", "listing", "xmp", "plaintext", "textarea"});
        // Inside preformatted text the parent's wrapping is kept, so a <span> in a wrapping <pre>
        // wraps too; outside it, only an element that itself starts preformatted text does not
        // wrap.
        element.wraps = parent.pre ? parent.wraps : !element.pre;
        // A copy, not a reference: Intern may add to the list of styles and move it.
        TextStyle style = page_.styles[static_cast<std::size_t>(parent.style)];
        if (OneOf(name, {"b", "strong", "h1", "h2", "h3", "h4", "h5", "h6", "th", "dt"}))
            style.bold = true;
        if (OneOf(name, {"i", "em", "cite", "var", "dfn", "address"}))
            style.italic = true;
        if (OneOf(name, {"u", "ins"}))
            style.underline = true;
        if (OneOf(name, {"pre", "code", "tt", "kbd", "samp", "listing", "xmp", "plaintext", "textarea"}))
            style.monospace = true;
        const std::string* href = name == "a" ? Find(tag, "href") : nullptr;
        if (href) {
            // The link's number is its position in the page's list. It is part of the style, so
            // nested elements inherit it and two links to the same target still have different
            // styles.
            style.link = static_cast<int>(page_.links.size());
            page_.links.push_back(*href);
            style.underline = true;
            style.colour = linkColour_;
        }
        for (const char* anchor : {"name", "id"}) {
            // "id" makes an anchor on any element, "name" only on <a>, because elsewhere (a form's
            // field, say) it means something else.
            const std::string* value = anchor[0] == 'n' && name != "a" ? nullptr : Find(tag, anchor);
            if (value && !value->empty()) {
                Look(value->size() + 1);
                // Block elements have broken the line by now, so the anchor points at the start of
                // the element's own line and not at the end of the line before.
                page_.anchors.emplace(*value, page_.text.size());
            }
        }
        // These colours belong to the page as a whole. A link takes linkColour_ when it starts, so
        // a changed link colour affects only the links after <body>.
        if (name == "body") {
            ApplyBodyColour(Find(tag, "bgcolor"), page_.background);
            ApplyBodyColour(Find(tag, "text"), page_.textColour);
            ApplyBodyColour(Find(tag, "link"), linkColour_);
            page_.linkColour = linkColour_;
        }
        if (name == "font") {
            if (const std::string* colour = Find(tag, "color"); colour && ParseColour(*colour) != NoColour)
                style.colour = ParseColour(*colour);
        }
        // The sheet's element rules, then for each class the element names (in its order, a
        // class named twice twice) the rules of that class, then the element's own style.
        if (const Effect* rules = RulesFor(elementRules_, name))
            Apply(*rules, name, style, element);
        if (const std::string* classes = Find(tag, "class")) {
            const TextMap<Effect>* ofElement = nullptr;
            if (!elementClassRules_.empty()) {
                Look(name.size() + 1);
                if (const auto found = elementClassRules_.find(name); found != elementClassRules_.end())
                    ofElement = &found->second;
            }
            std::string_view list = *classes;
            Look(list.size());
            while (!list.empty()) {
                std::size_t space = 0;
                while (space < list.size() && !IsSpace(list[space]))
                    ++space;
                const std::string_view cls = list.substr(0, space);
                // The separating blank is removed along with the name; the minimum covers the last
                // name, which has none after it.
                list.remove_prefix(std::min(list.size(), space + 1));
                if (cls.empty())
                    continue;
                const Effect* ofClass = RulesFor(classRules_, cls);
                const Effect* ofBoth = ofElement ? RulesFor(*ofElement, cls) : nullptr;
                // Both kinds of rule are merged before they are applied, so the later declaration
                // wins whichever kind it is in: with "p.c {color: red}" at place 1 and ".c {color:
                // blue}" at place 2, a <p class=c> is blue. The merge works on a copy, because the
                // stored rules serve other elements too.
                if (ofClass && ofBoth) {
                    Effect both = *ofClass;
                    both.Merge(*ofBoth);
                    Apply(both, name, style, element);
                } else if (ofClass || ofBoth) {
                    Apply(ofClass ? *ofClass : *ofBoth, name, style, element);
                }
            }
        }
        if (const std::string* inline_ = Find(tag, "style")) {
            Effect own;
            // A style attribute can count its places from 0 again, since places are compared only
            // within one effect and this one is applied by itself, after the sheets.
            std::uint64_t place = 0;
            Look(inline_->size());
            AddDeclarations(own, ReadDeclarations(*inline_), place);
            Apply(own, name, style, element);
        }
        element.style = Intern(style);
        // Only the step from normal into preformatted text matters here, whether it comes from the
        // tag or from "white-space"; elements nested inside share the range already open. The line
        // break directly after such a start tag is not shown.
        if (element.pre && !parent.pre) {
            skipNewline_ = true;
            if (!element.wraps)
                OpenNoWrap();
        }
        // These elements get no end tag that would take them off the stack, so they are never
        // pushed; otherwise all that follows would count as their content.
        if (IsVoidElement(name) || tag.selfClosing) {
            if (name == "hr" && !parent.hidden)
                BreakLine();
            // The alternative text was decoded when the attribute was read, so it goes straight to
            // AddDecoded; AddText would decode it a second time.
            if (name == "img" && !parent.hidden)
                if (const std::string* alt = Find(tag, "alt"))
                    AddDecoded(*alt, element.style, false);
            return;
        }
        Look(1);
        // The count has to come before the push, which moves the name out of the element.
        ++open_[element.name];
        stack_.push_back(std::move(element));
    }

    // An end tag closes the nearest open element of its name and all opened after it; one that
    // closes nothing is found so by its name's count, without a walk down the open elements.
    void EndElement(const std::string& name)
    {
        Look(1);
        const auto open = open_.find(name);
        if (open == open_.end() || open->second == 0)
            return;
        // The walk stops above index 0, the page itself. Every element it passes is closed as
        // well: in <b><i></b> both go.
        for (std::size_t i = stack_.size(); i-- > 1;) {
            Look(1);
            if (stack_[i].name != name)
                continue;
            // Both facts are taken now because the element is gone after the resize.
            const bool wasPre = stack_[i].pre;
            const bool block = IsBlock(name) && !stack_[i].hidden;
            for (std::size_t k = i; k < stack_.size(); ++k) {
                Look(1);
                --open_[stack_[k].name];
            }
            stack_.resize(i);
            if (wasPre && !stack_.back().pre)
                CloseNoWrap();
            // After the resize the top of the stack is the parent, so the line break gets the
            // parent's style.
            if (block)
                BreakLine();
            return;
        }
    }

    const std::string* Find(const Tag& tag, std::string_view attribute)
    {
        Look(tag.attributes.size() + 1);
        return tag.Find(attribute);
    }

    const Effect* RulesFor(const TextMap<Effect>& rules, std::string_view key)
    {
        Look(key.size() + 1);
        const auto found = rules.find(key);
        return found == rules.end() ? nullptr : &found->second;
    }

    // The rules of a style sheet, kept by what they select: an element name ("p"), a class
    // (".c") or both ("p.c"). Each rule's declarations are read once, whatever the number of its
    // selectors, and rules of one selector fold into one effect in sheet order.
    void ReadStyleSheet(std::string_view text)
    {
        // Splits the sheet into selector lists and blocks, and merges each block into the map for
        // its kind of selector. A block without its '}' runs to the end of the sheet.
        Look(text.size());
        const std::string css = RemoveComments(text);
        Look(css.size());
        std::size_t i = 0;
        while (i < css.size()) {
            const std::size_t open = css.find('{', i);
            if (open == std::string::npos)
                break;
            const std::size_t close = css.find('}', open + 1);
            const std::size_t stop = close == std::string::npos ? css.size() : close;
            Look(stop - i + 1);
            Effect block;
            // The counter is a member and runs on from sheet to sheet, so a rule in a later
            // <style> outranks an earlier one with the same selector.
            AddDeclarations(block, ReadDeclarations(std::string_view(css).substr(open + 1, stop - open - 1)),
                            declarations_);
            std::string_view selectors = std::string_view(css).substr(i, open - i);
            while (!selectors.empty()) {
                std::size_t comma = selectors.find(',');
                if (comma == std::string_view::npos)
                    comma = selectors.size();
                const std::string_view selector = Trim(selectors.substr(0, comma));
                selectors.remove_prefix(std::min(selectors.size(), comma + 1));
                Look(comma + 1);
                // Simple selectors only: "tag", ".class" or "tag.class".
                if (selector.empty() || selector.find_first_of(" >+~:[#*") != std::string_view::npos)
                    continue;
                const std::size_t dot = selector.find('.');
                // Element names are put in lower case to match what ReadTag delivers; class names
                // stay as written and are compared with their case.
                const std::string element = LowerText(selector.substr(0, dot));
                const std::string_view cls =
                    dot == std::string_view::npos ? std::string_view() : selector.substr(dot + 1);
                if (cls.empty())
                    elementRules_[element].Merge(block);
                else if (element.empty())
                    classRules_[std::string(cls)].Merge(block);
                else
                    elementClassRules_[element][std::string(cls)].Merge(block);
            }
            i = stop + 1;
        }
    }

    // Writes only the properties the effect mentions, those with a place other than 0, over what
    // style and element already hold. Calling it repeatedly therefore lets the later call win,
    // which StartElement uses for its layers.
    void Apply(const Effect& effect, const std::string& name, TextStyle& style, Element& element)
    {
        Look(1);
        if (!effect.met)
            return;
        if (effect.colour.at)
            style.colour = effect.colour.value;
        // The background of <body> colours the page and is not put in the style; for other
        // elements the value may be "no colour", which removes an inherited background.
        if (name == "body") {
            if (effect.pageBackground.at)
                page_.background = effect.pageBackground.value;
        } else if (effect.background.at) {
            style.background = effect.background.value;
        }
        if (effect.bold.at)
            style.bold = effect.bold.value != 0;
        if (effect.italic.at)
            style.italic = effect.italic.value != 0;
        if (effect.underline.at)
            style.underline = effect.underline.value != 0;
        // "white-space: pre" and kin give <pre> its fixed pitch back after a "font-family".
        if (name == "pre" && effect.preformatted.at > effect.monospace.at)
            style.monospace = true;
        else if (effect.monospace.at)
            style.monospace = effect.monospace.value != 0;
        // "word-wrap" wraps a block that is preformatted when it is said: before it, or by a
        // "white-space" said earlier (every such one also decides wrapping, so it comes before
        // the last word on wrapping).
        const bool wasPre = element.pre;
        if (effect.preformatted.at)
            element.pre = true;
        // For a <div> with "white-space: pre; word-wrap: break-word" the places are 1 and 2, so
        // the later word-wrap makes it wrap. Written the other way round, "pre" has the last word
        // and it does not.
        if (effect.breakWord.at > effect.wraps.at && (wasPre || effect.preformatted.at))
            element.wraps = true;
        else if (effect.wraps.at)
            element.wraps = effect.wraps.value != 0;
        // The colour may have been inherited from <html> rather than set by this effect, which is
        // why even an empty rule for <body> matters here.
        if (name == "body")
            page_.textColour = style.colour == NoColour ? page_.textColour : style.colour;
    }

    void ApplyBodyColour(const std::string* value, std::uint32_t& target)
    {
        if (value)
            if (const std::uint32_t c = ParseColour(*value); c != NoColour)
                target = c;
    }

    // Each link has styles of its own, so a page of many links has many styles: they are found
    // again through a map, not by walking the list.
    int Intern(const TextStyle& style)
    {
        // Each field that can differ between styles has to be in the key, or two different styles
        // would share one number.
        const auto key = [](const TextStyle& s) {
            return StyleKey{s.colour, s.background, s.bold, s.italic, s.underline, s.monospace, s.link};
        };
        // The page starts with its default style.
        if (styleIndex_.empty())
            for (std::size_t i = 0; i < page_.styles.size(); ++i)
                styleIndex_.try_emplace(key(page_.styles[i]), static_cast<int>(i));
        Look(1);
        // The number offered is the position the style will have if it turns out to be new; for a
        // known style it is ignored and the old one returned.
        const auto [at, added] = styleIndex_.try_emplace(key(style), static_cast<int>(page_.styles.size()));
        if (added)
            page_.styles.push_back(style);
        return at->second;
    }

    bool AtLineStart() const { return page_.text.empty() || page_.text.back() == L'\n'; }

    // The column the page's text ends in, counted on from where it was last asked: a long line
    // comes in many pieces (a span for each token), and counting back from its end for each
    // piece would take time that grows with the square of the line.
    std::size_t ColumnAtEnd()
    {
        // The text may only grow between calls, or this difference would wrap round; Truncate runs
        // when reading is over, after the last call.
        Look(page_.text.size() - columnAt_);
        for (; columnAt_ < page_.text.size(); ++columnAt_)
            column_ = page_.text[columnAt_] == L'\n' ? 0 : column_ + 1;
        return column_;
    }

    void BreakLine()
    {
        // Blanks next to a block's edge are dropped, and nothing is added at a line start, so
        // several blocks that end together give a single line break.
        pendingSpace_ = false;
        if (!AtLineStart())
            Append(L"\n", stack_.back().style);
    }

    void Append(std::wstring_view text, int style)
    {
        if (text.empty())
            return;
        Look(text.size());
        // A new run starts only where the style changes, which keeps the runs in ascending order
        // for the binary search in RunAt. A last run that covers no text yet is restyled, so that
        // no two runs begin at the same offset.
        if (page_.runs.empty() || page_.runs.back().style != style) {
            if (!page_.runs.empty() && page_.runs.back().begin == page_.text.size())
                page_.runs.back().style = style;
            else
                page_.runs.push_back({page_.text.size(), style});
        }
        page_.text.append(text);
    }

    void Truncate(std::size_t size)
    {
        page_.text.resize(size);
        Look(page_.anchors.size() + 1);
        // Runs that would begin at or past the new end are dropped, but one is always left;
        // anchors beyond the end are moved back to it, and ranges are dropped or shortened.
        while (!page_.runs.empty() && page_.runs.back().begin >= size && page_.runs.size() > 1) {
            Look(1);
            page_.runs.pop_back();
        }
        for (auto& [name, at] : page_.anchors)
            at = std::min(at, size);
        while (!page_.noWrap.empty() && page_.noWrap.back().first >= size)
            page_.noWrap.pop_back();
        // Ranges are added in text order and do not overlap, so once the ones past the end are
        // gone only the last can reach beyond it.
        if (!page_.noWrap.empty())
            page_.noWrap.back().second = std::min(page_.noWrap.back().second, size);
    }

    void OpenNoWrap()
    {
        // A range that is already open keeps its earlier start.
        if (noWrapStart_ == std::string::npos)
            noWrapStart_ = page_.text.size();
    }

    void CloseNoWrap()
    {
        if (noWrapStart_ == std::string::npos)
            return;
        const std::size_t end = page_.text.size();
        // Preformatted text that added nothing leaves no range, so every range that is kept here
        // holds at least one character.
        if (end > noWrapStart_)
            page_.noWrap.emplace_back(noWrapStart_, end);
        noWrapStart_ = std::string::npos;
    }

    // Takes text as it stands in the page, with its references still in it; what is decoded
    // already belongs in AddDecoded.
    void AddText(std::string_view raw)
    {
        const Element& element = stack_.back();
        if (element.hidden)
            return;
        AddDecoded(DecodeReferences(raw, steps_), element.style, element.pre);
    }

    void AddDecoded(const std::string& utf8, int style, bool pre)
    {
        // Preformatted text keeps its blanks and line breaks, with tabs spread out. Other text has
        // each run of blanks reduced to one, and pendingSpace_ remembers a blank across calls,
        // since one line often arrives in several pieces.
        Look(utf8.size());
        const std::wstring wide = WideOf(utf8);
        std::wstring out;
        out.reserve(wide.size());
        if (pre) {
            std::size_t column = ColumnAtEnd();
            for (std::size_t k = 0; k < wide.size(); ++k) {
                wchar_t c = wide[k];
                if (skipNewline_) {
                    // The first character uses up the flag whatever it is, so only a break
                    // directly after the start tag is dropped; "\r\n" counts as one break.
                    skipNewline_ = false;
                    if (c == L'\r' && k + 1 < wide.size() && wide[k + 1] == L'\n')
                        ++k;
                    if (c == L'\n' || c == L'\r')
                        continue;
                }
                if (c == L'\r') {
                    // The '\r' of a pair is dropped and its '\n' makes the break on the next turn;
                    // a lone '\r' becomes a line break itself.
                    if (k + 1 < wide.size() && wide[k + 1] == L'\n')
                        continue;
                    c = L'\n';
                }
                if (c == L'\t') {
                    // Fills up to the next multiple of 8: at column 3 five blanks are added, at
                    // column 8 a full eight. The column goes on from earlier pieces of the same
                    // line, so a tab after a coloured word still lines up.
                    const std::size_t blanks = 8 - column % 8;
                    out.append(blanks, L' ');
                    column += blanks;
                    continue;
                }
                if (c == L'\n') {
                    column = 0;
                } else {
                    if (c == L'\f' || c == L'\v' || c == 0)
                        c = L' ';
                    ++column;
                }
                out += c;
            }
            pendingSpace_ = false;
            Append(out, style);
            return;
        }
        for (wchar_t c : wide) {
            // A no-break space is not in this list, so it is kept and never merged with its
            // neighbours.
            if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f') {
                pendingSpace_ = true;
                continue;
            }
            if (c == 0)
                continue;
            // A blank is written only when something visible follows, and not at a line start or
            // after a blank already in the text. "a <b> b</b>" gives "a b", its blank in the bold
            // style. The first test also protects the second: with no text at all AtLineStart is
            // true, and back() is not reached.
            if (pendingSpace_ && !(out.empty() && AtLineStart()) && !(out.empty() && page_.text.back() == L' '))
                out += L' ';
            pendingSpace_ = false;
            out += c;
        }
        Append(out, style);
    }

    std::string_view html_;
    Page page_;
    std::vector<Element> stack_;
    std::string replaced_;
    // How many elements of each name are open.
    TextMap<std::size_t> open_;
    TextMap<Effect> elementRules_;
    TextMap<Effect> classRules_;
    TextMap<TextMap<Effect>> elementClassRules_;
    // Counts the declarations of all the page's sheets; its value is the place of the latest one.
    std::uint64_t declarations_ = 0;
    std::uint64_t steps_ = 0;
    std::uint32_t linkColour_ = 0x0000FF;
    // A blank has been read but not written; the next visible character decides whether it is
    // needed.
    bool pendingSpace_ = false;
    bool skipNewline_ = false;
    // Where the open range that must not wrap began in the page's text; npos while none is open.
    std::size_t noWrapStart_ = std::string::npos;
    // The text before columnAt_ has been counted, and column_ is the column reached there.
    std::size_t columnAt_ = 0;
    std::size_t column_ = 0;
    using StyleKey = std::tuple<std::uint32_t, std::uint32_t, bool, bool, bool, bool, int>;
    std::map<StyleKey, int> styleIndex_;
};

} // namespace

// The reader depends on nothing of the project, so it has this encoder of its own rather than
// platform/Utf8.h's.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    // Zero, surrogates and values past the last code point have no place in the text, so U+FFFD
    // stands in for them.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // The code is cut into 4, 6 and 6 bits: 0x20AC gives 2, 2 and 0x2C, and so the bytes E2 82
        // AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int Page::StyleAt(std::size_t offset) const
{
    // Offsets at or past the end, and a page without runs, get the default style, number 0.
    if (runs.empty() || offset >= text.size())
        return 0;
    return runs[RunAt(offset)].style;
}

std::size_t Page::RunAt(std::size_t offset) const
{
    // Finds the first run that begins after the offset and steps back one. With runs at 0, 5 and
    // 9, offsets 5 to 8 all give run 1. It needs the runs in ascending order, and with no runs the
    // result 0 is not a usable index.
    const auto after = std::upper_bound(runs.begin(), runs.end(), offset,
                                        [](std::size_t o, const StyleRun& r) { return o < r.begin; });
    return after == runs.begin() ? 0 : static_cast<std::size_t>(after - runs.begin() - 1);
}

bool Page::Wraps(std::size_t offset) const
{
    // The last range that begins at or before the offset is the only one that can contain it,
    // since ranges are ordered and separate. A range's end is not part of it, so the character
    // just after it wraps again.
    const auto after = std::upper_bound(noWrap.begin(), noWrap.end(), offset,
                                        [](std::size_t o, const auto& range) { return o < range.first; });
    if (after == noWrap.begin())
        return true;
    const auto& range = *(after - 1);
    return !(offset >= range.first && offset < range.second);
}

// The result is 0xRRGGBB, or NoColour for anything not understood, which callers treat as if no
// colour had been given. Case and surrounding blanks do not matter.
std::uint32_t ParseColour(std::string_view text)
{
    const std::string value = LowerText(Trim(text));
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (!value.empty() && value[0] == '#') {
        const std::string digits = value.substr(1);
        if (std::any_of(digits.begin(), digits.end(), [&](char c) { return hex(c) < 0; }))
            return NoColour;
        if (digits.size() == 6) {
            std::uint32_t c = 0;
            for (char d : digits)
                c = c * 16 + static_cast<std::uint32_t>(hex(d));
            return c;
        }
        if (digits.size() == 3) {
            std::uint32_t c = 0;
            // Multiplying by 17 doubles a hexadecimal digit, as the short form asks: "#f80" gives
            // FF, 88 and 00, so 0xFF8800.
            for (char d : digits)
                c = c * 256 + static_cast<std::uint32_t>(hex(d) * 17);
            return c;
        }
        return NoColour;
    }
    if (value.rfind("rgb(", 0) == 0 && value.back() == ')') {
        std::array<int, 3> parts{};
        std::size_t i = 4;
        for (int k = 0; k < 3; ++k) {
            char* end = nullptr;
            const long n = std::strtol(value.c_str() + i, &end, 10);
            // Nothing was converted, so a part is missing or is no number. Percentages fail here
            // too: the '%' is not skipped as a separator and stops the next part.
            if (end == value.c_str() + i)
                return NoColour;
            // Parts out of range are held at the ends: "rgb(255, 300, 0)" gives 0xFFFF00.
            parts[static_cast<std::size_t>(k)] = static_cast<int>(std::clamp(n, 0L, 255L));
            i = static_cast<std::size_t>(end - value.c_str());
            while (i < value.size() && (value[i] == ',' || value[i] == ' '))
                ++i;
        }
        return static_cast<std::uint32_t>(parts[0] << 16 | parts[1] << 8 | parts[2]);
    }
    static constexpr std::pair<std::string_view, std::uint32_t> names[] = {
        {"black", 0x000000},  {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"green", 0x008000},  {"blue", 0x0000FF},
        {"yellow", 0xFFFF00}, {"gray", 0x808080},    {"grey", 0x808080},   {"silver", 0xC0C0C0}, {"maroon", 0x800000},
        {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"lime", 0x00FF00},   {"olive", 0x808000},  {"navy", 0x000080},
        {"teal", 0x008080},   {"aqua", 0x00FFFF},    {"orange", 0xFFA500}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
    };
    for (const auto& [name, colour] : names)
        if (value == name)
            return colour;
    return NoColour;
}

bool IsVoidElement(std::string_view name)
{
    return OneOf(name, {"br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr", "param", "source",
                        "embed", "keygen", "track"});
}

// Elements whose content is left out of the text; StartElement passes this on to everything nested
// in them.
bool IsHiddenElement(std::string_view name)
{
    return OneOf(name, {"head", "title", "script", "style", "noscript", "template", "iframe", "object", "select"});
}

// In these a '<' starts no tag, so ReadMarkup looks only for the matching end tag.
bool IsRawTextElement(std::string_view name)
{
    return OneOf(name, {"script", "style", "title", "textarea", "xmp", "iframe", "noscript"});
}

Page ReadPage(std::string_view html)
{
    return Reader(html).Read();
}

Page ReadPage(std::string_view html, std::uint64_t& steps)
{
    // The steps are added to the caller's count, not stored over it, so one counter can cover
    // several pages; the caller has to set it first.
    Reader reader(html);
    Page page = reader.Read();
    steps += reader.Steps();
    return page;
}

} // namespace htmlreader
