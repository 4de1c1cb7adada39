#include "view/data/PageCut.h"

#include "core/Formatting.h"
#include "core/htmlreader/HtmlReader.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view AnchorName = "gotoLineNbr";
constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAlnum(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9');
}

bool IsNameChar(char c)
{
    return IsAlnum(c) || c == '-' || c == '_' || c == ':';
}

// An attribute value with its numeric character references decoded, as far as they can make
// the anchor's name (named references stand for no letter or digit).
std::string Decoded(std::string_view value)
{
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        const std::size_t amp = value.find('&', i);
        out.append(value.substr(i, amp == npos ? npos : amp - i));
        if (amp == npos)
            break;
        i = amp + 1;
        const std::size_t semi = value.find(';', amp + 1);
        if (semi == npos || semi - amp > 12 || semi < amp + 3 || value[amp + 1] != '#') {
            out += '&';
            continue;
        }
        const bool hex = value[amp + 2] == 'x' || value[amp + 2] == 'X';
        const std::string_view digits = value.substr(amp + (hex ? 3 : 2), semi - amp - (hex ? 3 : 2));
        std::uint32_t code = 0;
        bool valid = !digits.empty();
        for (const char c : digits) {
            const int digit = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0 || code > 0x10FFFF) {
                valid = false;
                break;
            }
            code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        }
        if (!valid || code == 0) {
            out += '&';
            continue;
        }
        // Only ASCII matters here: other characters are no part of the anchor's name.
        out += code < 0x80 ? static_cast<char>(code) : '\x7F';
        i = semi + 1;
    }
    return out;
}

struct OpenElement {
    std::string name;
    // The start tag's bytes in the page.
    std::size_t tagBegin;
    std::size_t tagEnd;
    bool hidden;
};

// A piece of the page: text the reader shows (or hides in the head), or markup that is never
// cut: a tag, a comment or declaration, or an element of raw text with its content and end tag.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool text = false;
    bool hidden = false;
    // A start tag that names the anchor.
    bool anchor = false;
    // A style sheet element.
    bool style = false;
};

// Walks the page's pieces in order and keeps the elements open after each, tokenising as the
// control's reader does. Linear: an end tag finds its element through the open ones by name.
class PageWalker {
public:
    explicit PageWalker(std::string_view page) : page_(page) {}

    bool Next(Piece& piece)
    {
        if (at_ >= page_.size())
            return false;
        piece = Piece{};
        piece.begin = at_;
        if (page_[at_] != '<' || !Markup(piece))
            Text(piece);
        at_ = piece.end;
        return true;
    }

    const std::vector<OpenElement>& Open() const { return open_; }
    std::size_t Position() const { return at_; }

private:
    void Text(Piece& piece)
    {
        const std::size_t lt = page_.find('<', at_ + 1);
        piece.end = lt == npos ? page_.size() : lt;
        piece.text = true;
        piece.hidden = hiddenDepth_ > 0;
    }

