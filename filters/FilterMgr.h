#pragma once
// The one place where the filtering state lives: the user's filter groups and filters, the
// user variable values, the cache of the result sets of the last eight filters applied, the
// active filter, the three filter settings and the two agents of the background pipeline.
// Everything here runs on the UI thread; the result sets are the only objects the pipeline's
// threads also touch.

#include "core/IndexGrowth.h"
#include "core/LogSource.h"
#include "core/LruCache.h"
#include "core/XmlElement.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FilterNotifySink.h"
#include "filters/FilterStage.h"
#include "filters/LoadStage.h"
#include "filters/ResultSet.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FilterFileDialogs;

class FilterMgr {
public:
    // One filter: its name (the key it is applied under), its text and the id of its group.
    class FilterExpressionInfo final : public XmlElement {
    public:
        FilterExpressionInfo(std::string label, std::string text, int groupId)
            : label(std::move(label)), text(std::move(text)), groupId(groupId)
        {
        }

        // "label" sets the label; other attributes are accepted and ignored.
        bool OnAttribute(const char* name, const char* value) override;
        // The element's text is the filter's text.
        bool OnText(const char* text) override;

        std::string label;
        std::string text;
        int groupId;
    };

    // One filter group, stored as one "*.fltx" file.
    class FilterGroupInfo final : public XmlElement {
    public:
        FilterGroupInfo(std::string label, int id) : label(std::move(label)), id(id) {}

        // "collapsed" sets the collapsed state ("true" in any case); others are ignored.
        bool OnAttribute(const char* name, const char* value) override;
        // "Filter" appends a filter; "FilterGroup" is the group itself (the file's root).
        XmlElement* OnChildElement(const char* name) override;

        std::string label;
        bool collapsed = false;
        std::vector<std::shared_ptr<FilterExpressionInfo>> filters;
        int id;
        bool modified = false;
        // The name of the group's file in the filters folder, once it has one (loaded, saved
        // or renamed); never stored in the file. Two labels that lose different characters
        // in their file names never share a file.
        std::string fileName;
    };

    using UserVariables = bel::UserVariables;

    static constexpr const char* SettingsSection = "Settings";
    static constexpr std::size_t CacheCapacity = 8;

    FilterMgr();
    ~FilterMgr();
    FilterMgr(const FilterMgr&) = delete;
    FilterMgr& operator=(const FilterMgr&) = delete;

    // The program's one manager.
    static FilterMgr& Instance();

    // --- Result sets and the active filter.

    // The set cached under the key, which becomes the most recent one; empty when none.
    std::shared_ptr<ResultSet> FindResultSet(const std::string& key);
    void SetCurrentFilter(const std::string& key);
    std::string GetCurrentKey() const { return currentKey; }
    std::shared_ptr<ResultSet> GetCurrentResultSet() const { return currentResultSet; }
    // No filter is active any more; the current key stays (the title's last filter).
    void ClearCurrentResultSet() { currentResultSet.reset(); }

    // Compiles the text and starts filtering the entries from first to last (inclusive) of the
    // source. notifyWindow receives the start, progress and end of the run, listWindow the
    // result's item count. Parse errors are shown in a message box and change nothing.
    // followed: an index build of the source that goes on; the run then also takes the entries
    // it adds after last, and ends only after the build.
    void ApplyFilter(const std::string& key, std::string text, LogSource* source, FilterNotifySink* notifyWindow,
                     ItemCountSink* listWindow, std::uint32_t first, std::uint32_t last,
                     std::shared_ptr<IndexGrowth> followed = nullptr);
    // Whether the text compiles over the source's columns and the user variables; when it does
    // not, its errors are shown as ApplyFilter shows them. Nothing else changes.
    bool CheckExpression(std::string text, LogSource* source);
    // Continues the active set over the range from first to last.
    void ResumeFilter(LogSource* source, FilterNotifySink* notifyWindow, ItemCountSink* listWindow, std::uint32_t first,
                      std::uint32_t last, std::shared_ptr<IndexGrowth> followed = nullptr);
    // Stops a run and deletes both agents; returns when both have finished.
    void StopPipeline();
    // Called by StopPipeline on its thread once the stop order is out, before it waits for the
    // stages: a test that holds a stage up lets it go only then.
    void SetStopOrderedHook(std::function<void()> hook) { stopOrdered = std::move(hook); }
    bool IsPipelineRunning() const;

    // The id of the last run started (0 before the first); the reports of a run carry it.
    unsigned GetRunId() const { return runId; }
    bool IsCurrentRun(unsigned id) const { return id == runId; }

    // Evaluates the entry again against every cached set that holds it, and the active set
    // also when it has left the cache, and removes it where it no longer matches; true when
    // the active set lost it.
    bool RecheckEntry(std::uint32_t entry, LogSource* source);
    // The active set's entry examined as the log's last matches otherwise now (written again in
    // place at the same size, which leaves the log's growth mark as it was): true, and the next
    // resume examines it again. Only while no run goes. joinsAnyway: the entry is among the
    // rows whether it matches or not (a bookmark the view merges in).
    bool LastEntryMatchesOtherwise(LogSource* source, const std::function<bool(std::uint32_t)>& joinsAnyway = {});
    // Whether the active filter matches the entry as it reads now (false without a filter, or
    // when the entry cannot be read).
    bool ActiveFilterMatches(std::uint32_t entry, LogSource* source);
    void TrimResultSetsAfter(std::uint32_t last);
    void ClipResultSets(std::uint32_t first, std::uint32_t last);
    void ResetResultSets();

    // Exchanges the map with the user variables and empties the cache.
    void ReplaceVariableValues(UserVariables& values);
    const UserVariables& GetUserVariables() const { return userVariables; }
    bool VariablesChanged() const { return variablesChanged; }

