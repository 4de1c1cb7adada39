// The steps of a random sequence, from its seed: the log's lines and what happens to the file,
// what the user does in the program and at which moment; and each step in words.

#include "ViewModel.h"

#include "core/Escapes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

namespace viewmodel {

// The quick filters and those made by FilterByTexts share this key, so the key alone does not tell
// one from another; their text does.
const char* const QuickFilterKey = "Quick(ad hoc) filter";

bool IsFileStep(StepKind kind)
{
    // This leans on the order in which StepKind is declared: a kind up to and including BringBack
    // changes the file, a later one is the program's. A file step declared after BringBack would
    // be taken for a program step.
    return kind <= StepKind::BringBack;
}

namespace {

// The words go to anyOf, and unless a text is given the filter's text is built from them: {"WARN",
// "ERROR"} gives $Text contains "WARN" OR $Text contains "ERROR".
FilterDef Contains(std::string key, std::vector<std::string> words, bool compiles = true, std::string text = {})
{
    FilterDef filter;
    filter.key = std::move(key);
    // A given text stands as it is. The filters that do not compile need that, having no words,
    // and so does FilterByTexts, whose text takes another form.
    if (text.empty()) {
        for (const std::string& word : words)
            text += (text.empty() ? "" : " OR ") + std::string("$Text contains \"") + word + "\"";
    }
    // Moved only now, since the loop above still reads the words.
    filter.anyOf = std::move(words);
    filter.compiles = compiles;
    filter.text = std::move(text);
    return filter;
}

// The escaped text may come in several pieces, so the callback adds to the result rather than
// assigning it.
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    escapes::Xml(text, [&out](std::string_view piece) { out += piece; });
    return out;
}

} // namespace

// A filter's number is its place counted from one: Ctrl+3 is filters[2]. NumberedFilter steps draw
// the numbers 1 to 5, so moving a filter changes what a seed does. The semicolon in "user=3;"
// keeps user=30 to user=39 out.
const std::vector<FilterDef>& NumberedFilters()
{
    static const std::vector<FilterDef> filters = {
        Contains("Errors", {"ERROR"}),
        Contains("Warnings", {"WARN"}),
        // A text log has no column of that name.
        Contains("Message column", {}, false, "$Message contains \"ERROR\""),
        Contains("Broken", {}, false, "$Text contains \"ERROR\" AND ("),
        Contains("User 3", {"user=3;"}),
    };
    return filters;
}

// A step's number is an index into this list, counted from zero. The first four must keep their
// places, since version 1 sequences draw from those alone, and a new length changes what version 2
// draws. No generated line contains "zz-none", so that filter compiles and matches nothing.
const std::vector<FilterDef>& QuickFilters()
{
    static const std::vector<FilterDef> filters = {
        Contains(QuickFilterKey, {"ERROR"}),
        Contains(QuickFilterKey, {"WARN", "ERROR"}),
        Contains(QuickFilterKey, {"user=7;"}),
        Contains(QuickFilterKey, {"zz-none"}),
        // A text log has no column of that name.
        Contains(QuickFilterKey, {}, false, "$Message contains \"WARN\""),
    };
    return filters;
}

// The texts {"a", "b"} give "a" and a line break, then OR "b" and a line break. The same texts
// become the words of anyOf. With no texts, both stay empty.
FilterDef FilterByTexts(const std::vector<std::string>& texts)
{
    // A literal standing alone searches the message column for its text.
    std::string text;
    for (const std::string& value : texts)
        text += (text.empty() ? "" : " OR ") + std::string("\"") + value + "\"\n";
    return Contains(QuickFilterKey, texts, true, text);
}

// A FindNext step holds an index into this list. "radar" is one of the log's words, "user=7;"
// stands in about one line of fifty, and "zz-none" in none, so a search can also fail.
const std::vector<std::string>& FindTexts()
{
    static const std::vector<std::string> texts = {"user=7;", "radar", "zz-none"};
    return texts;
}

// The filters are written in the order of NumberedFilters, so that a filter's place in the file
// agrees with the number a step gives it. The label stands in single quotes and the texts hold
// double ones, hence the escaping of both.
std::string FilterGroupFile()
{
    std::string file = "<?xml version=\"1.0\"?>\n<FilterGroup collapsed=\"false\">\n";
    for (const FilterDef& filter : NumberedFilters())
        file += "<Filter label='" + XmlEscaped(filter.key) + "'>" + XmlEscaped(filter.text) + "</Filter>\n";
    return file + "</FilterGroup>\n";
}

