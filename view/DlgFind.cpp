/*
 * Lets the user set up a search and shows how far a running one has come. DlgFind copies its
 * public fields into the controls when shown and back on OK, and keeps the regular-expression and
 * boolean modes from being on together by ticking, clearing and greying the other controls.
 * DlgFindProgress is a modeless window driven by the search itself: the search reports positions,
 * each report lets waiting events run, and a press on Cancel only sets a flag that the search has
 * to ask for. Position and range are kept even while there is no window.
 */
#include "view/DlgFind.h"

#include "controls/ControlImages.h"
#include "controls/CtrlIconCombo.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/MessageBox.h"
#include "platform/WinTypes.h"
#include "view/RegexErrorText.h"
#include "view/data/RecentFindList.h"

#include <boost/regex.hpp>

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <sstream>
#include <thread>

namespace {

// The regular-expression menu: label and the pattern it inserts; a null label is a separator,
// "<" opens and ">" closes the escape submenu.
struct PatternItem {
    // A null label makes a separator. The "<" and ">" markers count as such only with a null
    // pattern, so an ordinary item may start with either character.
    const char* label;
    const char* pattern;
};
// The place in this table is the item number used by PatternOf and the menu ids, and separators
// and submenu markers count too. Item 5 is "\\d", so its id is 2005; an entry put in before it
// would shift it to 2006. Each "<" needs its ">", which is where the submenu gets attached.
const PatternItem PatternItems[] = {
    {". Any single character", "."},
    {"[] Any one character in set", "[]"},
    {"[^] Any one character not in set", "[^]"},
    {"| Or", "|"},
    {"<", nullptr},
    {"\\d digit", "\\d"},
    {"\\s whitespace", "\\s"},
    {"\\w word", "\\w"},
    {"\\b word boundary", "\\b"},
    {nullptr, nullptr},
    {"\\D Non-digit", "\\D"},
    {"\\S Non-whitespace", "\\S"},
    {"\\W Non-word", "\\W"},
    {"\\B Non-word boundary, start or end", "\\B"},
    {">", nullptr},
    {nullptr, nullptr},
    {"? Zero or one", "?"},
    {"* Zero or more", "*"},
    {"+ One or more", "+"},
    {"{n} Exactly n", "{n}"},
    {"{n,} At least n", "{n,}"},
    {"{n,m} At least n but not more than m", "{n,m}"},
    {nullptr, nullptr},
    {"?? Zero or one, non-greedy", "??"},
    {"*? Zero or more, non-greedy", "*?"},
    {"+? One or more, non-greedy", "+?"},
    {"{n,}? At least n, non-greedy", "{n,}?"},
    {"{n,m}? At least n but not more than m, non-greedy", "{n,m}?"},
    {nullptr, nullptr},
    {"() Group expression", "()"},
    {"(?:) Group expression, non-marking", "(?:)"},
    {"(?#) Group comment, contents ignored", "(?#)"},
    {nullptr, nullptr},
    {"^ Beginning of entry", "^"},
    {"$ End of entry", "$"},
};
constexpr int PatternIdBase = 2000;

} // namespace

// Gives null for a number outside the table as well as for separators and submenu markers:
// PatternOf(3) is "|", PatternOf(4) is null. Callers have to test for it.
const char* DlgFind::PatternOf(int item)
{
    if (item < 0 || item >= int(std::size(PatternItems)))
        return nullptr;
    return PatternItems[item].pattern;
}

