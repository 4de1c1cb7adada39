/*
 * Turns a filter's text into a running background search and keeps the outcome for reuse. A text
 * is parsed into an expression over the log's columns, paired with a result set found in the cache
 * or made new, and handed to two agents: the load stage sends batches of entries to the filter
 * stage, which evaluates them into the set. Only one pipeline exists at a time, so each start is
 * preceded by a stop that waits for both agents. Result sets and expressions are shared with the
 * agents' threads and have locks of their own. The rest looks after the groups the filters come
 * from, whose modified flags decide what a save writes.
 */
#include "filters/FilterMgr.h"

#include "core/Formatting.h"
#include "core/LogEntryPtr.h"
#include "core/LogGrowthMark.h"
#include "core/MessageBox.h"
#include "filterlang/BoolExp.h"
#include "filterlang/CompileAst.h"
#include "platform/DebugOut.h"
#include "platform/Profile.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <strings.h>

// --- Filter and group element handlers.

bool FilterMgr::FilterExpressionInfo::OnAttribute(const char* name, const char* value)
{
    if (::strcasecmp(name, "label") == 0)
        label = value;
    return true;
}

bool FilterMgr::FilterExpressionInfo::OnText(const char* value)
{
    text = value;
    return true;
}

bool FilterMgr::FilterGroupInfo::OnAttribute(const char* name, const char* value)
{
    if (::strcasecmp(name, "collapsed") == 0)
        collapsed = ::strcasecmp(value, "true") == 0;
    return true;
}

XmlElement* FilterMgr::FilterGroupInfo::OnChildElement(const char* name)
{
    if (::strcasecmp(name, "Filter") == 0) {
        // The placeholder label stands until a "label" attribute replaces it. The vector owns the
        // filter; the raw pointer returned below stays good when the vector grows, because only
        // the shared pointers move.
        filters.push_back(std::make_shared<FilterExpressionInfo>("[Unnamed Filter]", "", id));
        return filters.back().get();
    }
    if (::strcasecmp(name, "FilterGroup") == 0)
        return this;
    return nullptr;
}

namespace {

// Parses the text into the expression; errors go to the user in one box.
bool ParseShowingErrors(bel::BoolExp& expression, const std::string& text)
{
    // Parsing can fail in two ways: with collected errors and a false result, or with an
    // exception. Both end in one box and false, so callers need only the return value.
    try {
        bel::ParseErrors errors;
        if (!expression.Parse(text, errors)) {
            ShowMessageBox(bel::FormatParseErrors(errors), MB_ICONERROR);
            return false;
        }
    } catch (const std::exception& e) {
        ShowMessageBox(std::string("Boolean expression parsing error:\n") + e.what(), MB_ICONERROR);
        return false;
    }
    return true;
}

// Evaluates the expression on an entry read whole, as the filter stage does: an evaluation that
// fails does not match, and its text is given back.
bool EntryMatches(bel::BoolExp& expression, bel::LogEntrySymbolTable& table, LogEntry* entry, std::string& error)
{
    // The filter stage may evaluate the same expression on its thread.
    ScopedLock evaluating(expression.GetLock());
    // The table refers to the caller's entry only while the lock is held, and is set back to null
    // before returning, so it never keeps a pointer to an entry whose holder has gone.
    table.SetEntry(entry);
    bool matches = false;
    try {
        int steps = 0;
        matches = expression.Evaluate(steps);
    } catch (const std::exception& e) {
        // The exception leaves before the assignment to matches, which therefore stays false.
        error = e.what();
    }
    table.SetEntry(nullptr);
    return matches;
}

} // namespace

// --- The manager.

FilterMgr::FilterMgr() = default;

FilterMgr::~FilterMgr()
{
    // The agents work with the result sets and the sinks on other threads, so both must have ended
    // before the members are destroyed.
    StopPipeline();
}

FilterMgr& FilterMgr::Instance()
{
    static FilterMgr instance;
    return instance;
}