// A line break ends an entry and does not begin another: "a\n" is one entry, "a\n\n" is two, the
// second empty, and empty bytes have none.
std::vector<std::string> SplitEntries(const std::string& bytes)
{
    std::vector<std::string> entries;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        // An open last line, without its line break yet, is an entry too.
        if (end == std::string::npos) {
            entries.push_back(bytes.substr(at));
            break;
        }
        entries.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

// Follows the same rules as SplitEntries, so the two agree on the number of entries: "ab\nc" gives
// 0 and 3. FileStep needs the offsets to cut the log or to change its last entry.
std::vector<std::uint64_t> EntryStarts(const std::string& bytes)
{
    std::vector<std::uint64_t> starts;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Noted before the line break is looked for, so an open last line has its start in the
        // list.
        starts.push_back(at);
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return starts;
}

// Commas go in from the right, so one put in does not shift the places still to come: 1234567
// becomes 1234,567 and then 1,234,567.
std::string Thousands(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // The place is signed because it falls below zero for short numbers. Stopping at zero keeps
    // 123 from becoming ,123.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

namespace {

// Small letters only, with no semicolon: the first semicolon of a line thus marks where its words
// begin, and ChangeLastEntry can shift the letters alone. A change to the list changes the logs of
// existing seeds.
const char* const Words[] = {"alpha", "bravo", "cache",  "delta", "echo",  "flush", "gamma", "hotel", "index",
                             "jolt",  "kilo",  "lima",   "mango", "nova",  "omega", "pixel", "quota", "radar",
                             "sigma", "tango", "umbra",  "vapor", "whisky", "xenon", "yield", "zulu"};
constexpr std::size_t WordCount = sizeof Words / sizeof Words[0];

// The log as the sequence writes it, and what the program's refresh found last.
class Generator {
public:
    // Every choice is drawn from rng_, so the same seed, version and step count give the same
    // sequence. One draw more or less shifts all that follow it, which is why the additions of
    // version 2 test version_ before they draw.
    Generator(std::uint64_t seed, int version) : rng_(seed ^ 0x9E3779B97F4A7C15ull), version_(version) {}

    // Gives 0 to n - 1. For n == 0 it gives 0 and draws nothing. The remainder is taken by hand
    // because the standard distributions may give other numbers in another library.
    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : rng_() % n; }
    // The upper 53 bits fill a double's precision exactly, so the result can be 0 but stays below
    // 1.
    double Real() { return static_cast<double>(rng_() >> 11) / static_cast<double>(1ull << 53); }
    // Takes one draw whatever p is, so a condition placed before it with && decides whether the
    // later draws shift.
    bool Chance(double p) { return Real() < p; }

    std::string Line(int errorPercent = 10, bool longOne = false)
    {
        // The number is used up even when the caller drops the line, so a log can have gaps in its
        // numbers.
        const unsigned n = number_++;
        const unsigned tenths = n % 360000;
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "2024-05-01 %02u:%02u:%02u.%03u ", 10 + tenths / 36000,
                      tenths / 600 % 60, tenths / 10 % 60, tenths % 10 * 100);
        // With errorPercent 10, the draws 0 to 9 are errors, 10 to 24 warnings, 25 to 29 debug
        // lines and the other 70 info lines.
        const std::uint64_t level = Below(100);
        const auto errors = static_cast<std::uint64_t>(errorPercent);
        const char* name = level < errors        ? "ERROR"
                           : level < errors + 15 ? "WARN"
                           : level < errors + 20 ? "DEBUG"
                                                 : "INFO";
        // The generation and the number tell apart lines that would otherwise read the same, so a
        // row showing an old version of the log can be recognised.
        std::string line = std::string(stamp) + name + " g" + std::to_string(generation_) + " #" + std::to_string(n) +
                           " user=" + std::to_string(Below(50)) + ";";
        // Now and then a long message, which the Message pane shows over many lines.
        const std::size_t words = longOne || Chance(1.0 / 25) ? 300 + Below(120) : 3 + Below(6);
        for (std::size_t i = 0; i < words; ++i)
            line += std::string(" ") + Words[Below(WordCount)];
        return line + "\n";
    }
    std::string Lines(std::size_t count)
    {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += Line();
        return bytes;
    }
    // Lines of a new generation of the log (a log written anew), of about the size.
    std::string NewLines(std::size_t minLines, std::uint64_t aboutBytes)
    {
        // Raised before the first line is written, so that the whole new log carries the new
        // generation.
        ++generation_;
        std::string bytes;
        std::size_t lines = 0;
        // Both limits must be reached, so the result is at least aboutBytes long and may pass it
        // by part of a line. RewriteLonger relies on the first, and RewriteShorter has to check
        // for the second.
        while (lines < minLines || bytes.size() < aboutBytes) {
            bytes += Line();
            ++lines;
        }
        return bytes;
    }

    // The log starts with 12000 to 19999 lines in about one sequence of five, otherwise with 300
    // to 1499. The steps are then drawn one after another, each from the state the one before it
    // left in the members.
    Sequence Generate(std::uint64_t seed, int count)
    {
        Sequence sequence;
        sequence.seed = seed;
        // Now and then a log whose first indexing lasts long enough for the first steps to
        // come while it runs.
        file_ = Lines(Chance(0.2) ? 12000 + Below(8000) : 300 + Below(1200));
        // Copied before the first step, because the file steps change file_.
        sequence.initialBytes = file_;
        // Some sequences slow the builds, so that their reports reach the list as they read.
        sequence.slowBuilds = version_ >= 2 && Chance(0.25);
        for (int i = 0; i < count; ++i)
            sequence.steps.push_back(Next());
        return sequence;
    }

private:
    // Draws the moment first, then tries steps until one fits the state of the log and the
    // program. The tries come to an end because Refresh and Tick are allowed in every state.
    Step Next()
    {
        Step step;
        const std::uint64_t moment = Below(100);
        // Of 100 draws, 35 act at once, 25 after a few events and 40 once settled.
        step.moment = moment < 35 ? Moment::AtOnce : moment < 60 ? Moment::FewEvents : Moment::Settled;
        // Drawn for every step, though it has a meaning for FewEvents alone.
        step.dispatches = 1 + static_cast<int>(Below(3));
        // Rare shapes often: a refresh soon after a selection that reaches the last row, or after
        // an open last line grew; a bookmark gone to soon after a filter, while its run goes on.
        const std::optional<StepKind> wanted = version_ >= 2 ? std::exchange(followUp_, std::nullopt) : std::nullopt;
        // A follow-up gets a 70% chance in each round of the loop. It was taken out of followUp_
        // above, so it is given up if another step comes first.
        for (;;) {
            // Each try starts from a clean copy, since a refused step may already have its kind
            // and bytes filled in.
            Step tried = step;
            if (wanted && Chance(0.7) && ProgramStep(tried, wanted))
                return Remember(tried);
            // About a quarter of the tries go to the file. A refused try has still used up draws,
            // line numbers and perhaps a generation, which belongs to the sequence as much as the
            // rest.
            if (Chance(0.26) ? FileStep(tried) : ProgramStep(tried))
                return Remember(tried);
        }
    }

    // Returns the step unchanged and may leave in followUp_ the kind that Next should prefer the
    // next time.
    Step Remember(const Step& step)
    {
        // Leaves before any draw, so that version 1 sequences stay as they were.
        if (version_ < 2)
            return step;
        switch (step.kind) {
        case StepKind::SelectAll:
        case StepKind::ShiftDown:
        case StepKind::ShiftClick:
        case StepKind::End:
        case StepKind::CtrlEnd:
            // That makes 20% for a refresh and 20% for a tick.
            if (Chance(0.4))
                followUp_ = Chance(0.5) ? StepKind::Refresh : StepKind::Tick;
            break;
        case StepKind::GrowLastLine:
            if (Chance(0.6))
                followUp_ = StepKind::Tick;
            break;
        case StepKind::QuickFilter:
        case StepKind::NumberedFilter:
        case StepKind::FilterBy:
        case StepKind::ToggleFilter:
            // One time in eight for each direction.
            if (Chance(0.25))
                followUp_ = Chance(0.5) ? StepKind::NextBookmark : StepKind::PreviousBookmark;
            break;
        default:
            break;
        }
        return step;
    }

    // The state decides which changes are possible. On success the change is already made to file_
    // and the flags; on false both are as before, and Next tries again.
    bool FileStep(Step& step)
    {
        // Offsets in the log as it stands before the change.
        const std::vector<std::uint64_t> starts = EntryStarts(file_);
        const std::size_t entries = starts.size();
        // This must be asked before file_.empty(), since deleting the log empties file_ as well.
        if (deleted_) {
            step.kind = StepKind::BringBack;
            step.bytes = NewLines(2 + Below(400), 0);
        } else if (file_.empty()) {
            // An emptied log is written again, with two lines at least.
            if (Chance(0.6)) {
                step.kind = StepKind::AppendLines;
                step.appended = Lines(2 + Below(6));
            } else {
                step.kind = StepKind::RewriteLonger;
                step.bytes = NewLines(2 + Below(400), 0);
            }
        } else {
            // Out of 100: 40 append lines, 6 a burst, 7 rewrite shorter, 6 longer, 5 at the same
            // size, and 8 change the last entry. The draws 72 to 77 grow the last line or, when
            // the coin or the version says no, join 78 and 79 in cutting the log. Then 4 empty it,
            // 8 rename and 8 delete.
            const std::uint64_t pick = Below(100);
            if (pick < 40) {
                step.kind = StepKind::AppendLines;
                step.appended = Lines(1 + Below(8));
            } else if (pick < 46) {
                // Just more than the text source follows in the foreground, or now and then
                // several times that, which a build reads long enough for its reports to show.
                step.kind = StepKind::AppendBurst;
                // Version 2 takes four to six times the threshold in one burst of four. Version 1
                // stays with the threshold and 4096 bytes.
                const std::uint64_t size = version_ >= 2 && Chance(0.25)
                                               ? 4 * GrowthThreshold + Below(2 * GrowthThreshold)
                                               : GrowthThreshold + 4096;
                // The loop goes on at equality too, so the burst ends up larger than the size
                // drawn.
                while (step.appended.size() <= size)
                    step.appended += Line();
            } else if (pick < 53) {
                // Too little room for two new lines that are still shorter together.
                if (file_.size() < 400)
                    return false;
                step.kind = StepKind::RewriteShorter;
                // For 12000 bytes the target is 6000 to 9999, and half of it, 3000 to 4999, is
                // what NewLines is asked for.
                const std::uint64_t target = file_.size() / 2 + Below(file_.size() / 3);
                step.bytes = NewLines(2, target / 2);
                // One long line at the end can carry the new log past the old size; the try is
                // then dropped.
                if (step.bytes.size() >= file_.size())
                    return false;
            } else if (pick < 59) {
                step.kind = StepKind::RewriteLonger;
                // The new log is at least one byte longer than the old one, as NewLines does not
                // stop short of the size.
                step.bytes = NewLines(2, file_.size() + 1 + Below(20000));
            } else if (pick < 64) {
                step.kind = StepKind::RewriteSameSize;
                step.bytes = SameSize();
                if (step.bytes.empty())
                    return false;
            } else if (pick < 72) {
                // The last entry's words written again in place, its size and write time as they
                // were; only where no digest of the refresh covers it.
                const std::size_t words = file_.find(';', starts.back());
                // Refused for a lone entry, for one starting too near the front, for one cut
                // before its semicolon, and where fewer than 12 bytes are left from the semicolon
                // on. The npos test has to come before the subtraction.
                if (entries < 2 || starts.back() < DigestBytes + 64 || words == std::string::npos ||
                    file_.size() - words < 12)
                    return false;
                step.kind = StepKind::ChangeLastEntry;
                // The time, level, numbers and user stay; what follows the semicolon up to the end
                // of the file is replaced by as many bytes, its line break included.
                step.offset = words + 1;
                step.appended = file_.substr(words + 1);
                // Letters move by 1 to 24 places out of 26, so none stays the same. A "y" with a
                // draw of 1 gives 24 + 1 + 1 = 26, which wraps round to "a". Spaces and the line
                // break are left alone.
                for (char& c : step.appended)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>('a' + (c - 'a' + 1 + Below(24)) % 26);
            } else if (pick < 78 && version_ >= 2 && Chance(0.5)) {
                // The writer adds to an open last line: an error line, now and then a long one.
                step.kind = StepKind::GrowLastLine;
                // After a line break there is no open line, so a new one is begun; otherwise 3 to
                // 32 words are added to the open one.
                if (file_.back() == '\n') {
                    step.appended = Line(50, Chance(0.5));
                    // Without its line break the line stays open, for a later step to add to.
                    step.appended.pop_back();
                } else {
                    for (std::uint64_t i = 0, n = 3 + Below(30); i < n; ++i)
                        step.appended += std::string(" ") + Words[Below(WordCount)];
                }
            } else if (pick < 80) {
                // With fewer than four entries, entries - 3 below would be zero or wrap round.
                if (entries < 4)
                    return false;
                step.kind = StepKind::Truncate;
                // With 10 entries, 2 to 8 are kept, so at least two go.
                const std::size_t keep = 2 + Below(entries - 3);
                // The cut falls at the start of the first entry dropped. For a cut within a line,
                // with starts at 100 and 160, the offset is 101 to 158: at least one byte of the
                // line stays and at least one byte of its text goes. Either way keep entries
                // remain.
                step.offset = starts[keep];
                // Now and then in the middle of a line: its first part is the last entry.
                if (Chance(0.3))
                    step.offset = starts[keep - 1] + 1 + Below(starts[keep] - starts[keep - 1] - 2);
            } else if (pick < 84) {
                // The file stays, with no bytes in it; Delete takes the file itself away.
                step.kind = StepKind::Empty;
            } else if (pick < 92) {
                step.kind = StepKind::RenameOver;
                step.bytes = NewLines(2 + Below(300), 0);
            } else {
                step.kind = StepKind::Delete;
            }
        }
        // Written in place other than at its end: the program reads other bytes where it
        // indexed entries until a refresh, so only a refresh makes sense until then.
        const bool appended = step.kind == StepKind::AppendLines || step.kind == StepKind::AppendBurst;
        // Asked before the change is made, since it depends on the old last byte. Lines appended
        // after a line break leave the indexed entries alone, but after an open last line they
        // lengthen an entry already indexed. The flag is only raised here; a refresh or tick that
        // finds the file lowers it.
        if (!deleted_ && step.kind != StepKind::RenameOver && step.kind != StepKind::Delete &&
            step.kind != StepKind::BringBack && (!appended || (!file_.empty() && file_.back() != '\n')))
            stale_ = true;
        bool exists = !deleted_;
        // The generator uses the function that callers have for replaying a step, so its own copy
        // of the log follows the same rules as theirs.
        ApplyFileStep(step, file_, exists);
        deleted_ = !exists;
        // Counted after the change, so Describe tells how many entries the step leaves.
        step.entries = deleted_ ? 0 : EntryStarts(file_).size();
        return true;
    }

    // The log written anew at the same size; empty when it cannot be.
    std::string SameSize()
    {
        const std::uint64_t size = file_.size();
        // Below this there is no room for a whole line and the 200 bytes kept for the last one.
        if (size < 300)
            return {};
        ++generation_;
        std::string bytes;
        // Whole lines are added while 200 bytes remain, so left below is at least 199 and cannot
        // wrap round.
        for (;;) {
            const std::string line = Line();
            if (bytes.size() + line.size() + 200 > size)
                break;
            bytes += line;
        }
        // The last line takes up what is left.
        std::string last = Line();
        last.pop_back();
        // One byte is kept for the final line break: of 1000 bytes with 700 written, 299 are left
        // for the text.
        const std::uint64_t left = size - bytes.size() - 1;
        if (last.size() > left)
            last.resize(left);
        // A short last line is filled up with x, and with a space wherever the length is a
        // multiple of six.
        while (last.size() < left)
            last += last.size() % 6 == 0 ? ' ' : 'x';
        // Given up when no whole line fitted before the last one, as with a long first line, or
        // when the last one ends in a space. FileStep takes the empty result as a refusal.
        if (last.empty() || last.back() == ' ' || bytes.empty())
            return {};
        return bytes + last + "\n";
    }

    // Picks a kind by weight, or takes the wanted one, and fills in the fields that kind uses.
    // False means that the state does not allow it; no member but rng_ has changed then.
    bool ProgramStep(Step& step, std::optional<StepKind> wanted = std::nullopt)
    {
        const std::uint64_t pick = Below(1000);
        // While the program's log could not be opened (it was empty at a refresh), only a
        // refresh and moves make sense.
        const bool failed = failed_;
        // whileFailed marks the kinds that can be used while the program has no open log.
        struct Weighted {
            StepKind kind;
            int weight;
            bool whileFailed;
        };
        // The place in the table matters: the first 22 rows are what version 1 draws from, so new
        // kinds go at the end and the earlier weights stay.
        static const Weighted table[] = {
            {StepKind::Refresh, 80, true},
            {StepKind::Tick, 60, true},
            {StepKind::QuickFilter, 40, false},
            {StepKind::NumberedFilter, 45, false},
            {StepKind::FilterBy, 20, false},
            {StepKind::FilterNone, 30, false},
            {StepKind::ToggleFilter, 30, false},
            {StepKind::RangeSetBegin, 12, false},
            {StepKind::RangeSetEnd, 12, false},
            {StepKind::RangeClear, 12, false},
            {StepKind::ClickRow, 55, true},
            {StepKind::End, 30, true},
            {StepKind::CtrlEnd, 15, false},
            {StepKind::SelectAll, 15, false},
            {StepKind::ShiftDown, 20, false},
            {StepKind::ShiftClick, 20, false},
            {StepKind::GoTo, 45, true},
            {StepKind::FindNext, 25, false},
            {StepKind::NextBookmark, 20, false},
            {StepKind::ToggleBookmark, 25, false},
            {StepKind::ReceivedTime, 10, true},
            {StepKind::PaneSelect, 35, false},
            // The steps of the second version of the generator.
            {StepKind::PreviousBookmark, 12, false},
            {StepKind::BookmarksDialogGoTo, 10, false},
            {StepKind::TickBox, 15, false},
            {StepKind::TypeQuickText, 12, false},
            {StepKind::GoToTime, 3, false},
        };
        constexpr std::size_t FirstVersionKinds = 22;
        const std::size_t kinds = version_ >= 2 ? std::size(table) : FirstVersionKinds;
        int total = 0;
        for (std::size_t i = 0; i < kinds; ++i)
            total += table[i].weight;
        // Walks down the weights. In version 2 a pick of 200 passes Refresh (80), Tick (60) and
        // QuickFilter (40), and the 20 left over falls within NumberedFilter's 45.
        int at = static_cast<int>(pick % static_cast<std::uint64_t>(total));
        const Weighted* chosen = &table[0];
        for (std::size_t i = 0; i < kinds; ++i) {
            const Weighted& w = table[i];
            // A wanted kind is found by its name and its weight is ignored, but whether the state
            // allows it is still tested below.
            if (wanted ? w.kind == *wanted : at < w.weight) {
                chosen = &w;
                break;
            }
            at -= w.weight;
        }
        if (failed && !chosen->whileFailed)
            return false;
        // The indexed offsets no longer fit the file, so a step that reads entries would compare
        // unlike things.
        if (stale_ && chosen->kind != StepKind::Refresh && chosen->kind != StepKind::Tick &&
            chosen->kind != StepKind::ReceivedTime)
            return false;
        step.kind = chosen->kind;
        // Once the log is deleted, file_ is empty, so the count from the last refresh stands for
        // what the program still shows.
        const std::size_t entries = deleted_ ? lastEntries_ : EntryStarts(file_).size();
        switch (step.kind) {
        case StepKind::Refresh:
        case StepKind::Tick:
            // The program finds the file as it is; an empty one it cannot open.
            if (!deleted_) {
                // A deleted log skips this, leaving both flags as they were.
                failed_ = file_.empty();
                stale_ = false;
            }
            lastEntries_ = entries;
            break;
        case StepKind::QuickFilter:
            // The first version knew the first four.
            step.number = static_cast<int>(Below(version_ >= 2 ? QuickFilters().size() : 4));
            break;
        case StepKind::NumberedFilter: {
            const std::uint64_t n = Below(100);
            // Shares of 30, 25, 15, 10 and 20 for the filters 1 to 5, counted from one, unlike the
            // quick filters.
            step.number = n < 30 ? 1 : n < 55 ? 2 : n < 70 ? 3 : n < 80 ? 4 : 5;
            break;
        }
        case StepKind::ClickRow:
        case StepKind::ShiftClick:
            // A fraction of the rows shown, as the generator does not know how many there will be.
            step.at = Real();
            break;
        case StepKind::GoTo: {
            const std::uint64_t how = Below(100);
            if (how < 25 && entries > 0) {
                // One of the last four entries: with 10 entries, 6 to 9.
                step.entry = static_cast<unsigned>(entries - 1 - Below(std::min<std::size_t>(entries, 4)));
            } else if (how < 55 && !file_.empty()) {
                // A long entry, whose text the Message pane scrolls.
                const std::vector<std::string> all = SplitEntries(file_);
                std::vector<unsigned> longOnes;
                for (unsigned e = 0; e < all.size(); ++e)
                    if (all[e].size() > 1000)
                        longOnes.push_back(e);
                // Without a long entry any number is taken, up to two past the last entry's
                // successor: with 10 entries 0 to 12, so that numbers beyond the end are tried
                // too.
                step.entry = longOnes.empty() ? static_cast<unsigned>(Below(entries + 3))
                                              : longOnes[Below(longOnes.size())];
            } else {
                step.entry = static_cast<unsigned>(Below(entries + 3));
            }
            break;
        }
        case StepKind::FindNext:
            step.number = static_cast<int>(Below(FindTexts().size()));
            break;
        case StepKind::BookmarksDialogGoTo:
            step.number = static_cast<int>(Below(8));
            break;
        case StepKind::TickBox:
            step.number = 1 + static_cast<int>(Below(NumberedFilters().size()));
            break;
        case StepKind::TypeQuickText:
            step.number = static_cast<int>(Below(QuickFilters().size()));
            break;
        case StepKind::ReceivedTime:
            step.number = static_cast<int>(Below(100000));
            break;
        case StepKind::PaneSelect:
            // Up to four notches of the wheel. The two ends are drawn apart, so the second may lie
            // before the first.
            step.number = static_cast<int>(Below(5));
            step.at = Real();
            step.at2 = Real();
            break;
        default:
            break;
        }
        return true;
    }

    std::mt19937_64 rng_;
    // The log after the steps so far; empty both when it was emptied and when it was deleted,
    // which deleted_ tells apart.
    std::string file_;
    // Goes on across generations, so a log written anew does not reuse numbers.
    unsigned number_ = 0;
    unsigned generation_ = 1;
    bool deleted_ = false;
    // Set when a refresh or tick met an empty log, and cleared by one that finds lines in it.
    bool failed_ = false;
    // The log was changed in place and the program has not refreshed since.
    bool stale_ = false;
    // The count at the last refresh or tick, zero until the first.
    std::size_t lastEntries_ = 0;
    std::optional<StepKind> followUp_;
    int version_ = 2;
};

// Cuts off rather than rounds: 0.999 gives 99%.
std::string Percent(double at)
{
    return std::to_string(static_cast<int>(at * 100)) + "%";
}

} // namespace

