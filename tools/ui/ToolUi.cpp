/*
 * Gives the tools' dialogs and commands their shared pieces: message boxes, expression fields with
 * history and a token menu, column lists, the loader and consumer run, and CSV export. Handlers
 * can take the place of the message box, the save dialog and the busy test; while none is set, the
 * real windows and the filter manager answer. A list export goes from RunListExport through
 * RunCsvExport, which finds the path, to ExportListCsv, which writes the rows and commits the file
 * at the end.
 */
#include "tools/ui/ToolUi.h"

#include "controls/CListCtrlEx.h"
#include "controls/ControlImages.h"
#include "controls/DlgStatus.h"
#include "controls/DlgWait.h"
#include "controls/UiText.h"
#include "core/LogSource.h"
#include "filters/FilterMgr.h"
#include "formats/ColumnMap.h"
#include "platform/AtomicFile.h"
#include "platform/Icon.h"
#include "platform/Profile.h"
#include "platform/SystemError.h"
#include "tools/ListCsv.h"
#include "tools/RegexMenu.h"
#include "tools/ToolConsumerStage.h"
#include "tools/ToolLoadStage.h"
#include "tools/ToolRegex.h"
#include "view/data/RecentFindList.h"

#include "controls/CommandId.h"

#include <wx/app.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