std::shared_ptr<ResultSet> FilterMgr::FindResultSet(const std::string& key)
{
    auto it = resultSets.Find(key, true);
    if (it == resultSets.End())
        return {};
    return it->second;
}

void FilterMgr::SetCurrentFilter(const std::string& key)
{
    // A key with no cached set leaves no active filter: key and set both end up empty.
    currentKey = key;
    currentResultSet = FindResultSet(key);
    if (!currentResultSet)
        currentKey.clear();
}

void FilterMgr::ApplyFilter(const std::string& key, std::string text, LogSource* source, FilterNotifySink* notifyWindow,
                            ItemCountSink* listWindow, std::uint32_t first, std::uint32_t last,
                            std::shared_ptr<IndexGrowth> followed)
{
    // The checks and the parsing come before anything is replaced or stopped. A text with errors
    // therefore leaves the active filter, its set and a run in progress as they were.
    if (!source || !source->IsOpen() || !notifyWindow)
        return;
    AutosaveGroups();

    auto symbolTable = bel::MakeLogEntrySymbolTable(source, userVariables);
    variablesChanged = false;

    // A "//" comment on the last line ends only at a line feed.
    if (!text.empty() && text.back() != '\n')
        text += '\n';

    auto expression = std::make_shared<bel::BoolExp>(symbolTable);
    if (!ParseShowingErrors(*expression, text))
        return;

    std::shared_ptr<ResultSet> set;
    auto cached = resultSets.Find(key, true);
    // The key alone is not enough, since a filter's text can be edited under the same name. Both
    // sides of the comparison carry the added line feed: "x" and "x" with a line feed give the
    // same text and share a set. On a hit the rows already found are kept; otherwise a new set
    // takes the key's place.
    if (cached != resultSets.End() && cached->second && cached->second->GetExpressionText() == text) {
        set = cached->second;
    } else {
        set = std::make_shared<ResultSet>(text, expression);
        set->SetFirst(first);
        if (cached != resultSets.End())
            cached->second = set;
        else
            resultSets.Put(key, set);
    }

    // This looks the set up by key, so it has to follow the cache update above; earlier it would
    // find the replaced set or none.
    SetCurrentFilter(key);
    StopPipeline();
    StartPipeline(source, notifyWindow, listWindow, first, last, set, expression, symbolTable, std::move(followed));
}

bool FilterMgr::CheckExpression(std::string text, LogSource* source)
{
    // Without an open source there are no columns to check against, so the text passes.
    if (!source || !source->IsOpen())
        return true;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    bel::BoolExp expression(bel::MakeLogEntrySymbolTable(source, userVariables));
    return ParseShowingErrors(expression, text);
}

void FilterMgr::ResumeFilter(LogSource* source, FilterNotifySink* notifyWindow, ItemCountSink* listWindow,
                             std::uint32_t first, std::uint32_t last, std::shared_ptr<IndexGrowth> followed)
{
    if (!currentResultSet || !source)
        return;
    // Nothing is parsed again: the set continues with the expression it holds. Each check that can
    // fail comes before the stop, so a resume that is not possible does not end a run in progress.
    auto expression = currentResultSet->GetBoolExp();
    if (!expression)
        return;
    auto symbolTable = std::dynamic_pointer_cast<bel::LogEntrySymbolTable>(expression->GetSymbolTable());
    if (!symbolTable)
        return;
    StopPipeline();
    StartPipeline(source, notifyWindow, listWindow, first, last, currentResultSet, expression, symbolTable,
                  std::move(followed));
}