    // After code 7 of the run: the speed report in an information box when "Filters Show
    // Stats" is on. runId 0 means the current run; a report of another run shows nothing.
    void FormatSpeedReport(unsigned reportRunId = 0);
    // The report's text, empty when there is nothing to show (settings aside).
    std::string BuildSpeedReport(unsigned reportRunId = 0);

    // --- Groups and filters.

    int AddGroup(const std::string& label);
    std::shared_ptr<FilterExpressionInfo> AddFilter(int groupId, const std::string& label, const std::string& text);
    bool DeleteFilter(FilterExpressionInfo* filter);
    bool SwapFilters(FilterExpressionInfo* a, FilterExpressionInfo* b);
    void MarkGroupModified(int groupId);
    std::shared_ptr<FilterExpressionInfo> FindFilterByNumber(int n) const;
    std::set<std::string> CollectAllVariableNames() const;
    bool HasModifiedGroups() const;
    void AutosaveGroups();

    // Saves every modified group, clearing the flag of those written; false when one of them
    // could not be written (it stays modified).
    bool SaveModifiedGroups();
    // Drops every group from memory without writing any file.
    void ClearGroups();

    std::vector<FilterGroupInfo>& GetGroups() { return groups; }
    const std::vector<FilterGroupInfo>& GetGroups() const { return groups; }
    FilterGroupInfo* FindGroup(int id);

    // --- Files (the filters folder, group files, variable values, import and export).

    // The documents folder's "Varnex/Filters/", made (with the sample file) when missing.
    std::string GetFiltersFolder();
    void WriteSampleFilterFile(const std::string& folder);
    void LoadGroups();
    // The regular files of the folder (ending in "/") whose names end in suffix, in any letter
    // case, in name order.
    static std::vector<std::string> ListFolderFiles(const std::string& folder, const std::string& suffix);
    bool ReadGroupFile(const std::string& path, FilterGroupInfo& group);
    void WriteGroupXml(std::ostream& out, const FilterGroupInfo& group);
    // Writes the group's file. Does not change modified; false when the file was not written.
    bool SaveGroup(FilterGroupInfo& group);
    bool RenameGroup(int id, const std::string& newLabel);
    bool DeleteGroup(int id);
    // The path of the group's file: its own, or the one it would be saved under.
    std::string GetGroupFilePath(const FilterGroupInfo& group);
    bool LoadVariableValues();
    bool SaveVariableValues();
    // The Open dialog, then ImportGroupFile.
    bool ImportGroup();
    // Copies the chosen filter file into the folder; filterIndex: the dialog's entry (1 to 3).
    bool ImportGroupFile(const std::string& chosenPath, int filterIndex);
    // Saves the modified groups, then the Save dialog, then ExportGroupTo.
    void ExportGroup(int id, LogSource* source);
    // filterIndex 1 or 3: a copy of the group's file; 2: trace-filter XML.
    void ExportGroupTo(int id, LogSource* source, const std::string& path, int filterIndex);
    bool WriteTraceFilterXml(std::ostream& out, const FilterGroupInfo& group,
                             const std::shared_ptr<bel::LogEntrySymbolTable>& symbolTable);

    void SetFileDialogs(FilterFileDialogs* dialogs) { fileDialogs = dialogs; }

    // --- Settings ("Filters Show Stats", "Filters Prompt for Variables", "Filters Autosave").

    void LoadSettings();
    void SaveSettings() const;
    bool GetShowStats() const { return showStats; }
    void SetShowStats(bool on) { showStats = on; }
    int GetPromptForVariables() const { return promptForVariables; }
    void SetPromptForVariables(int choice) { promptForVariables = choice; }
    bool GetAutosave() const { return autosave; }
    void SetAutosave(bool on) { autosave = on; }

    // The built-in "Sample Filters.fltx" text, without its final line feed.
    static const char* GetSampleFilterText();

private:
    class ResultSetCache : public LruCache<std::string, std::shared_ptr<ResultSet>> {
    public:
        ResultSetCache() : LruCache(CacheCapacity) {}
    };

    void StartPipeline(LogSource* source, FilterNotifySink* notifyWindow, ItemCountSink* listWindow,
                       std::uint32_t first, std::uint32_t last, const std::shared_ptr<ResultSet>& set,
                       const std::shared_ptr<bel::BoolExp>& expression,
                       const std::shared_ptr<bel::LogEntrySymbolTable>& symbolTable,
                       std::shared_ptr<IndexGrowth> followed);
    // Every cached set, most recent first, and the active one when it has left the cache.
    std::vector<std::shared_ptr<ResultSet>> AllResultSets();
    // A file name for the label that no other group's file and no foreign file has.
    std::string UniqueFileName(const std::string& label, const FilterGroupInfo* owner);
    bool FileNameTaken(const std::string& fileName, const FilterGroupInfo* owner, bool checkDisk);

    UserVariables userVariables;
    bool variablesChanged = false;
    std::vector<FilterGroupInfo> groups;
    int nextGroupId = 1000;
    std::unique_ptr<LoadStage> loadStage;
    std::unique_ptr<FilterStage> filterStage;
    std::function<void()> stopOrdered;
    ResultSetCache resultSets;
    std::string currentKey;
    std::shared_ptr<ResultSet> currentResultSet;
    bool showStats = false;
    int promptForVariables = 1;
    bool autosave = false;

    unsigned runId = 0;
    FilterFileDialogs* fileDialogs = nullptr;
    // "VariableValues.xml" could not be read: it is kept as a backup before it is replaced,
    // and the failure is reported once.
    bool variablesFileDamaged = false;
    bool variablesFileReported = false;
};
