#pragma once
// One search over the view's list items, from the selected item, with wrap-around, a progress
// window that appears after two seconds and the found and not-found reports. The run knows the
// list and the windows only through FindRunHost, so its walk, stop and wrap rules are tested
// without windows.

#include "view/data/FindSettings.h"

#include "core/LogSource.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filterlang/ParseErrors.h"

#include <memory>
#include <string>

// The progress window of one run (made by the host, its window created only when asked).
class FindProgress {
public:
    virtual ~FindProgress() = default;
    // Creates the window with the title, the column line and the options line.
    virtual bool Create(const std::string& title, const std::string& column, const std::string& options) = 0;
    virtual bool HasWindow() const = 0;
    // Minimum 0; clears the cancelled flag.
    virtual void SetRange(int maximum) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void UpdateText(int position) = 0;
    virtual void SetSpeedText(const std::string& text) = 0;
    virtual void PumpMessages() = 0;
    virtual bool IsCancelled() const = 0;
    // Shows "Match not found." and waits until the user closes it.
    virtual void ShowNotFoundAndWait() = 0;

    int GetMaximum() const { return maximum_; }

protected:
    int maximum_ = 100;
};

// What the run asks of the list, its entries and the program around it.
class FindRunHost {
public:
    virtual ~FindRunHost() = default;
    virtual int GetFirstSelectedItem() = 0;
    virtual unsigned ItemToEntry(int item) = 0;
    // Whether the entry cache still has free places.
    virtual bool CacheHasRoom() = 0;
    // The entry, owned by the cache; null when it cannot be read.
    virtual LogEntry* GetEntry(unsigned entry, bool cache, int column) = 0;
    virtual unsigned GetTickCount() = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
    virtual std::unique_ptr<FindProgress> MakeProgress() = 0;
    // A message box with the error icon.
    virtual void ShowError(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text, unsigned iconFlags) = 0;
    virtual void Beep() = 0;
    // The frame's "Select Found Entries" option.
    virtual bool SelectFoundEntries() = 0;
    virtual void GoToEntry(unsigned entry, bool clearSelection) = 0;
    // Selects the entry and marks the text in the Message pane.
    virtual void ShowFoundEntry(unsigned entry, const std::string& text, bool matchCase, bool wholeWord) = 0;
};

// The view's index thread as the run sees it.
class FindIndexState {
public:
    virtual ~FindIndexState() = default;
    virtual bool IsRunning() const = 0;
};

class FindRun {
public:
    enum class Result { Found, NotFound, Cancelled, Failed };

    FindRun(const FindSettings& settings, int itemCount, LogSource* source, const FindIndexState* indexThread);

    Result Execute(FindRunHost& host, const bel::UserVariables& variables, bool showFoundText, bool clearSelection);

    // The error box text of a failed parse of text (a line feed already appended).
    static std::string FormatParseErrors(const std::string& text, const bel::ParseErrors& errors);
    // The item after which the run stops, and the first range of the progress bar.
    static int StopItem(const FindSettings& settings, int selected, int count);
    static int InitialRange(const FindSettings& settings, int selected, int count);

    FindSettings settings;
    unsigned speedSum = 0;
    unsigned speedSamples = 0;
    int itemCount = 0;
    LogSource* source = nullptr;
    const FindIndexState* indexThread = nullptr;

private:
    struct Matcher;
    bool PrepareMatcher(FindRunHost& host, Matcher& matcher);
    bool Matches(Matcher& matcher, LogEntry* entry);
    void UpdateProgress(FindRunHost& host, int startItem, int& tested);
    void WidenRange(int startItem);
    std::string ColumnName() const;
    std::string TypeName() const;
    std::string OptionSuffixes() const;
    void ReportFound(FindRunHost& host, unsigned entry, bool showFoundText, bool clearSelection);
    void ReportNotFound(FindRunHost& host, bool cancelled);
    bool IndexRunning() const { return indexThread && indexThread->IsRunning(); }

    std::unique_ptr<FindProgress> progress_;
    unsigned startTick_ = 0;
    unsigned lastStep_ = 0;
};