void FilterMgr::StartPipeline(LogSource* source, FilterNotifySink* notifyWindow, ItemCountSink* listWindow,
                              std::uint32_t first, std::uint32_t last, const std::shared_ptr<ResultSet>& set,
                              const std::shared_ptr<bel::BoolExp>& expression,
                              const std::shared_ptr<bel::LogEntrySymbolTable>& symbolTable,
                              std::shared_ptr<IndexGrowth> followed)
{
    // The plan rests on what the set has already examined, so the previous run must have finished
    // before this point; both callers stop it first.
    const ResultSet::ResumePlan plan = set->PrepareResume(first, last, TakeGrowthMark(*source));
    // Raised before the new stages exist, so that a late report of the previous run no longer
    // passes IsCurrentRun. The first run gets 1, which leaves 0 free to mean "the current run" in
    // the speed report.
    ++runId;
    loadStage = std::make_unique<LoadStage>(source, symbolTable->GetSingleReferencedColumn(), notifyWindow, first,
                                            plan.start, last);
    filterStage = std::make_unique<FilterStage>(source, listWindow, expression, symbolTable, set);
    loadStage->SetRunId(runId);
    filterStage->SetRunId(runId);
    filterStage->SetErrorSink(notifyWindow);
    filterStage->SetHelperCount(FilterStage::DefaultHelperCount());
    if (plan.hole.first != ResultSet::None)
        loadStage->SetHole(plan.hole.first, plan.hole.last);
    if (followed)
        loadStage->SetFollowedBuild(std::move(followed));
    // The stages are joined in a ring: the load stage's output feeds the filter stage, whose
    // output goes back to the load stage. Each holds a pointer into the other, so the links must
    // be set before either starts, and neither stage may be deleted while the other runs.
    loadStage->SetReturns(&filterStage->GetOutput());
    filterStage->SetInput(&loadStage->GetOutput());
    // The filter stage waits for batches, so it goes first: a load stage that cannot start
    // then leaves it only the end marker to meet.
    if (!filterStage->start()) {
        // Nothing runs: the load stage must not count as running.
        loadStage->cancel();
        return;
    }
    // The null batch is the end marker. Without it the filter stage, already started, would wait
    // for a batch that nobody sends.
    if (!loadStage->start())
        loadStage->GetOutput().Send(nullptr);
}

void FilterMgr::StopPipeline()
{
    // Agents that have finished stay in place until this call, because the speed report reads
    // their counters. Without a filter stage there is nothing to stop, so calling this at any time
    // is harmless.
    if (!filterStage)
        return;
    // A run waiting for a build's entries would not see the stop order.
    if (loadStage)
        loadStage->StopFollowing();
    FilterStage::Cancel(filterStage.get(), stopOrdered);
    if (loadStage)
        loadStage->wait();
    // Deleted only after both have finished, as each uses the other's output.
    loadStage.reset();
    filterStage.reset();
}

bool FilterMgr::IsPipelineRunning() const
{
    if (!filterStage || !loadStage)
        return false;
    // Only the load stage is asked. The filter stage may still be working on the last batches when
    // this turns false.
    const AgentStatus status = loadStage->status();
    return status != AgentStatus::Done && status != AgentStatus::Cancelled;
}

std::vector<std::shared_ptr<ResultSet>> FilterMgr::AllResultSets()
{
    // The list holds its own references, so the sets stay alive while a caller goes through them.
    // The search at the end keeps the active set from being listed twice.
    std::vector<std::shared_ptr<ResultSet>> sets;
    for (auto it = resultSets.Begin(); it != resultSets.End(); ++it)
        if (it->second)
            sets.push_back(it->second);
    // The active set stays active when the cache was emptied (new variable values): it must
    // follow the range and the rechecks all the same.
    if (currentResultSet && std::find(sets.begin(), sets.end(), currentResultSet) == sets.end())
        sets.push_back(currentResultSet);
    return sets;
}

bool FilterMgr::RecheckEntry(std::uint32_t entry, LogSource* source)
{
    if (!source)
        return false;
    bool activeLost = false;
    for (const std::shared_ptr<ResultSet>& set : AllResultSets()) {
        // The set's lock covers the lookup, the evaluation and the removal, so the filter stage
        // cannot change the set in between. The expression's lock is taken inside it, in
        // EntryMatches; code that needs both must keep this order or risk a deadlock.
        ScopedLock setLock(set->GetLock());
        // Entries are only ever removed here. One that has begun to match a set that does not hold
        // it is not added.
        if (!set->Contains(entry))
            continue;
        auto expression = set->GetBoolExp();
        if (!expression)
            continue;
        auto symbolTable = std::dynamic_pointer_cast<bel::LogEntrySymbolTable>(expression->GetSymbolTable());
        if (!symbolTable)
            continue;
        LogEntryPtr holder(source);
        if (!holder)
            continue;
        source->ReadEntry(entry, holder.get(), -1);
        std::string error;
        const bool matches = EntryMatches(*expression, *symbolTable, holder.get(), error);
        // A failed evaluation counts as no match, so the entry leaves the set below and the
        // recorded error tells why.
        if (!error.empty()) {
            platform::DebugOut(error);
            set->RecordError(error);
        }
        if (!matches) {
            set->Erase(entry);
            if (set == currentResultSet)
                activeLost = true;
        }
    }
    return activeLost;
}