// Makes the step's change to a copy of the log held in memory. Program steps leave both arguments
// alone. The offsets fit only if the steps are applied in order, starting from the sequence's
// initial bytes.
void ApplyFileStep(const Step& step, std::string& bytes, bool& exists)
{
    switch (step.kind) {
    case StepKind::AppendLines:
    case StepKind::AppendBurst:
    case StepKind::GrowLastLine:
        bytes += step.appended;
        break;
    case StepKind::RewriteShorter:
    case StepKind::RewriteLonger:
    case StepKind::RewriteSameSize:
    case StepKind::RenameOver:
    case StepKind::BringBack:
        bytes = step.bytes;
        exists = true;
        break;
    case StepKind::ChangeLastEntry:
        // Exactly as many bytes are replaced as are put in, so the size stays.
        bytes.replace(step.offset, step.appended.size(), step.appended);
        break;
    case StepKind::Truncate:
        bytes.resize(step.offset);
        break;
    case StepKind::Empty:
        bytes.clear();
        break;
    case StepKind::Delete:
        // Cleared as well, so that nothing of the old log remains when BringBack writes another.
        bytes.clear();
        exists = false;
        break;
    default:
        break;
    }
}

// A new generator for each call, so sequences do not affect one another. The seed is passed twice:
// once to start the draws, once to be kept in the sequence.
Sequence GenerateSequence(std::uint64_t seed, int stepCount, int version)
{
    return Generator(seed, version).Generate(seed, stepCount);
}