    // False when the '<' starts no markup (it is text).
    bool Markup(Piece& piece)
    {
        const std::string_view rest = page_.substr(at_);
        if (rest.starts_with("<!--")) {
            const std::size_t close = page_.find("-->", at_ + 4);
            piece.end = close == npos ? page_.size() : close + 3;
            return true;
        }
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            const std::size_t close = page_.find('>', at_);
            piece.end = close == npos ? page_.size() : close + 1;
            return true;
        }
        std::size_t i = at_ + 1;
        const bool closing = i < page_.size() && page_[i] == '/';
        if (closing)
            ++i;
        if (i >= page_.size() || !IsLetter(page_[i]))
            return false;
        const std::size_t nameStart = i;
        while (i < page_.size() && IsNameChar(page_[i]))
            ++i;
        const std::string name = LowerAsciiText(page_.substr(nameStart, i - nameStart));
        bool selfClosing = false;
        std::string anchorName;
        std::string anchorId;
        piece.end = ReadAttributes(i, selfClosing, anchorName, anchorId);
        if (closing) {
            Close(name);
            return true;
        }
        // As the reader takes places: the first "id" of any element but a line break, the
        // first "name" of a link.
        piece.anchor =
            name != "br" && (Decoded(anchorId) == AnchorName || (name == "a" && Decoded(anchorName) == AnchorName));
        piece.style = name == "style";
        if (htmlreader::IsRawTextElement(name) && !selfClosing) {
            // The content runs to the element's end tag, whatever it holds.
            const std::string close = "</" + name;
            std::size_t end = piece.end;
            for (;;) {
                end = page_.find("</", end);
                if (end == npos || LowerAsciiText(page_.substr(end, close.size())) == close)
                    break;
                end += 2;
            }
            if (end == npos) {
                piece.end = page_.size();
            } else {
                const std::size_t gt = page_.find('>', end);
                piece.end = gt == npos ? page_.size() : gt + 1;
            }
            return true;
        }
        if (!htmlreader::IsVoidElement(name) && !selfClosing) {
            const bool hidden = htmlreader::IsHiddenElement(name);
            open_.push_back({name, at_, piece.end, hidden});
            byName_[name].push_back(open_.size() - 1);
            hiddenDepth_ += hidden;
        }
        return true;
    }

    // Reads the attributes from i up to the tag's end, keeping the first "name" and "id" as
    // written; returns the position behind the tag.
    std::size_t ReadAttributes(std::size_t i, bool& selfClosing, std::string& anchorName, std::string& anchorId) const
    {
        bool nameSeen = false;
        bool idSeen = false;
        for (;;) {
            while (i < page_.size() && IsSpace(page_[i]))
                ++i;
            if (i >= page_.size())
                return page_.size();
            if (page_[i] == '>')
                return i + 1;
            if (page_[i] == '/') {
                selfClosing = true;
                ++i;
                continue;
            }
            const std::size_t nameStart = i;
            while (i < page_.size() && !IsSpace(page_[i]) && page_[i] != '=' && page_[i] != '>' && page_[i] != '/')
                ++i;
            if (i == nameStart) {
                ++i;
                continue;
            }
            const std::string name = LowerAsciiText(page_.substr(nameStart, i - nameStart));
            while (i < page_.size() && IsSpace(page_[i]))
                ++i;
            std::string_view value;
            if (i < page_.size() && page_[i] == '=') {
                ++i;
                while (i < page_.size() && IsSpace(page_[i]))
                    ++i;
                if (i < page_.size() && (page_[i] == '\'' || page_[i] == '"')) {
                    const std::size_t close = page_.find(page_[i], i + 1);
                    const std::size_t stop = close == npos ? page_.size() : close;
                    value = page_.substr(i + 1, stop - i - 1);
                    i = stop == page_.size() ? stop : stop + 1;
                } else {
                    const std::size_t valueStart = i;
                    while (i < page_.size() && !IsSpace(page_[i]) && page_[i] != '>')
                        ++i;
                    value = page_.substr(valueStart, i - valueStart);
                }
            }
            if (name == "name" && !nameSeen) {
                nameSeen = true;
                anchorName = value;
            } else if (name == "id" && !idSeen) {
                idSeen = true;
                anchorId = value;
            }
        }
    }

    // An end tag closes the innermost open element of its name and all inside it; one that
    // matches none is ignored.
    void Close(const std::string& name)
    {
        const auto found = byName_.find(name);
        if (found == byName_.end() || found->second.empty())
            return;
        const std::size_t depth = found->second.back();
        while (open_.size() > depth) {
            const OpenElement& last = open_.back();
            byName_[last.name].pop_back();
            hiddenDepth_ -= last.hidden;
            open_.pop_back();
        }
    }

    std::string_view page_;
    std::size_t at_ = 0;
    std::vector<OpenElement> open_;
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;
    int hiddenDepth_ = 0;
};