bool FilterMgr::LastEntryMatchesOtherwise(LogSource* source, const std::function<bool(std::uint32_t)>& joinsAnyway)
{
    if (!currentResultSet || !source)
        return false;
    const std::uint32_t entry = currentResultSet->GetLastMayGrow();
    // The log may have become shorter since the run, and the remembered entry may no longer exist.
    if (entry == ResultSet::None || entry >= source->GetEntryCount())
        return false;
    auto expression = currentResultSet->GetBoolExp();
    auto symbolTable =
        expression ? std::dynamic_pointer_cast<bel::LogEntrySymbolTable>(expression->GetSymbolTable()) : nullptr;
    LogEntryPtr holder(source);
    if (!symbolTable || !holder)
        return false;
    // An entry that cannot be read tells nothing (a last row still open, as its run found it).
    if (!source->ReadEntry(entry, holder.get(), -1))
        return false;
    // An evaluation that fails does not match; the run that examines the entry again records why.
    std::string error;
    const bool matches = EntryMatches(*expression, *symbolTable, holder.get(), error);
    const bool held = currentResultSet->Contains(entry);
    // Only a difference counts: a held entry that stopped matching, or one not held that matches
    // now. If entry 99 is held and no longer matches, the result is true, unless joinsAnyway
    // claims 99, since its row would stay in any case.
    if (matches == held || (held && joinsAnyway && joinsAnyway(entry)))
        return false;
    // The rows are not changed here; the set only notes that its last entry is to be examined
    // again by the next PrepareResume.
    currentResultSet->ExamineLastAgain();
    return true;
}

bool FilterMgr::ActiveFilterMatches(std::uint32_t entry, LogSource* source)
{
    if (!currentResultSet || !source || entry >= source->GetEntryCount())
        return false;
    auto expression = currentResultSet->GetBoolExp();
    auto symbolTable =
        expression ? std::dynamic_pointer_cast<bel::LogEntrySymbolTable>(expression->GetSymbolTable()) : nullptr;
    LogEntryPtr holder(source);
    if (!symbolTable || !holder || !source->ReadEntry(entry, holder.get(), -1))
        return false;
    std::string error;
    return EntryMatches(*expression, *symbolTable, holder.get(), error);
}

void FilterMgr::TrimResultSetsAfter(std::uint32_t last)
{
    for (const auto& set : AllResultSets())
        set->TrimAfter(last);
}

void FilterMgr::ClipResultSets(std::uint32_t first, std::uint32_t last)
{
    for (const auto& set : AllResultSets())
        set->ClipTo(first, last);
}

void FilterMgr::ResetResultSets()
{
    // The active set is emptied in place and not replaced, so it keeps its expression and
    // ResumeFilter can fill it again. It goes back into the cache under its key, where
    // FindResultSet finds it.
    resultSets.Clear();
    if (currentResultSet) {
        currentResultSet->Clear();
        currentResultSet->ResetRange();
        resultSets.Put(currentKey, currentResultSet);
    }
}

void FilterMgr::ReplaceVariableValues(UserVariables& values)
{
    // The caller's map receives the old values in exchange. The cache has to go because its sets
    // are compared by text alone: the same text with new values would otherwise bring back rows
    // matched with the old ones.
    userVariables.swap(values);
    variablesChanged = true;
    resultSets.Clear();
}

