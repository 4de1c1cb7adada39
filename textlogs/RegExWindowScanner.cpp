#include "textlogs/RegExWindowScanner.h"

#include "filterlang/RegexPrefilter.h"
#include "textlogs/FieldParsers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace regexlog {

// Whether an anchor, a word boundary or a look behind may make the start of the text matter.
// Coarse on purpose: only a '^' that opens a set is known to be harmless.
bool LooksAtTextStart(const std::string& e)
{
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] == '^' && (i == 0 || e[i - 1] != '['))
            return true;
        if (e[i] == '(' && e.compare(i, 3, "(?<") == 0)
            return true;
        if (e[i] == '\\' && i + 1 < e.size()) {
            if (std::string_view("bBA`<>").find(e[i + 1]) != std::string_view::npos)
                return true;
            ++i;
        }
    }
    return false;
}

std::string LeadingLiteral(const std::string& e)
{
    // An alternation may begin with anything.
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] == '\\')
            ++i;
        else if (e[i] == '|')
            return {};
    }
    constexpr std::string_view special = ".*+?()[]{}|^$\\";
    constexpr std::string_view quantifiers = "*+?{";
    std::string leading;
    for (std::size_t i = 0; i < e.size();) {
        char c;
        std::size_t next;
        if (e[i] == '\\') {
            if (i + 1 >= e.size() || std::string_view(".*+?()[]{}|^$\\/-").find(e[i + 1]) == std::string_view::npos)
                break;
            c = e[i + 1];
            next = i + 2;
        } else if (special.find(e[i]) == std::string_view::npos) {
            c = e[i];
            next = i + 1;
        } else {
            break;
        }
        // A quantified character is not required where it stands.
        if (next < e.size() && quantifiers.find(e[next]) != std::string_view::npos)
            break;
        leading += c;
        i = next;
    }
    return leading;
}

EntryType MakeEntryType(std::string name, const std::string& expression, COLORREF color)
{
    EntryType type;
    type.name = std::move(name);
    type.expression.assign(expression, kProfileRegexFlags);
    type.color = color;
    type.literals = bel::impl::RequiredLiterals(expression);
    type.leading = LeadingLiteral(expression);
    type.leadingSearcher.Compile(type.leading.c_str(), true, false);
    type.startSensitive = LooksAtTextStart(expression);
    if (!type.leading.empty())
        type.plain.Compile(expression);
    return type;
}

bool WindowScanner::Search(int t, std::size_t begin, std::size_t end, bool anchored, std::size_t& start,
                           std::size_t& length)
{
    const EntryType& type = types_[static_cast<std::size_t>(t)];
    if (complexityHits_[static_cast<std::size_t>(t)] >= kMaxComplexityHits)
        return false;
    const std::string& leading = type.leading;
    if (!leading.empty()) {
        // Matches begin with the text: try the expression only where it stands.
        const char* const first = text_ + begin;
        const char* const last = text_ + end;
        if (anchored)
            return static_cast<std::size_t>(last - first) >= leading.size() &&
                   std::memcmp(first, leading.data(), leading.size()) == 0 &&
                   Match(t, first, first, last, start, length);
        for (const char* p = first; p < last;) {
            const int found = type.leadingSearcher.Find(p, static_cast<unsigned>(last - p));
            if (found < 0)
                return false;
            p += found;
            if (Match(t, first, p, last, start, length))
                return true;
            if (complexityHits_[static_cast<std::size_t>(t)] >= kMaxComplexityHits)
                return false;
            ++p;
        }
        return false;
    }
    if (!type.literals.empty() && !anchored) {
        const bool any = std::any_of(type.literals.begin(), type.literals.end(), [&](const std::string& literal) {
            return ::memmem(text_ + begin, end - begin, literal.data(), literal.size()) != nullptr;
        });
        if (!any)
            return false;
    }
    const auto flags = anchored ? boost::match_default | boost::match_continuous : boost::match_default;
    return Run(t, text_ + begin, text_ + end, flags, start, length);
}