// The last place in the text piece at or before p where the text may be cut: not inside a
// UTF-8 sequence or a character reference.
std::size_t SafeInText(std::string_view page, const Piece& piece, std::size_t p)
{
    while (p > piece.begin && p < piece.end && (static_cast<unsigned char>(page[p]) & 0xC0) == 0x80)
        --p;
    // A reference is "&", a name or number, ";": a cut after its "&" and before the ";" splits it.
    std::size_t q = p;
    while (q > piece.begin && p - q < 40 && (IsAlnum(page[q - 1]) || page[q - 1] == '#'))
        --q;
    if (q > piece.begin && page[q - 1] == '&' && p < piece.end)
        p = q - 1;
    return p;
}

// What the page holds before any cut.
struct Survey {
    // Where the anchor's start tag begins; npos without one.
    std::size_t anchor = npos;
    // Behind the line end that follows the first text shown; npos when none comes before the
    // anchor.
    std::size_t headEnd = npos;
};

Survey SurveyPage(std::string_view page)
{
    Survey survey;
    PageWalker walker(page);
    Piece piece;
    bool seenText = false;
    while (walker.Next(piece)) {
        if (piece.anchor) {
            survey.anchor = piece.begin;
            break;
        }
        if (!piece.text || survey.headEnd != npos)
            continue;
        std::size_t from = piece.begin;
        if (!seenText && !piece.hidden) {
            while (from < piece.end && IsSpace(page[from]))
                ++from;
            seenText = from < piece.end;
        }
        if (seenText) {
            const std::size_t lineEnd = page.find('\n', from);
            if (lineEnd < piece.end)
                survey.headEnd = lineEnd + 1;
        }
    }
    return survey;
}

// The places in [from, to] where a line starts outside markup, in order.
std::vector<std::size_t> LineStarts(std::string_view page, std::size_t from, std::size_t to)
{
    std::vector<std::size_t> starts;
    if (from == 0)
        starts.push_back(0);
    PageWalker walker(page);
    Piece piece;
    while (walker.Next(piece) && piece.begin <= to) {
        if (!piece.text || piece.end < from)
            continue;
        for (std::size_t i = page.find('\n', piece.begin); i < piece.end && i < to; i = page.find('\n', i + 1))
            if (i + 1 >= from)
                starts.push_back(i + 1);
    }
    return starts;
}

// The last place in (from, to] where the page may be cut; npos when there is none.
std::size_t LastSafePoint(std::string_view page, std::size_t from, std::size_t to)
{
    std::size_t safe = npos;
    PageWalker walker(page);
    Piece piece;
    while (walker.Next(piece) && piece.begin <= to) {
        const std::size_t p = piece.end <= to ? piece.end : piece.text ? SafeInText(page, piece, to) : piece.begin;
        if (p > from)
            safe = p;
    }
    return safe;
}

// What the reader needs at the gap between the head and the kept lines.
struct Gap {
    std::vector<OpenElement> atHead;
    std::vector<OpenElement> atFrom;
    // Where the style sheets left out with the lines stand: their rules hold for what follows.
    std::vector<std::pair<std::size_t, std::size_t>> styles;
};

// head and from are places where the page may be cut: markup that begins before one of them
// ends there at the latest, and text that runs past it opens and closes nothing.
Gap GapAt(std::string_view page, std::size_t head, std::size_t from)
{
    Gap gap;
    PageWalker walker(page);
    Piece piece;
    while (walker.Position() < head && walker.Next(piece)) {
    }
    gap.atHead = walker.Open();
    while (walker.Position() < from && walker.Next(piece))
        if (piece.style)
            gap.styles.emplace_back(piece.begin, piece.end);
    gap.atFrom = walker.Open();
    return gap;
}

std::string HeadCut(std::string_view page, std::size_t limit)
{
    const std::vector<std::size_t> starts = LineStarts(page, limit / 2 + 1, limit);
    std::size_t cut = starts.empty() ? LastSafePoint(page, 0, limit) : starts.back();
    if (cut == npos)
        cut = 0;
    return std::string(page.substr(0, cut)) + " " + ShownBytesNote(cut, page.size());
}

} // namespace