DlgFind::DlgFind(wxWindow* parent, LogSource* source)
    : wxDialog(parent, IDD, "Find", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE), m_source(source)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 3, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Fi&nd what:"), 0, wxALIGN_CENTER_VERTICAL);
    m_text = new wxComboBox(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
    grid->Add(m_text, 1, wxEXPAND);
    // As wide as the toolkit draws the button with its arrow: a narrower one shows nothing.
    m_pattern = new wxButton(this, IDC_PATTERN, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(m_pattern);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Look in:"), 0, wxALIGN_CENTER_VERTICAL);
    m_columns = new CtrlIconCombo(this, IDC_COLUMN, wxDefaultPosition, wxDefaultSize);
    grid->Add(m_columns, 1, wxEXPAND);
    // Fills the sixth cell of the grid, under the pattern button.
    grid->AddSpacer(0);
    top->Add(grid, 0, wxEXPAND | wxALL, 8);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Find options");
    auto* boxes = new wxGridSizer(3, 2, 2, 12);
    // The check boxes are children of the static box, not of the dialog. Their command events
    // travel up through the parents, so the handlers bound to the dialog below still get them.
    wxWindow* box = options->GetStaticBox();
    m_matchCase = new wxCheckBox(box, IDC_MATCH_CASE, "&Match case");
    m_up = new wxCheckBox(box, IDC_SEARCH_UP, "Search &up");
    m_wholeWord = new wxCheckBox(box, IDC_WHOLE_WORD, "Match &whole word");
    m_wrap = new wxCheckBox(box, IDC_WRAP, "Wrap searc&h");
    m_regex = new wxCheckBox(box, IDC_REGEX, "Regular &expression");
    m_boolean = new wxCheckBox(box, IDC_BOOLEAN, "&Boolean expression");
    for (wxCheckBox* b : {m_matchCase, m_up, m_wholeWord, m_wrap, m_regex, m_boolean})
        boxes->Add(b);
    options->Add(boxes, 0, wxALL, 4);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&Find Next");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"));
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_CHECKBOX, &DlgFind::OnRegex, this, IDC_REGEX);
    Bind(wxEVT_CHECKBOX, &DlgFind::OnBoolean, this, IDC_BOOLEAN);
    Bind(wxEVT_BUTTON, &DlgFind::OnPatternMenu, this, IDC_PATTERN);
    Bind(wxEVT_MENU, &DlgFind::OnPatternItem, this, PatternIdBase, PatternIdBase + int(std::size(PatternItems)));
    // OnOk does not skip the event, so wxDialog's own handling of OK does not run, and OnOk has to
    // end the dialog itself.
    Bind(wxEVT_BUTTON, &DlgFind::OnOk, this, wxID_OK);
}

// Setting a check box from code sends no event, so OnRegex and OnBoolean do not run here and the
// greying that goes with each mode is applied by hand.
void DlgFind::FillControls()
{
    const int columns = m_source ? m_source->GetColumnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        Icon* icon = m_source->GetColumnIcon(c);
        const char* name = m_source->GetColumnName(c);
        m_columns->Append(ToWxString(name ? name : ""), IconToBitmap(icon));
        DestroyIcon(icon);
    }
    // With the default of -1, or an index the source does not have, no column is selected, and OK
    // then hands back -1 unless the user picks one.
    if (column >= 0 && column < columns)
        m_columns->SetSelection(column);

    RecentFindList recent("Recent Find List");
    recent.ReadList();
    for (std::size_t i = 0; i < recent.GetSize(); ++i) {
        const std::string name = recent.GetDisplayName(i);
        if (!name.empty())
            m_text->Append(ToWxString(name));
    }
    m_text->SetValue(ToWxString(text));

    // The two modes exclude each other; if the caller set both, the regular expression wins. This
    // has to come before the boxes are set from the fields.
    if (regularExpression)
        booleanExpression = false;
    m_matchCase->SetValue(matchCase);
    m_wholeWord->SetValue(wholeWord);
    m_up->SetValue(searchUp);
    m_wrap->SetValue(wrapSearch);
    m_regex->SetValue(regularExpression);
    m_boolean->SetValue(booleanExpression);
    // Also clears the case and whole-word boxes just set and moves to the message column, so it
    // must follow those calls.
    if (booleanExpression)
        ApplyBooleanState(true);
    if (regularExpression) {
        m_wholeWord->SetValue(false);
        m_wholeWord->Enable(false);
    } else {
        m_pattern->Enable(false);
    }
}

int DlgFind::ShowModal()
{
    FillControls();
    m_text->SetFocus();
    return wxDialog::ShowModal();
}

// Turning the mode on also undoes what boolean mode greyed: clearing its box from code does not
// call OnBoolean, so nobody else would enable match case and the column again. Turning it off
// makes whole word available but does not bring back an earlier tick.
void DlgFind::ApplyRegexState(bool on)
{
    m_pattern->Enable(on);
    if (on) {
        m_wholeWord->SetValue(false);
        m_wholeWord->Enable(false);
        m_boolean->SetValue(false);
        m_matchCase->Enable(true);
        m_columns->Enable(true);
    } else {
        m_wholeWord->Enable(true);
    }
}

// Boolean mode fixes the search to the message column and clears match case and whole word before
// greying all three. Turning it off only enables them; the earlier ticks and column are not
// restored.
void DlgFind::ApplyBooleanState(bool on)
{
    if (on) {
        m_matchCase->SetValue(false);
        m_wholeWord->SetValue(false);
        const int message = m_source ? m_source->GetMessageColumn() : -1;
        // Without a source, or when the message column is not in the box, the selection stays as
        // it was.
        if (message >= 0 && message < int(m_columns->GetCount()))
            m_columns->SetSelection(message);
    }
    m_matchCase->Enable(!on);
    m_wholeWord->Enable(!on);
    m_columns->Enable(!on);
}

