/*
 * Asks for the columns and expressions a pair tool needs and remembers them for the next run. The
 * constructor builds the controls, then fills them from the source's columns and the profile; the
 * two derived dialogs contribute only a Texts value. OnOk copies the controls into the members
 * behind the getters, checks the first expression, stores the choices and closes through EndModal,
 * which also saves the window placement. The expressions' getters stay empty until OK has been
 * pressed, so callers read them after a wxID_OK result.
 */
#include "tools/ui/DlgPairToolInput.h"

#include "controls/CommandId.h"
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
#include <wx/statline.h>
#include <wx/stattext.h>

// The caption can still be read from texts here, since the base class is initialised before texts_
// takes the value over by move.
DlgPairToolInput::DlgPairToolInput(wxWindow* parent, LogSource* source, Texts texts)
    : wxDialog(parent, wxID_ANY, texts.caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      source_(source), texts_(std::move(texts))
{
    const wxIcon icon = toolui::ToolIcon(texts_.iconCommand);
    if (icon.IsOk())
        SetIcon(icon);

    banner_ = new CtrlBanner;
    banner_->Create(0, wxRect(), this, IDC_BANNER);
    banner_->SetLabel(texts_.banner);

    auto* fields = new wxFlexGridSizer(2, wxSize(6, 6));
    fields->AddGrowableCol(1);
    // Puts a label in the first column and the field in the second, which alone grows with the
    // dialog. The field and its menu button share one cell through an inner sizer; a null menu
    // leaves the field the whole cell.
    auto addRow = [&](const char* label, wxWindow* field, wxButton* menu) {
        fields->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(field, 1, wxALIGN_CENTER_VERTICAL);
        if (menu)
            row->Add(menu, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
        fields->Add(row, 1, wxEXPAND);
    };
    // The order of creation gives the tab order: each expression field is followed by its menu
    // button, and the context list comes last before the dialog buttons.
    searchCombo_ = new CtrlIconCombo(this, IDC_SEARCH_COLUMN, wxDefaultPosition, wxSize(260, -1));
    firstField_ = new wxBitmapComboBox(this, IDC_FIRST, wxEmptyString, wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                                       wxCB_DROPDOWN);
    firstMenu_ = new wxButton(this, IDC_FIRST_MENU, wxString::FromUTF8("\xE2\x96\xB8"), wxDefaultPosition,
                              wxDefaultSize, wxBU_EXACTFIT);
    secondField_ = new wxBitmapComboBox(this, IDC_SECOND, wxEmptyString, wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                                        wxCB_DROPDOWN);
    secondMenu_ = new wxButton(this, IDC_SECOND_MENU, wxString::FromUTF8("\xE2\x96\xB8"), wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
    contextCombo_ = new CtrlIconCombo(this, IDC_CONTEXT, wxDefaultPosition, wxSize(260, -1));
    addRow("Search &in:", searchCombo_, nullptr);
    addRow(texts_.firstLabel, firstField_, firstMenu_);
    addRow(texts_.secondLabel, secondField_, secondMenu_);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(banner_, 0, wxEXPAND);
    top->Add(fields, 0, wxEXPAND | wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, texts_.contextLabel), 0, wxLEFT | wxRIGHT, 10);
    top->Add(contextCombo_, 0, wxEXPAND | wxALL, 10);
    top->AddStretchSpacer();
    top->Add(new wxStaticLine(this, IDC_LINE), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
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

    // Stored columns by name; a name the source lacks gives the message column.
    std::string messageName = toolui::ColumnNameOf(source_, source_->GetMessageColumn());
    searchColumn_ =
        toolui::ResolveStoredColumn(source_, GetProfileString(texts_.section, "Search Column", messageName), false);
    const int context = source_->GetContextColumn();
    // The context list has one row more than the source has columns: row 0 stands for none, so a
    // resolved column 3 becomes index 4 and -1 becomes 0. GetContextColumn takes the 1 off again.
    // Without a stored value, the source's own context column is the default if it has one.
    contextIndex_ = toolui::ResolveStoredColumn(
                        source_,
                        GetProfileString(texts_.section, "Context Column",
                                         context >= 0 ? toolui::ColumnNameOf(source_, context) : std::string()),
                        true) +
                    1;
    toolui::FillColumnCombo(searchCombo_, source_, false);
    toolui::FillColumnCombo(contextCombo_, source_, true);
    // An index outside the list is not passed on, because SetSelection accepts only existing rows.
    if (searchColumn_ >= 0 && searchColumn_ < int(searchCombo_->GetCount()))
        searchCombo_->SetSelection(searchColumn_);
    if (contextIndex_ >= 0 && contextIndex_ < int(contextCombo_->GetCount()))
        contextCombo_->SetSelection(contextIndex_);
    toolui::LoadHistory(firstField_, texts_.firstHistory, texts_.firstDefault);
    toolui::LoadHistory(secondField_, texts_.secondHistory, texts_.secondDefault);
    // The loaded text counts as checked already, so merely tabbing through the untouched field
    // does not bring up a check.
    secondChecked_ = ToUtf8(secondField_->GetValue());

    firstMenu_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { toolui::RunRegexMenu(firstMenu_, firstField_); });
    secondMenu_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { toolui::RunRegexMenu(secondMenu_, secondField_); });
    Bind(wxEVT_BUTTON, &DlgPairToolInput::OnOk, this, wxID_OK);
    secondField_->Bind(wxEVT_KILL_FOCUS, &DlgPairToolInput::OnSecondKillFocus, this);
    // Comes after the sizer has fitted the dialog, so that a stored size is not overwritten by the
    // fitted one.
    WindowPlacement(this, texts_.section).Restore();
}

DlgPairToolInput::~DlgPairToolInput() = default;

void DlgPairToolInput::EndModal(int code)
{
    // Runs for OK and Cancel alike, and before the modal loop ends, while the window still has the
    // size and position to be stored.
    OnCloseDialog();
    // Tests drive a dialog that is not running modally too.
    if (IsModal())
        wxDialog::EndModal(code);
    else
        SetReturnCode(code);
}

// Saves the placement on the first call only and answers whether this call did it, so repeated
// closing cannot store it twice.
bool DlgPairToolInput::OnCloseDialog()
{
    if (placementSaved_)
        return false;
    placementSaved_ = true;
    WindowPlacement(this, texts_.section).Save();
    return true;
}

bool DlgPairToolInput::CheckSecondField()
{
    return toolui::CheckLeftExpression(this, secondField_, secondChecked_, true);
}

void DlgPairToolInput::OnSecondKillFocus(wxFocusEvent& event)
{
    // The control's own focus handling must still run, so the event is passed on.
    event.Skip();
    // Not while the dialog closes: OK and the command check the expressions anyway.
    if (IsShown() && !IsBeingDeleted())
        CallAfter([this] { CheckSecondField(); });
}

// Handles the button without skipping the event, so the default closing does not happen and the
// dialog stays open unless EndModal is reached. The members already hold the new input when the
// first expression is rejected, but nothing has been written to the profile.
void DlgPairToolInput::OnOk(wxCommandEvent&)
{
    searchColumn_ = searchCombo_->GetSelection();
    contextIndex_ = contextCombo_->GetSelection();
    // A list without a selection answers -1: the search then falls back to the message column, and
    // the context to row 0, which is none.
    if (searchColumn_ < 0)
        searchColumn_ = source_->GetMessageColumn();
    if (contextIndex_ < 0)
        contextIndex_ = 0;
    first_ = ToUtf8(firstField_->GetValue());
    second_ = ToUtf8(secondField_->GetValue());
    boost::regex compiled;
    std::string error;
    if (!CompileToolRegex(first_, compiled, error)) {
        toolui::ShowRegexError(this, error);
        firstField_->SetFocus();
        return;
    }
    // Names are written instead of indices, since the same index may mean another column in the
    // next source. The context goes through GetContextColumn, so row 4 stores the name of column
    // 3.
    WriteProfileString(texts_.section, "Search Column", toolui::ColumnNameOf(source_, searchColumn_));
    WriteProfileString(texts_.section, "Context Column", toolui::ColumnNameOf(source_, GetContextColumn()));
    toolui::SaveHistory(texts_.firstHistory, first_);
    toolui::SaveHistory(texts_.secondHistory, second_);
    EndModal(wxID_OK);
}

namespace {

// The values fill Texts by position and must follow the order of its fields. In "[Enter]
// Foo::~Bar(int)" the default begin expression captures "Foo::~Bar": colons and the tilde belong
// to the class, the parenthesis ends it. The end expression captures the same way, which lets the
// two identifiers be compared.
DlgPairToolInput::Texts ProfilerTexts()
{
    const std::string section = DlgToolsProfiler::Section;
    return {"Profiler",
            "Profile matched pairs\nEnter regular expressions to determine matches.  Parse a shared identifier into "
            "the first matching group ($1) of both expressions.  This tool will profile all first entries with a "
            "matching second entry.",
            "&Begin event match:",
            "&End event match:",
            "&Context:",
            section,
            section + "\\Recent First Pair RegEx List",
            section + "\\Recent Second Pair RegEx List",
            "\\[Enter\\] ([_$a-zA-Z0-9:~]+)",
            "\\[Exit\\] ([_$a-zA-Z0-9:~]+)",
            33124};
}

// These defaults demand a "::" in the identifier, unlike the profiler's: "[Enter] CFoo::Open"
// yields "CFoo::Open", while "[Enter] main" does not match at all.
DlgPairToolInput::Texts UnmatchedTexts()
{
    const std::string section = DlgUnmatchedPairs::Section;
    // The histories' sections hold two backslashes after the dialog's name, kept as they are.
    return {"Unmatched Pairs",
            "Find unmatched pairs\nEnter regular expressions to determine matches.  Parse a shared identifier into "
            "the first matching group ($1) of both expressions.  This tool will find all the first entries without a "
            "matching second entry.",
            "&First match:",
            "&Second match:",
            "&Context:  (if specified, both matches must share the value of this column)",
            section,
            section + "\\\\Recent First Pair RegEx List",
            section + "\\\\Recent Second Pair RegEx List",
            "\\[Enter\\] (\\w*\\:\\:\\w*)",
            "\\[Exit\\] (\\w*\\:\\:\\w*)",
            33034};
}

} // namespace

// The texts are handed over as an argument because the base constructor builds the whole dialog,
// and a virtual call made from there would not reach this class.
DlgToolsProfiler::DlgToolsProfiler(wxWindow* parent, LogSource* source)
    : DlgPairToolInput(parent, source, ProfilerTexts())
{
}

DlgUnmatchedPairs::DlgUnmatchedPairs(wxWindow* parent, LogSource* source)
    : DlgPairToolInput(parent, source, UnmatchedTexts())
{
}