std::string ShownBytesNote(std::size_t shown, std::size_t total)
{
    std::ostringstream out;
    out << "[... shown are ";
    if (shown > 0xFFFFFFFFu)
        out << shown;
    else
        WriteThousands(static_cast<std::uint32_t>(shown), out);
    out << " of ";
    if (total > 0xFFFFFFFFu)
        out << total;
    else
        WriteThousands(static_cast<std::uint32_t>(total), out);
    out << " bytes]";
    return out.str();
}

std::string CutPage(std::string_view page, std::size_t limit)
{
    if (page.size() <= limit)
        return std::string(page);
    // A page without the name is cut after its start, whose walk is bounded by the limit.
    if (page.find(AnchorName) == npos && page.find("&#") == npos)
        return HeadCut(page, limit);
    const Survey survey = SurveyPage(page);
    const std::size_t head = survey.headEnd != npos && survey.headEnd <= limit / 4 ? survey.headEnd : 0;
    const std::size_t anchor = survey.anchor;
    if (anchor == npos || anchor < head)
        return HeadCut(page, limit);

    // The room for the anchor's lines: a quarter before it, unless the page ends sooner.
    const std::size_t room = limit - head;
    std::size_t before = room / 4;
    if (page.size() - anchor < room - before)
        before = room - (page.size() - anchor);
    const std::size_t lowest = anchor - std::min(before, anchor - head);
    const std::vector<std::size_t> starts = LineStarts(page, lowest, std::min(page.size(), anchor + room));
    // The first line that starts at or after lowest, unless it starts behind the anchor: then
    // the anchor's own tag (its line begins too far ahead).
    const std::size_t from = !starts.empty() && starts.front() <= anchor ? starts.front() : anchor;
    std::size_t to = page.size();
    if (from + room < page.size()) {
        // The last line end in the room, else the last place it may be cut.
        to = npos;
        for (auto it = starts.rbegin(); it != starts.rend() && to == npos; ++it)
            if (*it > anchor && *it <= from + room)
                to = *it;
        if (to == npos)
            to = LastSafePoint(page, anchor, from + room);
        if (to == npos)
            return HeadCut(page, limit);
    }
    const std::size_t shown = head + (to - from);
    std::string out(page.substr(0, head));
    if (from > head) {
        const Gap gap = GapAt(page, head, from);
        const std::vector<OpenElement>& atHead = gap.atHead;
        const std::vector<OpenElement>& atFrom = gap.atFrom;
        std::size_t common = 0;
        while (common < atHead.size() && common < atFrom.size() && atHead[common].tagBegin == atFrom[common].tagBegin)
            ++common;
        // The elements opened among the lines left out (those open at both places are the
        // same ones, below the others), opened again in their order with the style sheets.
        std::vector<std::pair<std::size_t, std::size_t>> pieces = gap.styles;
        for (std::size_t i = common; i < atFrom.size(); ++i)
            pieces.emplace_back(atFrom[i].tagBegin, atFrom[i].tagEnd);
        std::sort(pieces.begin(), pieces.end());
        std::string reopen;
        for (const auto& [begin, end] : pieces)
            reopen += page.substr(begin, end - begin);
        // Pages the program makes reopen a few elements; one that needs more shows its start.
        if (reopen.size() > limit / 4)
            return HeadCut(page, limit);
        // The head ends at a line end: the note takes a line of its own.
        for (std::size_t i = atHead.size(); i-- > common;)
            out += "</" + atHead[i].name + ">";
        out += ShownBytesNote(shown, page.size()) + "\n";
        out += reopen;
        out += page.substr(from, to - from);
    } else {
        out += page.substr(from, to - from);
        if (to < page.size())
            out += " " + ShownBytesNote(shown, page.size());
    }
    return out;
}