// Puts the moment before the action, as in "once settled: append 3 lines to the log (1,203
// entries)". The numbers are the step's own, and filters and search texts are looked up in the
// same lists the steps index.
std::string Describe(const Step& step)
{
    std::ostringstream out;
    switch (step.moment) {
    case Moment::AtOnce:
        out << "at once: ";
        break;
    case Moment::FewEvents:
        out << "after " << step.dispatches << " round" << (step.dispatches > 1 ? "s" : "") << " of events: ";
        break;
    case Moment::Settled:
        out << "once settled: ";
        break;
    }
    const std::string entries = " (" + Thousands(step.entries) + " entries)";
    switch (step.kind) {
    case StepKind::AppendLines:
        out << "append " << SplitEntries(step.appended).size() << " lines to the log" << entries;
        break;
    case StepKind::AppendBurst:
        out << "append " << Thousands(step.appended.size()) << " bytes (" << SplitEntries(step.appended).size()
            << " lines) to the log" << entries;
        break;
    case StepKind::RewriteShorter:
        out << "write the log anew in place, shorter" << entries;
        break;
    case StepKind::RewriteLonger:
        out << "write the log anew in place, longer" << entries;
        break;
    case StepKind::RewriteSameSize:
        out << "write the log anew in place, the same size" << entries;
        break;
    case StepKind::ChangeLastEntry:
        out << "write the log's last entry again in place, same size, write time put back" << entries;
        break;
    case StepKind::GrowLastLine:
        out << "add " << Thousands(step.appended.size()) << " bytes to the log's open last line" << entries;
        break;
    case StepKind::Truncate:
        out << "cut the log to " << Thousands(step.offset) << " bytes" << entries;
        break;
    case StepKind::Empty:
        out << "empty the log";
        break;
    case StepKind::RenameOver:
        out << "rename another log over it" << entries;
        break;
    case StepKind::Delete:
        out << "delete the log";
        break;
    case StepKind::BringBack:
        out << "bring the log back" << entries;
        break;
    case StepKind::Refresh:
        out << "F5 (Refresh)";
        break;
    case StepKind::Tick:
        out << "a tick of Auto Refresh";
        break;
    case StepKind::QuickFilter:
        // The text is shown because the quick filters have one key in common.
        out << "quick filter " << QuickFilters()[static_cast<std::size_t>(step.number)].text;
        break;
    case StepKind::NumberedFilter:
        // The number counts from one and the list from zero.
        out << "Ctrl+" << step.number << " (filter \"" << NumberedFilters()[static_cast<std::size_t>(step.number - 1)].key
            << "\": " << NumberedFilters()[static_cast<std::size_t>(step.number - 1)].text << ")";
        break;
    case StepKind::FilterBy:
        out << "Filter By the message of the selected rows";
        break;
    case StepKind::FilterNone:
        out << "Ctrl+0 (no filter)";
        break;
    case StepKind::ToggleFilter:
        out << "F4 (Toggle Filter)";
        break;
    case StepKind::RangeSetBegin:
        out << "Set Begin of the range on the selected row";
        break;
    case StepKind::RangeSetEnd:
        out << "Set End of the range on the selected row";
        break;
    case StepKind::RangeClear:
        out << "Clear Range";
        break;
    case StepKind::ClickRow:
        out << "click on the row " << Percent(step.at) << " down the rows shown";
        break;
    case StepKind::End:
        out << "End";
        break;
    case StepKind::CtrlEnd:
        out << "Ctrl+End";
        break;
    case StepKind::SelectAll:
        out << "Ctrl+A";
        break;
    case StepKind::ShiftDown:
        out << "Shift+Down";
        break;
    case StepKind::ShiftClick:
        out << "Shift+click on the row " << Percent(step.at) << " down the rows shown";
        break;
    case StepKind::GoTo:
        out << "Go To Entry " << step.entry;
        break;
    case StepKind::FindNext:
        out << "Find Next \"" << FindTexts()[static_cast<std::size_t>(step.number)] << "\"";
        break;
    case StepKind::NextBookmark:
        out << "Next Bookmark (F2)";
        break;
    case StepKind::PreviousBookmark:
        out << "Previous Bookmark (Shift+F2)";
        break;
    case StepKind::BookmarksDialogGoTo:
        out << "the Bookmarks dialog's Go To on its row " << step.number << " (counted round)";
        break;
    case StepKind::TickBox:
        out << "tick or untick the box of filter " << step.number;
        break;
    case StepKind::TypeQuickText:
        out << "type over the quick filter's text in the filter editor: "
            << QuickFilters()[static_cast<std::size_t>(step.number)].text;
        break;
    case StepKind::GoToTime:
        out << "Go To Time";
        break;
    case StepKind::ToggleBookmark:
        out << "toggle the bookmarks of the selected rows";
        break;
    case StepKind::ReceivedTime:
        out << "a time received from a synchronised window";
        break;
    case StepKind::PaneSelect:
        out << "in the Message pane: " << step.number << " notches of the wheel down, then text selected from "
            << Percent(step.at) << " to " << Percent(step.at2);
        break;
    }
    return out.str();
}

} // namespace viewmodel
