#include "view/data/FindRun.h"

#include "core/Formatting.h"
#include "core/MessageBox.h"
#include "filterlang/BoolExp.h"
#include "filterlang/BoyerMooreSearcher.h"

#include <boost/regex.hpp>

#include <cstring>
#include <sstream>

struct FindRun::Matcher {
    std::shared_ptr<bel::LogEntrySymbolTable> table;
    std::unique_ptr<bel::BoolExp> expression;
    bel::impl::BoyerMooreSearcher searcher;
    boost::regex regex;
    // The column read once the entry cache is full.
    int readColumn = -1;
};

namespace {

std::string Thousands(unsigned value)
{
    std::ostringstream out;
    WriteThousands(static_cast<std::uint32_t>(value), out);
    return out.str();
}

bool HasRegexCharacter(const std::string& text)
{
    return text.find_first_of(".[{()\\*+?|^$") != std::string::npos;
}

} // namespace

FindRun::FindRun(const FindSettings& settings, int itemCount, LogSource* source, const FindIndexState* indexThread)
    : settings(settings), itemCount(itemCount), source(source), indexThread(indexThread)
{
}

int FindRun::StopItem(const FindSettings& s, int n, int count)
{
    if (s.wrapSearch)
        return s.searchUp ? (n + 1 >= count ? -1 : n + 1) : (n - 1 < -1 ? -1 : n - 1);
    return s.searchUp ? 0 : count - 1;
}

int FindRun::InitialRange(const FindSettings& s, int n, int count)
{
    int range;
    if (s.wrapSearch)
        range = count - 1;
    else if (s.searchUp)
        range = n;
    else
        range = count - n - 1;
    return range < 1 ? 1 : range;
}

std::string FindRun::FormatParseErrors(const std::string& text, const bel::ParseErrors& errors)
{
    std::string out = "Boolean expression parsing error:\n";
    int i = 0;
    for (const auto& [position, message] : errors) {
        out += std::to_string(++i) + ": " + message;
        const std::size_t p = std::min<std::size_t>(position, text.size());
        if (position != 0) {
            // Line feeds in front of the position: one standing at it belongs to its line.
            std::size_t lines = 1;
            std::size_t lastFeed = std::string::npos;
            for (std::size_t k = 0; k < p; ++k) {
                if (text[k] == '\n') {
                    ++lines;
                    lastFeed = k;
                }
            }
            out += " on line " + std::to_string(lines);
            if (lastFeed != std::string::npos)
                out += " at position " + std::to_string(p - lastFeed);
        }
        out += "\n";
    }
    return out;
}

std::string FindRun::ColumnName() const
{
    if (!source || settings.column < 0)
        return std::string();
    const char* name = source->GetColumnName(settings.column);
    return name ? name : "";
}

std::string FindRun::TypeName() const
{
    const char* name = source ? source->GetEntryTypeName(settings.entryType) : nullptr;
    return name ? name : "";
}

std::string FindRun::OptionSuffixes() const
{
    std::string out;
    if (settings.searchUp)
        out += ", Backwards";
    if (settings.matchCase)
        out += ", Match Case";
    if (settings.wholeWord)
        out += ", Whole Word";
    if (settings.regularExpression)
        out += ", Regular Expression";
    if (settings.booleanExpression)
        out += ", Boolean Expression";
    if (settings.wrapSearch)
        out += ", Wrap Search";
    return out;
}

bool FindRun::PrepareMatcher(FindRunHost& host, Matcher& m)
{
    m.readColumn = settings.column;
    if (settings.column < 0)
        return true;
    if (settings.regularExpression) {
        try {
            boost::regex::flag_type flags = boost::regex::ECMAScript;
            if (!settings.matchCase)
                flags |= boost::regex::icase;
            m.regex.imbue(std::locale::classic());
            m.regex.assign(settings.text, flags);
        } catch (const boost::regex_error& e) {
            const int code = ::RegexErrorCode(e.code());
            host.ShowError(std::string("Regular expression parsing error:\n") + e.what() +
                           "\nError=" + std::to_string(code) + ", " + ::RegexErrorText(code));
            return false;
        }
        return true;
    }
    if (settings.booleanExpression) {
        std::string text = settings.text;
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        try {
            bel::ParseErrors errors;
            if (!m.expression->Parse(text, errors)) {
                host.ShowError(FormatParseErrors(text, errors));
                return false;
            }
        } catch (const std::exception& e) {
            host.ShowError(std::string("Boolean expression parsing error:\n") + e.what());
            return false;
        }
        // An expression may read any column: all of them, or the one it names.
        m.readColumn = m.table->GetSingleReferencedColumn();
        return true;
    }
    m.searcher.Compile(settings.text.c_str(), settings.matchCase, settings.wholeWord);
    return true;
}