namespace toolui {

const char* const RegexErrorCaption = "Regular expression parsing error";

namespace {

// Held inside a function, the handler is constructed at its first use, so a setter can be called
// even during static initialization. The accessors below work the same way.
ToolMessageBoxHandler& BoxHandler()
{
    static ToolMessageBoxHandler handler;
    return handler;
}

ToolSavePathHandler& SaveHandler()
{
    static ToolSavePathHandler handler;
    return handler;
}

ToolIconProvider& IconProvider()
{
    static ToolIconProvider provider;
    return provider;
}

std::function<bool()>& BusyProbe()
{
    static std::function<bool()> probe;
    return probe;
}

} // namespace

// A probe replaces the filter manager's answer entirely, and so also decides how long
// WaitForFilterPipeline waits.
bool FilterBusy()
{
    if (BusyProbe())
        return BusyProbe()();
    return FilterMgr::Instance().IsPipelineRunning();
}

int ToolMessageBox(wxWindow* owner, const std::string& text, const std::string& caption, unsigned style)
{
    if (BoxHandler())
        return BoxHandler()(owner, text, caption, style);
    long flags = wxCENTRE;
    // The low four bits of style choose the buttons and the next four the icon, so BoxRetryCancel
    // | BoxError yields one of each.
    const unsigned buttons = style & 0xF;
    if (buttons == BoxYesNo)
        flags |= wxYES_NO;
    else if (buttons == BoxRetryCancel)
        flags |= wxOK | wxCANCEL;
    else
        flags |= wxOK;
    switch (style & 0xF0) {
    case BoxError:
        flags |= wxICON_ERROR;
        break;
    case BoxWarning:
        flags |= wxICON_WARNING;
        break;
    case BoxInformation:
        flags |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    const wxString title = caption.empty() ? wxTheApp->GetAppDisplayName() : ToWxString(caption);
    wxMessageDialog box(owner, ToWxString(text), title, flags);
    // Retry is the OK button under another label, so the default case below turns its answer into
    // AnswerRetry.
    if (buttons == BoxRetryCancel)
        box.SetOKCancelLabels("&Retry", "Cancel");
    switch (box.ShowModal()) {
    case wxID_YES:
        return AnswerYes;
    case wxID_NO:
        return AnswerNo;
    case wxID_CANCEL:
        return AnswerCancel;
    default:
        return buttons == BoxRetryCancel ? AnswerRetry : AnswerOk;
    }
}

// Returns the handler set before, so that a caller can put it back later. An empty handler brings
// back the real message box.
ToolMessageBoxHandler SetToolMessageBoxHandler(ToolMessageBoxHandler handler)
{
    std::swap(BoxHandler(), handler);
    return handler;
}

ToolSavePathHandler SetToolSavePathHandler(ToolSavePathHandler handler)
{
    std::swap(SaveHandler(), handler);
    return handler;
}

void SetToolIconProvider(ToolIconProvider provider)
{
    IconProvider() = std::move(provider);
}

wxIcon ToolIcon(int command)
{
    return IconProvider() ? IconProvider()(command) : wxIcon();
}

void ShowRegexError(wxWindow* owner, const std::string& errorText)
{
    ToolMessageBox(owner, errorText, RegexErrorCaption, BoxOk | BoxError);
}

// Replaces the selected text with the token, or inserts it at the caret when nothing is selected,
// as from and to are then equal. False means that the command has no token and the field is
// unchanged.
bool InsertRegexToken(wxTextEntry* field, int command)
{
    const std::string token = GetRegexMenuToken(command);
    if (token.empty())
        return false;
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    field->Replace(from, to, ToWxString(token));
    return true;
}

bool CheckLeftExpression(wxWindow* owner, wxBitmapComboBox* field, std::string& lastChecked, bool emptyIsFine)
{
    const std::string text = ToUtf8(field->GetValue());
    if (text == lastChecked)
        return true;
    // Remembered before the check, so an unchanged bad expression is reported only once and the
    // next call answers true. True is therefore no proof that the text compiles.
    lastChecked = text;
    boost::regex compiled;
    std::string error;
    if ((emptyIsFine && text.empty()) || CompileToolRegex(text, compiled, error))
        return true;
    // CallAfter puts the focus change off until the current event has been handled. The answer is
    // false after Retry and Cancel alike.
    if (ToolMessageBox(owner, error, RegexErrorCaption, BoxRetryCancel | BoxError) == AnswerRetry)
        owner->CallAfter([field] { field->SetFocus(); });
    return false;
}

// Builds the menu from a flat item list: target is the submenu between SubmenuBegin and
// SubmenuEnd, and the main menu otherwise. Only one level is possible, because SubmenuEnd goes
// back to the main menu.
void RunRegexMenu(wxButton* button, wxBitmapComboBox* field)
{
    wxMenu menu;
    wxMenu* target = &menu;
    wxMenu* submenu = nullptr;
    const char* submenuLabel = "";
    for (const RegexMenuItem& item : RegexMenuItems()) {
        switch (item.kind) {
        case RegexMenuItem::Command:
            target->Append(CommandId(item.command), ToWxString(item.label));
            break;
        case RegexMenuItem::Separator:
            target->AppendSeparator();
            break;
        case RegexMenuItem::SubmenuBegin:
            // Nothing owns the submenu until SubmenuEnd attaches it to menu, so each begin in the
            // item list needs its end.
            submenu = new wxMenu;
            submenuLabel = item.label;
            target = submenu;
            break;
        case RegexMenuItem::SubmenuEnd:
            menu.AppendSubMenu(submenu, ToWxString(submenuLabel));
            target = &menu;
            break;
        }
    }
    const int chosen = button->GetPopupMenuSelectionFromUser(menu, wxPoint(0, button->GetSize().y));
    if (chosen == wxID_NONE)
        return;
    for (const RegexMenuItem& item : RegexMenuItems()) {
        // The popup answers with the id made by CommandId, so the item's command is mapped the
        // same way to compare, while InsertRegexToken gets the unmapped one.
        if (item.kind == RegexMenuItem::Command && CommandId(item.command) == chosen) {
            if (InsertRegexToken(field, item.command))
                field->SetFocus();
            return;
        }
    }
}

// Empty history entries are skipped, and the first one left becomes the field's text. defaultText
// is used only when the history gave nothing, and is not added to the list.
void LoadHistory(wxBitmapComboBox* field, const std::string& section, const std::string& defaultText)
{
    RecentFindList history(section);
    history.ReadList();
    for (std::size_t i = 0; i < history.GetSize(); ++i)
        if (!history[i].empty())
            field->Append(ToWxString(history.GetDisplayName(i)));
    if (field->GetCount() == 0) {
        field->SetValue(ToWxString(defaultText));
        return;
    }
    field->SetSelection(0);
    field->SetValue(field->GetString(0));
}

void SaveHistory(const std::string& section, const std::string& text)
{
    if (text.empty())
        return;
    RecentFindList history(section);
    history.ReadList();
    history.Add(text);
    history.WriteList();
}

// With withNone the item index is one more than the column: column 0 is item 1. Without it the two
// are equal.
void FillColumnCombo(wxBitmapComboBox* combo, LogSource* source, bool withNone)
{
    combo->Clear();
    if (withNone)
        combo->Append("<None>");
    for (int i = 0; i < source->GetColumnCount(); ++i) {
        // The icon is owned here and freed at the end of each pass, after the bitmap has been made
        // from it.
        std::unique_ptr<Icon> icon(source->GetColumnIcon(i));
        wxBitmap image = IconToBitmap(icon.get(), 16);
        const wxString name = ToWxString(source->GetColumnName(i));
        if (image.IsOk())
            combo->Append(name, image);
        else
            combo->Append(name);
    }
}

// Columns are stored by name, so a setting still fits when the order differs. A name that matches
// no column falls back to the message column.
int ResolveStoredColumn(LogSource* source, const std::string& name, bool emptyIsNone)
{
    if (name.empty() && emptyIsNone)
        return -1;
    for (int i = 0; i < source->GetColumnCount(); ++i)
        if (name == source->GetColumnName(i))
            return i;
    return source->GetMessageColumn();
}

// An index outside the columns, such as -1 for none, gives an empty string. So does a null name,
// from which no std::string may be built.
std::string ColumnNameOf(LogSource* source, int column)
{
    if (column < 0 || column >= source->GetColumnCount())
        return std::string();
    const char* name = source->GetColumnName(column);
    return name ? std::string(name) : std::string();
}

bool WaitForFilterPipeline(wxWindow* view)
{
    if (!FilterBusy())
        return true;
    DlgWait wait;
    wait.Create(view, "Waiting for filter to finish.");
    bool cancelled = false;
    // Looks about ten times a second. A cancel is noticed on the next round; if the filter ends
    // during that sleep, the loop stops first and the answer is true.
    while (FilterBusy()) {
        if (wait.IsCancelled()) {
            cancelled = true;
            break;
        }
        wait.PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The window ends with wait, on return.
    return !cancelled;
}

void SetFilterBusyProbe(std::function<bool()> probe)
{
    BusyProbe() = std::move(probe);
}

// Runs both stages and returns their times. Both have finished on return, also after a cancel, so
// the caller may read the consumer's results and destroy the stages.
ToolTimes RunToolAgents(wxWindow* view, int rangeCount, ToolLoadStage& loader, ToolConsumerStage& consumer,
                        const std::string& progressText)
{
    {
        // The progress window goes with this block (its owner is enabled again).
        DlgStatus status;
        bool shown = false;
        // With 999 entries or fewer, or when the window cannot be created, the loop just blocks in
        // loader.wait() and offers no cancel.
        if (rangeCount > 999) {
            status.SetRange(rangeCount);
            shown = status.Create(view, progressText);
        }
        // The stages are connected in both directions, which has to be done before either one
        // starts.
        loader.SetReturnSource(consumer.GetBuffer());
        consumer.SetInput(loader.GetBuffer());
        loader.start();
        consumer.start();

        AgentStatus state = AgentStatus::Started;
        while (state != AgentStatus::Done && state != AgentStatus::Cancelled) {
            if (!shown) {
                state = loader.wait();
                continue;
            }
            Event* doneEvent = loader.GetDoneEvent().Handle();
            // On 0, which a missing event gives too, loader.wait() supplies the state that ends
            // the loop. Other results only lead to a progress update and a look at the cancel.
            const int waited = doneEvent ? status.WaitForHandle(*doneEvent) : 0;
            status.SetProgress(int(loader.GetEntriesRead()));
            status.PumpMessages();
            if (waited == 0) {
                state = loader.wait();
            } else if (status.IsCancelled()) {
                // The new text is drawn before the wait below, which blocks. The cancel goes to
                // the consumer, and the loop then waits for the loader.
                status.SetText("Canceling");
                status.Update();
                status.PumpMessages();
                consumer.Cancel();
                state = loader.wait();
            }
        }
    }
    consumer.wait();
    ToolTimes times;
    times.entriesRead = loader.GetEntriesRead();
    times.loadRun = loader.GetRunTime();
    times.loadPaused = loader.GetPausedTime();
    times.matchRun = consumer.GetRunTime();
    times.matchPaused = consumer.GetPausedTime();
    return times;
}

bool CreateExportFile(AtomicFileWriter& file, wxWindow* owner, const std::string& path)
{
    if (file.Create(path, AtomicFileWriter::Mode::Binary))
        return true;
    // Read before anything else, since building the message could overwrite the error code.
    const DWORD code = GetLastError();
    ToolMessageBox(owner, "Error saving file: " + path + " " + Win32ErrorText(code), "", BoxOk | BoxError);
    return false;
}

bool ExportListCsv(CListCtrlEx& list, wxWindow* owner, const std::string& path, bool* cancelled)
{
    // Reset at the start, so that after false the caller can tell an error from a cancel.
    if (cancelled)
        *cancelled = false;
    AtomicFileWriter file;
    if (!CreateExportFile(file, owner, path))
        return false;
    const int columns = list.GetColumnCount();
    std::vector<std::string> fields(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        fields[std::size_t(c)] = ToUtf8(list.GetColumnText(c));
    WriteCsvLine(file.Stream(), fields);

    {
        // The progress window goes with this block.
        DlgStatus status;
        const long count = list.GetItemCount();
        bool shown = false;
        if (count > 999) {
            status.SetRange(int(count));
            shown = status.Create(owner, "Exporting entries as comma separated values(csv).");
        }
        for (long item = 0; item < count; ++item) {
            status.SetProgress(int(item));
            if (shown) {
                status.PumpMessages();
                if (status.IsCancelled()) {
                    // A cancelled export replaces nothing.
                    file.Discard();
                    if (cancelled)
                        *cancelled = true;
                    return false;
                }
            }
            for (int c = 0; c < columns; ++c)
                fields[std::size_t(c)] = ToUtf8(list.GetItemText(item, c));
            WriteCsvLine(file.Stream(), fields);
        }
    }
    // Write and close errors surface here; the old file then stays as it was.
    return file.Commit();
}

void RunCsvExport(wxWindow* owner, bool empty, const std::string& defaultName, const CsvWriter& write)
{
    if (empty &&
        ToolMessageBox(owner, "The list is empty.  Save an empty file?", "", BoxYesNo | BoxWarning) != AnswerYes)
        return;
    std::string path;
    // A path from the handler is used as given; only the file dialog's path can get an extension
    // added.
    if (SaveHandler()) {
        path = SaveHandler()(owner, defaultName);
    } else {
        wxFileDialog dialog(owner, wxFileSelectorPromptStr, wxEmptyString, ToWxString(defaultName),
                            "Comma Separated Values(*.csv)|*.csv|All Files(*.*)|*.*",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK) {
            path = ToUtf8(dialog.GetPath());
            // Only the part after the last slash is searched for a dot: "/logs.old/report" gets
            // ".csv", "report.txt" stays as it is. Without a slash the search starts at 0, because
            // npos + 1 wraps round.
            if (path.find('.', path.find_last_of('/') + 1) == std::string::npos)
                path += ".csv";
        }
    }
    // An empty path means that no file was chosen, and the export ends without a message.
    if (path.empty())
        return;
    bool cancelled = false;
    if (write(path, &cancelled))
        ToolMessageBox(owner, "Export saved successfully.", "", BoxOk | BoxInformation);
    else if (cancelled)
        ToolMessageBox(owner, "Export cancelled; no file was written.", "", BoxOk | BoxInformation);
    else
        ToolMessageBox(owner, "File access error.", "", BoxOk | BoxError);
}

void RunListExport(CListCtrlEx& list, wxWindow* owner, const std::string& defaultName)
{
    // Capturing list and owner by reference works because RunCsvExport calls the writer before it
    // returns.
    RunCsvExport(owner, list.GetItemCount() == 0, defaultName,
                 [&](const std::string& path, bool* cancelled) { return ExportListCsv(list, owner, path, cancelled); });
}

void RestoreListColumns(CListCtrlEx& list, const std::string& section)
{
    // A layout stored for other columns (a source with a time column, or without) is not used.
    list.ApplyColumnLayout(GetProfileString(section, "Column Order"), GetProfileString(section, "Column Widths"));
}

// The columns are widened first, since the dialog is then fitted to their new widths.
void FitValueColumns(wxTopLevelWindow* dialog, CListCtrlEx& list, std::initializer_list<int> columns)
{
    for (int column : columns)
        list.WidenColumnToContents(column);
    WidenToShowColumns(dialog, &list);
}

// Writes the values that RestoreListColumns reads, so the key names must stay the same in both.
void SaveListColumns(CListCtrlEx& list, const std::string& section)
{
    WriteProfileString(section, "Column Order", list.GetColumnOrder(""));
    WriteProfileString(section, "Column Widths", list.GetColumnWidths());
}

bool ShowStats()
{
    return FilterMgr::Instance().GetShowStats();
}

} // namespace toolui