void DlgFind::OnRegex(wxCommandEvent&)
{
    ApplyRegexState(m_regex->GetValue());
}

void DlgFind::OnBoolean(wxCommandEvent&)
{
    // Regular-expression mode is left first because leaving it enables whole word, which
    // ApplyBooleanState must then grey. In the other order whole word would stay available in
    // boolean mode.
    if (m_regex->GetValue()) {
        m_regex->SetValue(false);
        ApplyRegexState(false);
    }
    ApplyBooleanState(m_boolean->GetValue());
}

void DlgFind::OnPatternMenu(wxCommandEvent&)
{
    // The menu can live on the stack because PopupMenu returns only after it has closed. The
    // choice arrives as a menu event at OnPatternItem.
    wxMenu menu;
    wxMenu* target = &menu;
    wxMenu* escapes = nullptr;
    for (int i = 0; i < int(std::size(PatternItems)); ++i) {
        const PatternItem& item = PatternItems[i];
        // Items go to target, which is the submenu between "<" and ">"; the separator at item 9
        // therefore lands in the submenu. AppendSubMenu hands the submenu to the main menu, which
        // deletes it.
        if (!item.label)
            target->AppendSeparator();
        else if (item.label[0] == '<' && !item.pattern)
            target = escapes = new wxMenu;
        else if (item.label[0] == '>' && !item.pattern) {
            menu.AppendSubMenu(escapes, "\\ Escape Special Character");
            target = &menu;
        } else
            target->Append(PatternIdBase + i, wxString::FromUTF8(item.label));
    }
    PopupMenu(&menu, m_pattern->GetPosition() + wxPoint(m_pattern->GetSize().x, 0));
}

void DlgFind::OnPatternItem(wxCommandEvent& event)
{
    const char* pattern = PatternOf(event.GetId() - PatternIdBase);
    if (!pattern)
        return;
    long from = 0;
    long to = 0;
    // With no selection from equals to, and Replace then inserts at the caret. With "b" selected
    // in "ab", choosing "." gives "a.".
    m_text->GetSelection(&from, &to);
    m_text->Replace(from, to, pattern);
    m_text->SetFocus();
}