std::string FilterMgr::BuildSpeedReport(unsigned reportRunId)
{
    if (!loadStage || !filterStage)
        return {};
    if (reportRunId != 0 && reportRunId != runId)
        return {};
    // Code 7 comes just before the filter stage ends: wait for it, so its watch is final.
    loadStage->wait();
    filterStage->wait();
    const std::uint64_t count = loadStage->GetEntriesRead();
    if (count == 0)
        return {};
    const Stopwatch& load = loadStage->GetStopwatch();
    const Stopwatch& filter = filterStage->GetStopwatch();
    // The stages run side by side, so the longer of the two times counts, not their sum. With 1.5s
    // run and 0.5s paused for load, and 1s and 1.5s for filter, the total is 2.5s; 5000 entries
    // then give 2000 per second.
    const double total =
        std::max(load.GetRunSeconds() + load.GetPausedSeconds(), filter.GetRunSeconds() + filter.GetPausedSeconds());
    // A run too short to measure has a total of 0; the count itself then serves as the rate, which
    // avoids a division by zero.
    const double perSecond = total > 0 ? double(count) / total : double(count);
    std::ostringstream out;
    out << "Speed: ";
    // Limited to the largest 32-bit value first, because converting a larger double to the integer
    // type is undefined.
    WriteThousands(std::uint32_t(std::min<double>(perSecond, 4294967295.0)), out);
    out << " entries/second\nTotal entries processed: ";
    WriteThousands(std::uint32_t(count), out);
    out << "\nTotal execution time: " << total << "s\n\nLoad stage run time: " << load.GetRunSeconds()
        << "s\nLoad stage paused time: " << load.GetPausedSeconds()
        << "s\n\nFilter stage run time: " << filter.GetRunSeconds()
        << "s\nFilter stage paused time: " << filter.GetPausedSeconds() << "s";
    if (const unsigned errors = filterStage->GetErrorCount()) {
        out << "\n\nEntries not matched because of evaluation errors: ";
        WriteThousands(errors, out);
        out << "\nFirst error: " << filterStage->GetResultSet()->GetFirstError();
    }
    return out.str();
}

void FilterMgr::FormatSpeedReport(unsigned reportRunId)
{
    if (!showStats)
        return;
    const std::string report = BuildSpeedReport(reportRunId);
    if (!report.empty())
        ShowMessageBox(report, MB_ICONINFORMATION);
}

// --- Groups and filters.

FilterMgr::FilterGroupInfo* FilterMgr::FindGroup(int id)
{
    // The pointer leads into the vector: adding or removing a group can make it invalid, so look
    // the group up again by id afterwards.
    for (auto& group : groups)
        if (group.id == id)
            return &group;
    return nullptr;
}

int FilterMgr::AddGroup(const std::string& label)
{
    // The id is used here and advanced only in the return, so the caller gets the id the group
    // carries: 1000 for the first, then 1001.
    FilterGroupInfo group(label, nextGroupId);
    group.modified = true;
    groups.push_back(std::move(group));
    AutosaveGroups();
    return nextGroupId++;
}

std::shared_ptr<FilterMgr::FilterExpressionInfo> FilterMgr::AddFilter(int groupId, const std::string& label,
                                                                      const std::string& text)
{
    FilterGroupInfo* group = FindGroup(groupId);
    if (!group) {
        AutosaveGroups();
        return {};
    }
    auto filter = std::make_shared<FilterExpressionInfo>(label, text, groupId);
    group->filters.push_back(filter);
    // Only marked, not written: the filter reaches the file with the next autosave or
    // SaveModifiedGroups.
    group->modified = true;
    return filter;
}

bool FilterMgr::DeleteFilter(FilterExpressionInfo* filter)
{
    if (!filter)
        return false;
    FilterGroupInfo* group = FindGroup(filter->groupId);
    if (!group)
        return false;
    // The group is found through the filter's groupId, the place by address. Erasing may destroy
    // the filter if nobody else holds it, so it is not used after that.
    auto it = std::find_if(group->filters.begin(), group->filters.end(),
                           [filter](const auto& f) { return f.get() == filter; });
    if (it != group->filters.end())
        group->filters.erase(it);
    group->modified = true;
    AutosaveGroups();
    return true;
}

