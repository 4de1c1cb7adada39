/*
 * Searches one column of each received entry for two expressions and passes a hit, with its
 * identifier and context text, to OnFirstMatch or OnSecondMatch. The constructor prepares both
 * searchers once; run() then takes batches from input_ until a null one and returns each through
 * output_. SetInput must therefore be called before the agent starts.
 */
#include "tools/ToolConsumerStage.h"

#include "core/LogEntry.h"

ToolConsumerStage::ToolConsumerStage(LogSource* source, int searchColumn, const boost::regex* first,
                                     const boost::regex* second, int contextColumn)
    : source_(source), searchColumn_(searchColumn), first_(first), second_(second), contextColumn_(contextColumn)
{
    firstSearch_.Build(first_);
    secondSearch_.Build(second_);
    sharedScan_ = SimplePattern::SharesLead(firstSearch_.simple, secondSearch_.simple);
}

void ToolConsumerStage::Searcher::Build(const boost::regex* expression)
{
    re = expression;
    if (!re)
        return;
    // The prefilter is built only for an expression without a simple form, the same order in which
    // Search tries them.
    if (!simple.Build(*re))
        filter.Build(re->str(), true);
}

bool ToolConsumerStage::Searcher::Search(const char* text, std::size_t& length, boost::cmatch& match,
                                         std::string_view& group) const
{
    if (simple.Usable())
        return simple.Search(text, group);
    if (!re)
        return false;
    // Measured at most once per entry, as the caller's variable carries the length on to the
    // second search.
    if (length == std::string::npos)
        length = std::char_traits<char>::length(text);
    // The prefilter takes a 32-bit length, so a longer text goes straight to the engine.
    if (length <= 0xFFFFFFFFu && !filter.MayMatch(text, unsigned(length)))
        return false;
    if (!boost::regex_search(text, text + length, match, *re))
        return false;
    group = MatchIdentifier(match);
    return true;
}

ToolConsumerStage::~ToolConsumerStage()
{
    wait();
}

AgentStatus ToolConsumerStage::Cancel(const std::function<void()>& ordered)
{
    // Must precede the wait: a loader blocked on a returned batch wakes on this null and sends its
    // end marker, which lets run() finish.
    output_.Send(nullptr);
    if (ordered)
        ordered();
    return wait();
}

std::string_view ToolConsumerStage::ContextText(LogEntry& entry) const
{
    if (contextColumn_ < 0)
        return std::string_view();
    const char* text = entry.GetColumnText(contextColumn_);
    return text ? std::string_view(text) : std::string_view();
}

void ToolConsumerStage::ProcessEntry(LogEntry& entry, std::uint32_t number)
{
    const char* text = entry.GetColumnText(searchColumn_);
    if (!text)
        return;
    std::string_view identifier;
    if (sharedScan_) {
        const int which = SimplePattern::SearchEither(firstSearch_.simple, secondSearch_.simple, text, identifier);
        if (which == 1)
            OnFirstMatch(entry, number, identifier, ContextText(entry));
        else if (which == 2)
            OnSecondMatch(entry, number, identifier, ContextText(entry));
        return;
    }
    std::size_t length = std::string::npos;
    if (firstSearch_.Search(text, length, match_, identifier))
        OnFirstMatch(entry, number, identifier, ContextText(entry));
    else if (secondSearch_.Search(text, length, match_, identifier))
        OnSecondMatch(entry, number, identifier, ContextText(entry));
}

void ToolConsumerStage::run()
{
    stopwatch_.Start();
    // This first wait counts as run time; the later ones are paused time.
    std::shared_ptr<EntryList> batch = input_->Receive();
    while (batch) {
        std::uint32_t number = batch->first;
        for (const std::shared_ptr<LogEntry>& entry : batch->entries) {
            try {
                ProcessEntry(*entry, number);
            } catch (const std::exception&) {
                // The entry is skipped; the run goes on.
            }
            // Also reached after a caught exception, so a skipped entry is still cleared and still
            // uses up its number.
            entry->Clear();
            ++number;
        }
        // The loader refills this same list, so it must not be touched here once sent.
        output_.Send(std::move(batch));
        stopwatch_.Pause();
        batch = input_->Receive();
        stopwatch_.Resume();
    }
    stopwatch_.Stop();
    done();
}

std::string_view MatchIdentifier(const boost::cmatch& match)
{
    if (match.size() < 2 || !match[1].matched)
        return std::string_view();
    return std::string_view(match[1].first, std::size_t(match[1].second - match[1].first));
}
