// The view's search commands: the Find dialog, Find Next and Find Previous, and the Filter
// Settings pane's search by expression, all running FindRun over the view's items.

#include "view/DlgFind.h"
#include "view/ViewHost.h"
#include "view/ViewLogFile.h"

#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/TextConversion.h"
#include "filters/FilterMgr.h"
#include "platform/TickCount.h"

#include <wx/utils.h>

#include <thread>

namespace {

// Connects FindRun to the view: rows, entries and selection come from the view and its cache,
// messages go to its host, and IsRunning reports the index thread. It keeps only a reference, so
// it must not outlive the view.
class ViewFindHost : public FindRunHost, public FindIndexState {
public:
    explicit ViewFindHost(ViewLogFile& view) : view_(view) {}

    int GetFirstSelectedItem() override { return static_cast<int>(view_.GetNextItem(-1, ListNextSelected)); }
    unsigned ItemToEntry(int item) override { return view_.ItemToEntry(item); }
    bool CacheHasRoom() override { return !view_.GetEntryCache().IsFull(); }
    LogEntry* GetEntry(unsigned entry, bool cache, int column) override
    {
        return view_.GetEntryCache().GetEntry(entry, cache, column);
    }
    // The leading :: calls the platform function; without it the method would call itself without
    // end.
    unsigned GetTickCount() override { return ::GetTickCount(); }
    void Sleep(unsigned milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    std::unique_ptr<FindProgress> MakeProgress() override { return std::make_unique<DlgFindProgress>(&view_); }
    void ShowError(const std::string& text) override { ShowMessageBox(text, MB_OK | MB_ICONERROR); }
    void SetStatusText(const std::string& text, unsigned iconFlags) override
    {
        if (ViewHost* host = view_.GetHost())
            host->SetStatusText(text, false, iconFlags);
    }
    void Beep() override { wxBell(); }
    // Without a host the option counts as off.
    bool SelectFoundEntries() override { return view_.GetHost() && view_.GetHost()->SelectFoundEntries(); }
    void GoToEntry(unsigned entry, bool clearSelection) override { view_.GoToEntry(entry, clearSelection); }
    void ShowFoundEntry(unsigned entry, const std::string& text, bool matchCase, bool wholeWord) override
    {
        view_.ShowFoundEntry(entry, Utf8ToWide(text), matchCase, wholeWord);
    }
    bool IsRunning() const override
    {
        // The view has no index thread before a source is set up, which counts as not running.
        const ThreadBuildIndex* index = view_.GetIndexThread();
        return index && index->IsRunning();
    }

private:
    ViewLogFile& view_;
};

} // namespace

FindRun::Result ViewLogFile::RunFind(const FindSettings& settings, bool showFoundText, bool clearSelection)
{
    ViewFindHost host(*this);
    // The run works on rows, so with a filter on it covers the filter's result. The host is
    // declared first and so outlives the run that holds its address.
    FindRun run(settings, static_cast<int>(GetItemCount()), source_, &host);
    return run.Execute(host, FilterMgr::Instance().GetUserVariables(), showFoundText, clearSelection);
}

void ViewLogFile::ShowFindDialog(bool backwards)
{
    DlgFind dialog(wxGetTopLevelParent(this), source_);
    dialog.text = findSettings_.text;
    dialog.column = findSettings_.column;
    dialog.matchCase = findSettings_.matchCase;
    dialog.wholeWord = findSettings_.wholeWord;
    dialog.wrapSearch = findSettings_.wrapSearch;
    dialog.regularExpression = findSettings_.regularExpression;
    dialog.booleanExpression = findSettings_.booleanExpression;
    // The direction comes from the command that opened the dialog, not from the settings
    // remembered.
    dialog.searchUp = backwards;
    if (dialog.ShowModal() != wxID_OK)
        return;
    findSettings_.column = dialog.column;
    findSettings_.text = dialog.text;
    findSettings_.matchCase = dialog.matchCase;
    findSettings_.wholeWord = dialog.wholeWord;
    findSettings_.regularExpression = dialog.regularExpression;
    findSettings_.booleanExpression = dialog.booleanExpression;
    findSettings_.wrapSearch = dialog.wrapSearch;
    // Settings are stored once the dialog is confirmed, before the test for an empty text:
    // confirming an empty text forgets the old one and starts no search.
    findSettings_.maximumIndent = -1;
    if (findSettings_.text.empty())
        return;
    // The dialog's direction goes into a copy only. FindNext and FindPrevious set searchUp
    // themselves, so they keep their directions whichever way the dialog searched.
    FindSettings settings = findSettings_;
    settings.searchUp = dialog.searchUp;
    RunFind(settings, true, true);
}

// Repeats the search with the settings remembered, which SetSource loads for the source's type, so
// the dialog need not have been opened before.
void ViewLogFile::FindNext()
{
    findSettings_.searchUp = false;
    RunFind(findSettings_, true, true);
}

void ViewLogFile::FindPrevious()
{
    findSettings_.searchUp = true;
    RunFind(findSettings_, true, true);
}

namespace {

// Builds the settings on a copy, so a search from the pane leaves those of the Find dialog, and
// with them Find Next, unchanged. Fields not set here, such as the column, carry over from the
// view's settings.
FindSettings ExpressionSearch(const FindSettings& view, const std::wstring& expression, bool up)
{
    FindSettings s = view;
    s.text = WideToUtf8(expression);
    s.matchCase = false;
    s.wholeWord = false;
    // Wrapping is off here even when the Find dialog has it on.
    s.wrapSearch = false;
    s.regularExpression = false;
    // The text is taken as a boolean expression, so the plain regular-expression mode is switched
    // off above.
    s.booleanExpression = true;
    s.maximumIndent = -1;
    s.searchUp = up;
    return s;
}

} // namespace

void ViewLogFile::FindExpressionNext(const std::wstring& expression)
{
    RunFind(ExpressionSearch(findSettings_, expression, false), true, true);
}

void ViewLogFile::FindExpressionPrevious(const std::wstring& expression)
{
    // Differs from FindExpressionNext only in the direction; both show the found text and clear
    // the selection, as the dialog's search does.
    RunFind(ExpressionSearch(findSettings_, expression, true), true, true);
}