bool FilterMgr::SwapFilters(FilterExpressionInfo* a, FilterExpressionInfo* b)
{
    if (!a || !b)
        return false;
    FilterGroupInfo* groupA = FindGroup(a->groupId);
    FilterGroupInfo* groupB = FindGroup(b->groupId);
    if (!groupA || !groupB)
        return false;
    auto placeA =
        std::find_if(groupA->filters.begin(), groupA->filters.end(), [a](const auto& f) { return f.get() == a; });
    auto placeB =
        std::find_if(groupB->filters.begin(), groupB->filters.end(), [b](const auto& f) { return f.get() == b; });
    // Both places must be known before anything moves, so a failed swap changes nothing.
    if (placeA == groupA->filters.end() || placeB == groupB->filters.end())
        return false;
    // The pointers trade places and the objects stay where they are, so references held elsewhere
    // remain good. The group ids are exchanged too, since DeleteFilter finds a filter's group
    // through its id. Two filters of one group work the same way, with equal ids.
    std::swap(*placeA, *placeB);
    std::swap(a->groupId, b->groupId);
    groupA->modified = true;
    groupB->modified = true;
    return true;
}

void FilterMgr::MarkGroupModified(int groupId)
{
    if (FilterGroupInfo* group = FindGroup(groupId))
        group->modified = true;
    AutosaveGroups();
}

std::shared_ptr<FilterMgr::FilterExpressionInfo> FilterMgr::FindFilterByNumber(int n) const
{
    if (n < 1)
        return {};
    // Numbers start at 1 and run on through the groups in order. With groups of 2 and 3 filters,
    // number 4 is the second filter of the second group; a number past the end gives an empty
    // pointer.
    int count = 0;
    for (const auto& group : groups)
        for (const auto& filter : group.filters)
            if (++count == n)
                return filter;
    return {};
}

std::set<std::string> FilterMgr::CollectAllVariableNames() const
{
    std::set<std::string> names;
    // The names of all filters gather in one set, so a variable used by several filters appears
    // once.
    for (const auto& group : groups)
        for (const auto& filter : group.filters)
            bel::CollectVariableNames(filter->text, names);
    return names;
}

bool FilterMgr::HasModifiedGroups() const
{
    return std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.modified; });
}

void FilterMgr::AutosaveGroups()
{
    // The result is dropped on purpose of the flag: a group that could not be written stays
    // modified, and the next call tries it again.
    if (autosave)
        SaveModifiedGroups();
}

bool FilterMgr::SaveModifiedGroups()
{
    bool saved = true;
    // One failure does not end the loop; the remaining groups are still written, and the result
    // tells that at least one was not.
    for (auto& group : groups) {
        // A group whose file could not be written stays modified.
        if (!group.modified)
            continue;
        if (SaveGroup(group))
            group.modified = false;
        else
            saved = false;
    }
    return saved;
}

void FilterMgr::ClearGroups()
{
    // Unsaved changes are lost with the groups. Filters that others hold through a shared pointer
    // live on, but their groupId no longer finds a group; the id counter is not set back here.
    groups.clear();
}

// --- Settings.

void FilterMgr::LoadSettings()
{
    showStats = GetProfileFlag(SettingsSection, "Filters Show Stats", false);
    autosave = GetProfileFlag(SettingsSection, "Filters Autosave", false);
    promptForVariables = GetProfileInt(SettingsSection, "Filters Prompt for Variables", 1);
}

void FilterMgr::SaveSettings() const
{
    // The section and the names must stay the same as in LoadSettings, or a saved choice would not
    // be found again.
    WriteProfileString(SettingsSection, "Filters Show Stats", showStats ? "Y" : "N");
    WriteProfileString(SettingsSection, "Filters Autosave", autosave ? "Y" : "N");
    WriteProfileInt(SettingsSection, "Filters Prompt for Variables", promptForVariables);
}
