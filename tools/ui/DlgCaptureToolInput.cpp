/*
 * Builds an input dialog from a Texts record and returns an expression, a column and a number type
 * to the caller. The constructor creates the controls first, then loads the stored choices and the
 * expression history from the profile section into them. OK copies the fields into members, tests
 * the expression and, when it compiles, writes the choices back to the same section and ends the
 * dialog. The getters read those members, so the caller asks them after the modal run. The two
 * dialogs at the end supply just their texts and flags.
 */
#include "tools/ui/DlgCaptureToolInput.h"

#include "controls/CtrlBanner.h"
#include "controls/CtrlIconCombo.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/LogSource.h"
#include "platform/Profile.h"
#include "tools/ToolRegex.h"
#include "tools/ui/ToolUi.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

DlgCaptureToolInput::DlgCaptureToolInput(wxWindow* parent, LogSource* source, Texts texts)
    : wxDialog(parent, wxID_ANY, texts.caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      source_(source), texts_(texts), historySection_(std::string(texts.section) + "\\Recent RegEx List")
{
    const wxIcon icon = toolui::ToolIcon(texts_.iconCommand);
    if (icon.IsOk())
        SetIcon(icon);

    banner_ = new CtrlBanner;
    banner_->Create(0, wxRect(), this, IDC_BANNER);
    banner_->SetLabel(texts_.banner);

    regexField_ = new wxBitmapComboBox(this, IDC_REGEX, wxEmptyString, wxDefaultPosition, wxSize(300, -1), 0, nullptr,
                                       wxCB_DROPDOWN);
    menu_ = new wxButton(this, IDC_MENU, wxString::FromUTF8("\xE2\x96\xB8"), wxDefaultPosition, wxDefaultSize,
                         wxBU_EXACTFIT);
    typeCombo_ = new CtrlIconCombo(this, IDC_TYPE, wxDefaultPosition, wxSize(300, -1));
    columnCombo_ = new CtrlIconCombo(this, IDC_COLUMN, wxDefaultPosition, wxSize(300, -1));

    auto* fields = new wxFlexGridSizer(2, wxSize(6, 6));
    fields->AddGrowableCol(1);
    auto* regexRow = new wxBoxSizer(wxHORIZONTAL);
    regexRow->Add(regexField_, 1, wxALIGN_CENTER_VERTICAL);
    regexRow->Add(menu_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    fields->Add(new wxStaticText(this, wxID_ANY, "Expression:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(regexRow, 1, wxEXPAND);
    // The type combo is created in both cases, so the code below can fill and read it without a
    // null test; without a type field it stays hidden and outside the sizer.
    if (texts_.withType) {
        fields->Add(new wxStaticText(this, wxID_ANY, "Type:"), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(typeCombo_, 1, wxEXPAND);
    } else {
        typeCombo_->Hide();
    }
    fields->Add(new wxStaticText(this, wxID_ANY, "Column:"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(columnCombo_, 1, wxEXPAND);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(banner_, 0, wxEXPAND);
    top->Add(fields, 0, wxEXPAND | wxALL, 10);
    top->AddStretchSpacer();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxRIGHT, 11);
    top->Add(buttons, 0, wxEXPAND | wxTOP | wxBOTTOM, 8);
    SetSizerAndFit(top);
    // The banner wraps its description to the width it is given only in that first fit: the
    // dialog fits the wrapped banner again, as it would once shown.
    top->SetSizeHints(this);

    // The column by name; an unknown name falls back to a stored index, then the message column.
    const int storedIndex = GetProfileInt(texts_.section, "Column", -1);
    const std::string name = GetProfileString(texts_.section, "Column Name", "");
    column_ = toolui::ResolveStoredColumn(source_, name, false);
    // ResolveStoredColumn answers some column even for a name the source lacks, so comparing names
    // tells a match from a fallback. With an unknown name and a stored index of 2, column 2 is
    // taken if the source has at least three columns.
    if (toolui::ColumnNameOf(source_, column_) != name && storedIndex >= 0 && storedIndex < source_->GetColumnCount())
        column_ = storedIndex;
    numberType_ = texts_.withType ? GetProfileInt(texts_.section, "Number Type", 0) : -1;

    toolui::FillColumnCombo(columnCombo_, source_, false);
    if (column_ >= 0 && column_ < int(columnCombo_->GetCount()))
        columnCombo_->SetSelection(column_);
    // The order is that of NumberType, because the selection index is stored and returned as its
    // value: "Hexadecimal" is index 2 in both. Another order would change the meaning of stored
    // choices.
    for (const char* text : {"Decimal or Hexadecimal(0x)", "Decimal", "Hexadecimal", "Real"})
        typeCombo_->Append(text);
    // A stored number outside 0 to 3, or the -1 of a dialog without a type, leaves the combo
    // unselected, and OnOk then reads -1 back from it.
    if (numberType_ >= 0 && numberType_ < int(typeCombo_->GetCount()))
        typeCombo_->SetSelection(numberType_);
    toolui::LoadHistory(regexField_, historySection_, texts_.defaultRegex);
    // The loaded expression counts as checked, so leaving the field without changing its text
    // starts no new check.
    regexChecked_ = ToUtf8(regexField_->GetValue());

    menu_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { toolui::RunRegexMenu(menu_, regexField_); });
    Bind(wxEVT_BUTTON, &DlgCaptureToolInput::OnOk, this, wxID_OK);
    regexField_->Bind(wxEVT_KILL_FOCUS, &DlgCaptureToolInput::OnRegExKillFocus, this);
    // The expression is what the user comes to type: it has the keyboard when the dialog opens.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        regexField_->SetFocus();
    });
    // Restored after SetSizerAndFit, which would otherwise replace the stored size with the fitted
    // one.
    WindowPlacement(this, texts_.section).Restore();
}

DlgCaptureToolInput::~DlgCaptureToolInput() = default;

// Saves the placement at the first call whatever the code, so a cancelled run keeps it too; the
// flag stops a repeated call from writing it again.
void DlgCaptureToolInput::EndModal(int code)
{
    if (!placementSaved_) {
        placementSaved_ = true;
        WindowPlacement(this, texts_.section).Save();
    }
    // Tests drive a dialog that is not running modally too.
    if (IsModal())
        wxDialog::EndModal(code);
    else
        SetReturnCode(code);
}

bool DlgCaptureToolInput::CheckRegexField()
{
    return toolui::CheckLeftExpression(this, regexField_, regexChecked_, false);
}

// The check is put off with CallAfter until the focus change is over, since a message box opened
// inside the focus handler would move the focus again. Skip passes the event on to the native
// control, which needs it.
void DlgCaptureToolInput::OnRegExKillFocus(wxFocusEvent& event)
{
    event.Skip();
    // Not while the dialog closes: OK checks the expression anyway.
    if (IsShown() && !IsBeingDeleted())
        CallAfter([this] { CheckRegexField(); });
}

// The event is not skipped, so the default OK handling of wxDialog does not close the window: a
// bad expression leaves the dialog open, the focus in the field and the profile untouched. The
// result members are set before the test and hold the rejected values until the next OK.
void DlgCaptureToolInput::OnOk(wxCommandEvent&)
{
    regex_ = ToUtf8(regexField_->GetValue());
    column_ = columnCombo_->GetSelection();
    // Without a selection the combo answers wxNOT_FOUND, which is -1.
    if (column_ < 0)
        column_ = source_->GetMessageColumn();
    numberType_ = typeCombo_->GetSelection();
    // Compiled as a test and then dropped; the caller gets the text from GetRegEx.
    boost::regex compiled;
    std::string error;
    if (!CompileToolRegex(regex_, compiled, error)) {
        if (texts_.errorIconAtOk)
            toolui::ShowRegexError(this, error);
        else
            toolui::ToolMessageBox(this, error, toolui::RegexErrorCaption, toolui::BoxOk);
        regexField_->SetFocus();
        return;
    }
    // The name identifies the column from now on. The index is reset to -1 so that an older one
    // cannot displace the fallback of the name lookup at the next opening.
    WriteProfileInt(texts_.section, "Column", -1);
    if (texts_.withType)
        WriteProfileInt(texts_.section, "Number Type", numberType_);
    WriteProfileString(texts_.section, "Column Name", toolui::ColumnNameOf(source_, column_));
    toolui::SaveHistory(historySection_, regex_);
    EndModal(wxID_OK);
}

// The values follow the order of the fields in Texts; the last two show the type field and give
// the error box its icon. Texts keeps bare pointers, which stay valid here because they point to
// literals and a static constant.
DlgToolsNumericStatistics::DlgToolsNumericStatistics(wxWindow* parent, LogSource* source)
    : DlgCaptureToolInput(parent, source,
                          {"Numerical Statistics",
                           "Define numeric matches to sample using a regular expression\nEnter the expression that "
                           "each log entry should be evaulated against.  The first matching group($1) designates the "
                           "numerical value to be sampled.",
                           Section, "(\\d+)", 33100, true, true})
{
}

// No type field, so GetNumberType answers -1 after OK. The default expression captures the whole
// text, an empty one included, so that unchanged it counts complete column values.
DlgToolsColumnSubtotals::DlgToolsColumnSubtotals(wxWindow* parent, LogSource* source)
    : DlgCaptureToolInput(parent, source,
                          {"Column Subtotals",
                           "Define matches to subtotal using a regular expression\nEnter the expression that each log "
                           "entry should be evaulated against.  The first matching group($1) designates the items to "
                           "be counted.",
                           Section, "(.*)", 33032, false, false})
{
}
