#pragma once
// Finds the entries of a regular-expression profile in one window of a log. The entry types
// are tried in list order: the first type that matches anywhere in the text wins, and the
// text before its match is scanned the same way first, so every match is found and the
// entries come out in file order. After a match the scan goes on at its end as if a new window
// began there (an expression's '^' matches there).
//
// Each type's leftmost match is kept and used again until the scan passes it, and a type
// whose literals (every match holds one) are not in the text is not searched, so a window costs
// about one search per type and entry rather than one per type, entry and position.
// Expressions run over the window only, within Boost's complexity limit; a search that
// reaches the limit counts as no match, and a type whose searches reach it kMaxComplexityHits
// times is not searched again by this scanner until it restarts (one index build).

#include "filterlang/BoyerMooreSearcher.h"
#include "platform/WinTypes.h"
#include "textlogs/PlainSequence.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace regexlog {

struct EntryType {
    std::string name;
    boost::regex expression;
    COLORREF color = 0;
    // Every match holds one of these; empty when the expression gives none.
    std::vector<std::string> literals;
    // Every match begins with this text (empty when the expression does not say): a search
    // looks for it and tries the expression only there.
    std::string leading;
    bel::impl::BoyerMooreSearcher leadingSearcher;
    // The expression in its plain form, matched where the leading text stands without the
    // regex library; empty when it has no leading text or another form.
    PlainSequence plain;
    // The expression looks at the start of the text (an anchor, a word boundary, a look
    // behind): a new start can make a match there that a search from further back did not.
    bool startSensitive = true;
};

// Whether the start of the searched text may change what the expression matches.
bool LooksAtTextStart(const std::string& expression);
// The plain text that every match of the expression begins with; empty when there is none or
// the expression has a form the reading does not follow (an alternation, say).
std::string LeadingLiteral(const std::string& expression);

// Compiles the expression (ECMAScript; throws boost::regex_error) and works out its literals.
EntryType MakeEntryType(std::string name, const std::string& expression, COLORREF color);

struct WindowMatch {
    std::size_t start;
    std::size_t length;
    int type;
};

class WindowScanner {
public:
    static constexpr int kMaxComplexityHits = 3;

    explicit WindowScanner(const std::vector<EntryType>& types)
        : types_(types), cache_(types.size()), complexityHits_(types.size())
    {
    }

    // Scans the window text[0, n) (a zero byte ends the text searched) and appends its matches,
    // in order. atEnd: nothing follows the window. A match that reaches the window's end before
    // the end is not recorded: the next window starts at it. Answers how far the next window
    // starts from this one: after the last match, or half a window when that is further (a
    // match no longer than half a window lies whole in some window); n at the end.
    std::size_t Scan(const char* text, std::size_t n, bool atEnd, std::vector<WindowMatch>& out);
    // Begins another scan of the file: every type is searched again.
    void Restart() { std::fill(complexityHits_.begin(), complexityHits_.end(), 0); }

private:
    struct Cached {
        bool valid = false;
        bool none = true;
        std::size_t from = 0;
        std::size_t start = 0;
        std::size_t length = 0;
    };

    bool Winner(std::size_t begin, std::size_t end, WindowMatch& match);
    bool Lookup(int t, std::size_t begin, std::size_t end, std::size_t& start, std::size_t& length);
    bool Search(int t, std::size_t begin, std::size_t end, bool anchored, std::size_t& start, std::size_t& length);
    bool Match(int t, const char* first, const char* at, const char* last, std::size_t& start, std::size_t& length);
    bool Run(int t, const char* from, const char* to, boost::match_flag_type flags, std::size_t& start,
             std::size_t& length);
    void ScanRange(std::size_t begin, std::size_t end, std::vector<WindowMatch>& out);

    const std::vector<EntryType>& types_;
    std::vector<Cached> cache_;
    std::vector<int> complexityHits_;
    // Kept between searches, so that its storage is not made again for each.
    boost::cmatch match_;
    const char* text_ = nullptr;
    std::size_t end_ = 0;
};

} // namespace regexlog