bool FindRun::Matches(Matcher& m, LogEntry* entry)
{
    if (settings.column < 0)
        return entry->GetEntryType() == settings.entryType;
    const char* raw = entry->GetColumnText(settings.column);
    const char* text = raw ? raw : "";
    bool matched;
    if (settings.regularExpression) {
        try {
            matched = boost::regex_search(text, m.regex, boost::match_any);
        } catch (const std::exception&) {
            matched = false;
        }
    } else if (settings.booleanExpression) {
        m.table->SetEntry(entry);
        int steps = 0;
        matched = m.expression->Evaluate(steps);
    } else {
        const std::size_t length = std::strlen(text);
        if (settings.text.empty())
            matched = length == 0;
        else if (length < settings.text.size())
            matched = false;
        else if (settings.matchCase)
            matched = m.searcher.Search(text, static_cast<unsigned>(length)) >= 0;
        else
            matched = m.searcher.SearchNoCase(text, static_cast<unsigned>(length)) >= 0;
    }
    if (matched && settings.maximumIndent != -1)
        matched = entry->GetIndent() <= settings.maximumIndent;
    return matched;
}

void FindRun::WidenRange(int startItem)
{
    if (progress_->GetMaximum() >= itemCount - 1)
        return;
    if (settings.wrapSearch)
        progress_->SetRange(itemCount - 1);
    else if (settings.searchUp)
        progress_->SetRange(startItem);
    else
        progress_->SetRange(itemCount - startItem - 1);
}

void FindRun::UpdateProgress(FindRunHost& host, int startItem, int& tested)
{
    const unsigned elapsed = host.GetTickCount() - startTick_;
    if (!progress_->HasWindow() && elapsed >= 2000) {
        std::string title = "Searching";
        if (settings.searchUp)
            title += " Backwards";
        const std::string what = settings.column < 0 ? TypeName() : settings.text;
        title += " for \"" + what + "\"";
        std::string options;
        auto add = [&options](const char* option) {
            if (!options.empty())
                options += ", ";
            options += option;
        };
        if (settings.matchCase)
            add("Match Case");
        if (settings.wholeWord)
            add("Whole Word");
        if (settings.regularExpression)
            add("Regular Expression");
        else if (settings.booleanExpression)
            add("Boolean Expression");
        if (settings.wrapSearch)
            add("Wrap Search");
        progress_->Create(title, settings.column < 0 ? TypeName() : ColumnName(), options);
        lastStep_ = 0;
        progress_->SetProgress(tested);
    }
    ++tested;
    const unsigned step = elapsed / 256;
    if (step <= lastStep_)
        return;
    lastStep_ = step;
    WidenRange(startItem);
    ++speedSamples;
    if (speedSamples <= 6) {
        if (elapsed > 0)
            speedSum += static_cast<unsigned>((static_cast<std::uint64_t>(tested) * 1000 + elapsed / 2) / elapsed);
    } else {
        progress_->SetSpeedText(Thousands(speedSum / 6) + " entries/second");
        speedSum = 0;
        speedSamples = 0;
    }
    if (progress_->HasWindow()) {
        progress_->PumpMessages();
        progress_->SetProgress(tested);
        progress_->UpdateText(tested);
    }
}

