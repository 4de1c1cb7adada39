/*
 * Runs a dialog that collects a regular expression, a column and a case flag, and refuses OK until
 * the expression compiles as an ECMAScript std::regex. The constructor fills the controls from the
 * profile and the recent list; TransferDataFromWindow copies them into the fields the getters read
 * and stores the column and expression for next time. The expression is also checked when the
 * focus leaves its box for another control. Both checks share checkingFocus_, so the error box of
 * one does not set off the other.
 */
#include "view/DlgColorByRegEx.h"

#include "controls/ControlImages.h"
#include "controls/CtrlBanner.h"
#include "controls/CtrlIconCombo.h"
#include "controls/UiText.h"
#include "core/LogSource.h"
#include "core/MessageBox.h"
#include "formats/ColumnMap.h"
#include "platform/Profile.h"
#include "view/RegexErrorText.h"
#include "view/RegexSyntaxMenu.h"
#include "view/data/RecentFindList.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <regex>

namespace {

constexpr const char* Section = "Color RegEx Dialog";
constexpr const char* RecentSection = "Recent Color RegEx List";

} // namespace

DlgColorByRegEx::DlgColorByRegEx(wxWindow* parent, LogSource* source)
    : wxDialog(parent, wxID_ANY, "Color by Regular Expression"), source_(source)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    banner_ = new CtrlBanner;
    banner_->Create(0, wxRect(0, 0, 420, 48), this, 1080);
    banner_->SetLabel("Define regular expression\nRows are coloured by the text of the expression's first group "
                      "in the chosen column.");
    banner_->SetMinSize(wxSize(420, wxDefaultCoord));
    sizer->Add(banner_, 0, wxEXPAND);

    auto* grid = new wxFlexGridSizer(3, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Search for:"), 0, wxALIGN_CENTER_VERTICAL);
    expressionBox_ = new wxComboBox(this, 1019, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    grid->Add(expressionBox_, 1, wxEXPAND);
    syntaxButton_ = new wxButton(this, 1018, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(syntaxButton_, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Look in:"), 0, wxALIGN_CENTER_VERTICAL);
    columnBox_ = new CtrlIconCombo(this, 1022, wxDefaultPosition, wxSize(260, -1));
    grid->Add(columnBox_, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    matchCaseBox_ = new wxCheckBox(this, 1023, "&Match case");
    grid->Add(matchCaseBox_, 0);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 11);
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 11);

    // The column: by its stored name, else the stored index, else the message column.
    std::string name = GetProfileString(Section, "Column Name", "");
    const int index = GetProfileInt(Section, "Column", -1);
    const int columns = source_ ? source_->GetColumnCount() : 0;
    int chosen = 0;
    if (source_) {
        ColumnMap map(source_);
        // An empty name with index -1 means the message column. OK stores just that pair when the
        // chosen column has no name, so such a choice comes back as the message column.
        chosen = name.empty() && index < 0 ? source_->GetMessageColumn() : map.Resolve(name, index);
    }
    for (int i = 0; i < columns; ++i) {
        Icon* icon = source_->GetColumnIcon(i);
        const char* columnName = source_->GetColumnName(i);
        columnBox_->Append(ToWxString(columnName ? columnName : ""), IconToBitmap(icon));
        // The icon is released here on each pass, once the combo box has its bitmap; without this
        // every opening of the dialog would leave one icon per column behind.
        DestroyIcon(icon);
    }
    // The index may lie outside the box, for instance when the source has no message column; the
    // first column is then selected. Without a source the box stays empty and its selection is -1.
    if (chosen >= 0 && chosen < columns)
        columnBox_->SetSelection(chosen);
    else if (columns > 0)
        columnBox_->SetSelection(0);

    RecentFindList recent(RecentSection);
    recent.ReadList();
    for (std::size_t i = 0; i < recent.GetSize(); ++i)
        if (!recent[i].empty())
            expressionBox_->Append(ToWxString(recent[i]));
    // The first recent entry becomes the starting text, so OK without typing uses it again.
    if (recent.GetSize() > 0 && !recent[0].empty())
        expressionBox_->SetValue(ToWxString(recent[0]));

    syntaxButton_->Bind(wxEVT_BUTTON, &DlgColorByRegEx::OnSyntaxButton, this);
    expressionBox_->Bind(wxEVT_KILL_FOCUS, &DlgColorByRegEx::OnExpressionFocusLost, this);
    SetSizerAndFit(sizer);
    expressionBox_->SetFocus();
}

DlgColorByRegEx::~DlgColorByRegEx() = default;

// Sets the field and the check box together, because TransferDataFromWindow later overwrites the
// field with the state of the box.
void DlgColorByRegEx::SetMatchCase(bool on)
{
    matchCase_ = on;
    matchCaseBox_->SetValue(on);
}

void DlgColorByRegEx::OnSyntaxButton(wxCommandEvent&)
{
    // The menu belongs to this method. The call below returns only after the menu has closed, so
    // it can be deleted before the id is used; wxID_NONE means that nothing was chosen.
    wxMenu* menu = MakeRegexSyntaxMenu();
    const int id =
        GetPopupMenuSelectionFromUser(*menu, syntaxButton_->GetPosition() + wxPoint(0, syntaxButton_->GetSize().y));
    delete menu;
    if (id != wxID_NONE)
        InsertSyntax(id);
}

void DlgColorByRegEx::InsertSyntax(int id)
{
    const char* token = RegexSyntaxToken(id);
    if (!token)
        return;
    // A selection is replaced by the token; with from equal to to there is none, and the token
    // goes in at the caret.
    long from = 0;
    long to = 0;
    expressionBox_->GetSelection(&from, &to);
    if (from != to)
        expressionBox_->Replace(from, to, ToWxString(token));
    else
        expressionBox_->WriteText(ToWxString(token));
    expressionBox_->SetFocus();
}

void DlgColorByRegEx::OnExpressionFocusLost(wxFocusEvent& event)
{
    // The control needs to see its own focus events, so the event is passed on in every case, even
    // when no check follows.
    event.Skip();
    // The flag is tested here and again in the deferred call, since an error box may have opened
    // between the two.
    if (checkingFocus_)
        return;
    // The box comes after the focus has moved, never inside the focus change itself.
    CallAfter([this] {
        // Leaving for OK checks there; leaving for Cancel drops the text. The toolkit tells of
        // a focus change late (a press on OK may run OK's own check first, the dialog may have
        // closed), so only a focus that went on to another control of the open dialog is
        // checked, and never while a box about the expression is up.
        wxWindow* focus = FindFocus();
        if (checkingFocus_ || !IsShown() || !focus || wxGetTopLevelParent(focus) != this)
            return;
        if (focus->GetId() == wxID_OK || focus->GetId() == wxID_CANCEL || focus == expressionBox_ ||
            focus->GetParent() == expressionBox_)
            return;
        const std::string text = ToUtf8(expressionBox_->GetValue());
        try {
            // Compiled only for the exception it may throw; the object is dropped at once.
            std::regex compiled(text, std::regex::ECMAScript);
        } catch (const std::regex_error& error) {
            // Set around the box because showing it moves the focus and runs waiting events, which
            // could otherwise start a second check of the same text.
            checkingFocus_ = true;
            const int answer =
                ShowMessageBox(RegexErrorMessage(error), MB_RETRYCANCEL | MB_ICONERROR, RegexErrorCaption);
            checkingFocus_ = false;
            // The dialog takes the keyboard back itself: the box belongs to the main window, to
            // which the display may return it. Retry goes back to the expression; Cancel leaves
            // the focus where it went.
            Raise();
            if (answer == IDRETRY)
                expressionBox_->SetFocus();
        }
    });
}

// wxDialog calls this on OK and stays open when it returns false. The fields are set before the
// check, so after a refusal they hold the refused values and count only once the dialog has ended
// with OK.
bool DlgColorByRegEx::TransferDataFromWindow()
{
    expression_ = ToUtf8(expressionBox_->GetValue());
    column_ = columnBox_->GetSelection();
    matchCase_ = matchCaseBox_->GetValue();
    try {
        std::regex compiled(expression_, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        checkingFocus_ = true;
        ShowMessageBox(RegexErrorMessage(error), MB_OK, RegexErrorCaption);
        checkingFocus_ = false;
        Raise();
        expressionBox_->SetFocus();
        return false;
    }
    // The index is reset to -1 so that the name alone decides next time; a column keeps its name
    // when the order of columns changes, but not its index.
    WriteProfileInt(Section, "Column", -1);
    const char* name = source_ && column_ >= 0 ? source_->GetColumnName(column_) : nullptr;
    WriteProfileString(Section, "Column Name", name ? name : "");
    // An empty expression compiles and is accepted, but is not remembered. The list is read again
    // before the addition, so that writing it back keeps the stored entries.
    if (!expression_.empty()) {
        RecentFindList recent(RecentSection);
        recent.ReadList();
        recent.Add(expression_);
        recent.WriteList();
    }
    return true;
}