// The expression matched at at, in a text that begins at first.
bool WindowScanner::Match(int t, const char* first, const char* at, const char* last, std::size_t& start,
                          std::size_t& length)
{
    const PlainSequence& plain = types_[static_cast<std::size_t>(t)].plain;
    if (!plain.Empty()) {
        const char* const matchEnd = plain.Match(at, last);
        if (!matchEnd)
            return false;
        start = static_cast<std::size_t>(at - text_);
        length = static_cast<std::size_t>(matchEnd - at);
        return true;
    }
    auto flags = boost::match_default | boost::match_continuous;
    if (at > first)
        flags |= boost::match_prev_avail;
    return Run(t, at, last, flags, start, length);
}

bool WindowScanner::Run(int t, const char* from, const char* to, boost::match_flag_type flags, std::size_t& start,
                        std::size_t& length)
{
    try {
        if (!boost::regex_search(from, to, match_, types_[static_cast<std::size_t>(t)].expression, flags))
            return false;
    } catch (const std::runtime_error&) {
        // Too complex to decide within the library's limit: no match. Every hit costs the
        // whole budget, so an expression that keeps hitting it is given up.
        ++complexityHits_[static_cast<std::size_t>(t)];
        return false;
    }
    start = static_cast<std::size_t>(match_[0].first - text_);
    length = static_cast<std::size_t>(match_[0].second - match_[0].first);
    return true;
}

bool WindowScanner::Lookup(int t, std::size_t begin, std::size_t end, std::size_t& start, std::size_t& length)
{
    Cached& c = cache_[static_cast<std::size_t>(t)];
    if (!c.valid || c.from > begin || (!c.none && c.start < begin)) {
        c.valid = true;
        c.from = begin;
        c.none = !Search(t, begin, end_, false, c.start, c.length);
    } else if (begin > c.from && types_[static_cast<std::size_t>(t)].startSensitive && (c.none || c.start > begin)) {
        std::size_t s = 0, l = 0;
        if (Search(t, begin, end_, true, s, l)) {
            c.from = begin;
            c.none = false;
            c.start = s;
            c.length = l;
        }
    }
    if (c.none || c.start >= end)
        return false;
    if (c.start + c.length <= end) {
        start = c.start;
        length = c.length;
        return true;
    }
    // The match runs past the end of a text before another match: search that text alone.
    return Search(t, begin, end, false, start, length);
}

bool WindowScanner::Winner(std::size_t begin, std::size_t end, WindowMatch& match)
{
    for (std::size_t t = 0; t < types_.size(); ++t) {
        if (Lookup(static_cast<int>(t), begin, end, match.start, match.length)) {
            match.type = static_cast<int>(t);
            return true;
        }
    }
    return false;
}

// The text [begin, end) before a match of a type listed earlier: only later types can win in
// it, so the nesting is no deeper than the list is long.
void WindowScanner::ScanRange(std::size_t begin, std::size_t end, std::vector<WindowMatch>& out)
{
    WindowMatch match{};
    while (begin < end && Winner(begin, end, match)) {
        ScanRange(begin, match.start, out);
        if (match.length == 0)
            return;
        out.push_back(match);
        begin = match.start + match.length;
    }
}

std::size_t WindowScanner::Scan(const char* text, std::size_t n, bool atEnd, std::vector<WindowMatch>& out)
{
    if (n == 0)
        return 0;
    text_ = text;
    const void* zero = std::memchr(text, 0, n);
    end_ = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : n;
    for (Cached& c : cache_)
        c.valid = false;

    std::size_t begin = 0;
    std::size_t lastEnd = 0;
    WindowMatch match{};
    while (begin < end_ && Winner(begin, end_, match)) {
        const std::size_t before = out.size();
        ScanRange(begin, match.start, out);
        if (out.size() > before)
            lastEnd = out.back().start + out.back().length;
        if (match.length == 0)
            break; // an empty match ends the search of this window
        if (!atEnd && match.start + match.length >= n) {
            // Cut by the window's end: the next window starts at it. One that fills the whole
            // window is longer than any window: it is passed over.
            if (match.start > 0)
                return match.start;
            break;
        }
        out.push_back(match);
        begin = lastEnd = match.start + match.length;
    }
    if (atEnd)
        return n;
    return std::max<std::size_t>({lastEnd, n / 2, 1});
}

} // namespace regexlog
