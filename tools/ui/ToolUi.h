#pragma once
// What the tools' dialogs and commands share: their message boxes (with their own captions and
// a Retry/Cancel form), the expression fields with their histories and syntax-menu buttons, the
// column combos, the wait for the filter pipeline, the run of the two agents under the progress
// dialog, the list CSV export and the big icons of the dialogs.

#include "tools/TimingReport.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <functional>
#include <initializer_list>
#include <string>

class AtomicFileWriter;
class CListCtrlEx;
class LogSource;
class ToolConsumerStage;
class ToolLoadStage;
class ViewLogFile;
class wxBitmapComboBox;
class wxButton;
class wxTextEntry;
class wxTopLevelWindow;
class wxWindow;

namespace toolui {

extern const char* const RegexErrorCaption;

enum BoxStyle : unsigned {
    BoxOk = 0x0,
    BoxYesNo = 0x4,
    BoxRetryCancel = 0x5,
    BoxError = 0x10,
    BoxWarning = 0x30,
    BoxInformation = 0x40,
};
enum BoxAnswer : int { AnswerOk = 1, AnswerCancel = 2, AnswerRetry = 4, AnswerYes = 6, AnswerNo = 7 };

// A message box owned by owner; an empty caption is the application's name.
int ToolMessageBox(wxWindow* owner, const std::string& text, const std::string& caption, unsigned style);
using ToolMessageBoxHandler =
    std::function<int(wxWindow* owner, const std::string& text, const std::string& caption, unsigned style)>;
// Replaces how the boxes are shown (tests answer them); answers the handler it replaces.
ToolMessageBoxHandler SetToolMessageBoxHandler(ToolMessageBoxHandler handler);

// The save dialog of the list export; empty when cancelled. Tests replace it.
using ToolSavePathHandler = std::function<std::string(wxWindow* owner, const std::string& defaultName)>;
ToolSavePathHandler SetToolSavePathHandler(ToolSavePathHandler handler);

// The big icon of a tool's dialogs: the toolbar image of its command, given by the frame.
using ToolIconProvider = std::function<wxIcon(int command)>;
void SetToolIconProvider(ToolIconProvider provider);
wxIcon ToolIcon(int command);

// The regular-expression error box: the error text, the caption, the error icon.
void ShowRegexError(wxWindow* owner, const std::string& errorText);

// Puts the token of a syntax-menu command into the field in place of its selection; nothing
// for an empty token. Answers whether something was inserted.
bool InsertRegexToken(wxTextEntry* field, int command);
// Drops the syntax menu under the button and inserts the chosen token into the field.
void RunRegexMenu(wxButton* button, wxBitmapComboBox* field);

// The check of an expression field that lost the focus, once per change of its text (kept in
// lastChecked): a text that does not compile shows its error with Retry, which puts the focus
// back, and Cancel. Answers whether it compiled.
bool CheckLeftExpression(wxWindow* owner, wxBitmapComboBox* field, std::string& lastChecked, bool emptyIsFine);

// Loads a history into the field: every non-empty entry, the first also as the text; the
// default text when the history is empty.
void LoadHistory(wxBitmapComboBox* field, const std::string& section, const std::string& defaultText);
// Adds the text (when not empty) to the top of the history and stores it.
void SaveHistory(const std::string& section, const std::string& text);

// The source's columns with their icons; with none first, "<None>" without an image.
void FillColumnCombo(wxBitmapComboBox* combo, LogSource* source, bool withNone);
// A stored column name: a name the source has gives its index, "" gives -1 when empty means
// none, any other name the message column.
int ResolveStoredColumn(LogSource* source, const std::string& name, bool emptyIsNone);
std::string ColumnNameOf(LogSource* source, int column);

// Whether the filter pipeline runs (or the tests' probe says so).
bool FilterBusy();
// Waits, under the wait dialog, until the filter pipeline is idle; false when cancelled.
bool WaitForFilterPipeline(wxWindow* view);
// Tests make the pipeline look busy until the function answers false.
void SetFilterBusyProbe(std::function<bool()> probe);

// Links and runs the two agents over rangeCount entries, with the progress dialog from 1,000
// entries on and its cancel; answers the times of the run once both have ended.
ToolTimes RunToolAgents(wxWindow* view, int rangeCount, ToolLoadStage& loader, ToolConsumerStage& consumer,
                        const std::string& progressText);

// Starts the export file at path; on failure shows "Error saving file: " with the path and the
// system's error, and answers false.
bool CreateExportFile(AtomicFileWriter& file, wxWindow* owner, const std::string& path);
// The list as CSV into path (atomically); false after any failure, or when cancelled (then
// the file is left as it was and cancelled is set).
bool ExportListCsv(CListCtrlEx& list, wxWindow* owner, const std::string& path, bool* cancelled = nullptr);
// An Export button: the empty-list question, the save dialog, the writer (which answers
// whether the file is in place, and may set cancelled) and its message.
using CsvWriter = std::function<bool(const std::string& path, bool* cancelled)>;
void RunCsvExport(wxWindow* owner, bool empty, const std::string& defaultName, const CsvWriter& write);
// The Export button of a result list.
void RunListExport(CListCtrlEx& list, wxWindow* owner, const std::string& defaultName);

// A result list's "Column Order" and "Column Widths" in its dialog's section: applied when
// stored for the list's columns, and stored.
void RestoreListColumns(CListCtrlEx& list, const std::string& section);
void SaveListColumns(CListCtrlEx& list, const std::string& section);
// Widens the value columns of a filled result list to their widest values (never narrowing
// them) and the dialog to show every column, within the screen.
void FitValueColumns(wxTopLevelWindow* dialog, CListCtrlEx& list, std::initializer_list<int> columns);

// Whether "Filters Show Stats" is on.
bool ShowStats();

} // namespace toolui