void DlgFind::OnOk(wxCommandEvent&)
{
    // The fields are filled before the expression is checked, so they change even when the dialog
    // stays open. They are the user's answer only after ShowModal has returned wxID_OK.
    text = ToUtf8(m_text->GetValue());
    column = m_columns->GetSelection();
    matchCase = m_matchCase->GetValue();
    wholeWord = m_wholeWord->GetValue();
    searchUp = m_up->GetValue();
    wrapSearch = m_wrap->GetValue();
    regularExpression = m_regex->GetValue();
    booleanExpression = m_boolean->GetValue();
    if (!text.empty()) {
        RecentFindList recent("Recent Find List");
        recent.ReadList();
        recent.Add(text);
        recent.WriteList();
    }
    if (regularExpression) {
        try {
            // Compiled only to find errors, and only in regular-expression mode, since plain text
            // such as "a(" is no valid expression but a fair thing to search for.
            boost::regex check(text, boost::regex::ECMAScript);
        } catch (const boost::regex_error& e) {
            const int code = ::RegexErrorCode(e.code());
            ShowMessageBox(std::string(e.what()) + "\nError=" + std::to_string(code) + ", " + ::RegexErrorText(code),
                           MB_OK | MB_ICONERROR, RegexErrorCaption);
            m_text->SetFocus();
            // Returning without EndModal keeps the dialog open, with the focus back on the text.
            return;
        }
    }
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------------------------

DlgFindProgress::~DlgFindProgress()
{
    if (m_dialog) {
        // The window leaves the pump before it is destroyed, so the pump does not go on serving a
        // window that is about to vanish.
        ProgressPump::Unregister(m_dialog);
        m_dialog->Destroy();
        m_dialog = nullptr;
    }
    m_owner.Restore();
}

// The percentage is position * 100 / maximum: 250 of 1000 gives 25. MulDiv, by its Win32
// definition, holds the product in 64 bits, so a position of 50,000,000, whose product is beyond a
// 32-bit int, still works.
std::string DlgFindProgress::FormatText(int position, int maximum)
{
    std::ostringstream out;
    out << MulDiv(position, 100, maximum) << "% of ";
    WriteThousands(static_cast<std::int32_t>(maximum), out);
    out << " entries searched.";
    return out.str();
}

bool DlgFindProgress::Create(const std::string& title, const std::string& column, const std::string& options)
{
    wxWindow* owner = ProgressPump::OwnerOf(m_ownerHint);
    // The owner is disabled before the window exists, so every way out has to restore it: the
    // failure path below does so at once, the destructor otherwise.
    m_owner.Disable(owner);
    auto* dialog = new wxDialog;
    if (!dialog->Create(owner, 102, "Find Progress", wxDefaultPosition, wxDefaultSize, wxCAPTION)) {
        delete dialog;
        m_owner.Restore();
        return false;
    }
    m_dialog = dialog;
    dialog->SetBackgroundColour(*wxWHITE);
    auto* heading = new wxStaticText(dialog, 1017, ToWxString(title));
    heading->SetForegroundColour(wxColour(0, 51, 153));
    heading->SetFont(wxFont(wxFontInfo(12)));
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    auto addLine = [&](int labelId, const char* label, int valueId, const std::string& value) {
        grid->Add(new wxStaticText(dialog, labelId, label));
        auto* text = new wxStaticText(dialog, valueId, ToWxString(value));
        grid->Add(text, 1, wxEXPAND);
        return text;
    };
    addLine(1097, "In column:", 1098, column);
    addLine(1099, "Options:", 1100, options);
    m_speed = addLine(1101, "Speed:", 1102, "Calculating...");
    // Starts from the stored position, which UpdateText may have moved on before there was a
    // window.
    m_text = addLine(1103, "Progress:", 1095, FormatText(m_position, maximum_));
    // The range is at least 1, so an empty search still gives the gauge a usable one. SetRange and
    // SetProgress apply the same lower limit.
    m_bar = new wxGauge(dialog, 1094, std::max(1, maximum_), wxDefaultPosition, wxSize(360, -1));
    m_notFound = new wxStaticText(dialog, 1111, "Match not found.");
    m_notFound->Hide();
    m_cancel = new wxButton(dialog, 1018, "&Cancel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(heading, 0, wxALL, 8);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(m_bar, 0, wxEXPAND | wxALL, 8);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_notFound, 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(m_cancel);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizerAndFit(sizer);
    dialog->Centre();
    // Cancel and closing only set the flag. The window stays until the destructor, so the search
    // can go on using the controls until it notices.
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_cancelled = true; });
    dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_cancelled = true; });
    // Makes Esc act like the button with this id, which is Cancel.
    dialog->SetEscapeId(1018);
    ProgressPump::Register(dialog);
    dialog->Show();
    // Handles the waiting events once, so that the window can paint before the search goes on.
    SetProgress(m_position);
    return true;
}

// Begins a new run: the percentage is worked out again for the new maximum, and a Cancel from the
// run before is forgotten.
void DlgFindProgress::SetRange(int maximum)
{
    maximum_ = maximum;
    if (m_bar)
        m_bar->SetRange(std::max(1, maximum));
    UpdateText(m_position);
    m_cancelled = false;
}

void DlgFindProgress::SetProgress(int position)
{
    if (m_dialog) {
        // Events run here, so Cancel may be pressed during this call; a search has to ask
        // IsCancelled after reporting its position.
        PumpMessages();
        m_bar->SetValue(std::clamp(position, 0, std::max(1, maximum_)));
    }
    UpdateText(position);
}

void DlgFindProgress::UpdateText(int position)
{
    // Stored before the test for a window, so that Create can pick up a search already under way.
    m_position = position;
    if (!m_text)
        return;
    const wxString text = ToWxString(FormatText(position, maximum_));
    // Many positions give the same text when little changes, and setting an equal label again
    // would only cost a repaint.
    if (m_text->GetLabel() != text)
        m_text->SetLabel(text);
}

void DlgFindProgress::SetSpeedText(const std::string& text)
{
    if (m_speed)
        m_speed->SetLabel(ToWxString(text));
}

void DlgFindProgress::PumpMessages()
{
    if (m_dialog)
        ProgressPump::Pump(m_dialog);
}

// Reuses the Cancel button as OK: its handler still sets m_cancelled, which here ends the wait.
// The flag is not reset first, so a search already cancelled does not wait, and it stays set until
// the next SetRange.
void DlgFindProgress::ShowNotFoundAndWait()
{
    if (!m_dialog)
        return;
    UpdateText(maximum_);
    m_cancel->SetLabel("&OK");
    m_notFound->Show();
    // The hidden label had no place in the sizer, so the layout is worked out again once it is
    // shown.
    m_dialog->Layout();
    PumpMessages();
    while (!m_cancelled) {
        PumpMessages();
        // The pause keeps the loop from using a whole processor while it waits; a click is noticed
        // after about a tenth of a second at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