void FindRun::ReportFound(FindRunHost& host, unsigned entry, bool showFoundText, bool clearSelection)
{
    const bool plain = !settings.regularExpression && !settings.booleanExpression;
    if (host.SelectFoundEntries() && source && settings.column >= 0 && settings.column == source->GetMessageColumn()) {
        if (plain)
            host.ShowFoundEntry(entry, settings.text, settings.matchCase, settings.wholeWord);
        else
            host.GoToEntry(entry, true);
    } else {
        host.GoToEntry(entry, clearSelection);
    }
    if (!showFoundText)
        return;
    if (settings.column < 0)
        host.SetStatusText("Found message type \"" + TypeName() + "\".", 0);
    else
        host.SetStatusText("Found \"" + settings.text + " \" in " + ColumnName() + OptionSuffixes(), 0);
}

void FindRun::ReportNotFound(FindRunHost& host, bool cancelled)
{
    progress_->SetProgress(progress_->GetMaximum());
    progress_->UpdateText(progress_->GetMaximum());
    if (cancelled)
        return;
    host.Beep();
    if (settings.column < 0)
        host.SetStatusText("Message type '" + TypeName() + "' not found.", MB_ICONINFORMATION);
    else
        host.SetStatusText("Match not found: \"" + settings.text + " \" in " + ColumnName() + OptionSuffixes(),
                           MB_ICONINFORMATION);
    if (progress_->HasWindow())
        progress_->ShowNotFoundAndWait();
}

FindRun::Result FindRun::Execute(FindRunHost& host, const bel::UserVariables& variables, bool showFoundText,
                                 bool clearSelection)
{
    speedSum = 0;
    speedSamples = 0;
    if (settings.text.empty() && settings.entryType < 0)
        return Result::Failed;
    const bool regexBefore = settings.regularExpression;
    if (settings.regularExpression && !HasRegexCharacter(settings.text))
        settings.regularExpression = false;
    struct PutBack {
        FindSettings& s;
        bool value;
        ~PutBack() { s.regularExpression = value; }
    } putBack{settings, regexBefore};

    int n = host.GetFirstSelectedItem();
    const int count = itemCount;
    const int stop = StopItem(settings, n, count);
    progress_ = host.MakeProgress();
    progress_->SetRange(InitialRange(settings, n, count));
    startTick_ = host.GetTickCount();
    lastStep_ = 0;

    Matcher matcher;
    matcher.table = bel::MakeLogEntrySymbolTable(source, variables);
    matcher.expression = std::make_unique<bel::BoolExp>(matcher.table);
    if (!PrepareMatcher(host, matcher)) {
        progress_.reset();
        return Result::Failed;
    }
    if (count == 0) {
        ReportNotFound(host, false);
        progress_.reset();
        return Result::NotFound;
    }

    int start = n;
    int tested = 0;
    Result result = Result::NotFound;
    try {
        for (;;) {
            UpdateProgress(host, start, tested);
            const bool cache = host.CacheHasRoom();
            const int column = cache ? -1 : matcher.readColumn;
            bool test = true;
            if (n < 0) {
                n = settings.searchUp ? count - 1 : 0;
                start = n;
            } else if (settings.searchUp ? n - 1 >= 0 : n + 1 < count) {
                n += settings.searchUp ? -1 : 1;
            } else if (IndexRunning() && !(settings.searchUp && !settings.wrapSearch)) {
                // Wait for the index to end before wrapping or stopping.
                progress_->PumpMessages();
                WidenRange(start);
                host.Sleep(500);
                test = false;
            } else if (settings.wrapSearch && stop != -1) {
                n = settings.searchUp ? count - 1 : 0;
            } else {
                break;
            }
            if (test) {
                const unsigned number = host.ItemToEntry(n);
                LogEntry* entry = host.GetEntry(number, cache, column);
                if (entry && Matches(matcher, entry)) {
                    ReportFound(host, number, showFoundText, clearSelection);
                    result = Result::Found;
                    break;
                }
                if (n == stop)
                    break;
            }
            if (n == -1)
                break;
            if (progress_->IsCancelled()) {
                result = Result::Cancelled;
                break;
            }
        }
    } catch (const std::exception& e) {
        host.ShowError(e.what());
        progress_.reset();
        return Result::Failed;
    }
    if (result != Result::Found)
        ReportNotFound(host, result == Result::Cancelled);
    progress_.reset();
    return result;
}
