/*
 * Shows a text in a read-only styled text control by way of a cell map: SetText keeps the bytes
 * without carriage returns, and ShowBytes gives them to m_cells and loads what m_cells shows into
 * the control. When the control asks for styles, StyleLine lexes the bytes of a line and writes
 * their token types over the shown cells. Control positions are offsets into the shown text, while
 * the lexer and Copy work on bytes, so ByteAt and ShownPosition translate between the two. The
 * hexadecimal view takes the same path with a dump of m_plain as its bytes.
 */
#include "controls/CtrlTokenText.h"

#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/lexer/TokenLexer.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr int LeftMargin = 2;
constexpr int WheelNotch = 120;

// Colours of the token types, in TokenType order.
const wxColour& TokenColour(int type)
{
    static const wxColour blue(0, 0, 255), black(0, 0, 0), green(0, 128, 0), teal(0, 128, 128), purple(128, 0, 128),
        red(255, 0, 0);
    static const wxColour* colours[TokenTypeCount] = {
        &red,    // Unknown
        &blue,   // Operator
        &blue,   // Keyword
        &blue,   // Punctuator
        &black,  // Identifier
        &red,    // WhiteSpace
        &green,  // Comment
        &teal,   // StringLiteral
        &teal,   // CharLiteral
        &purple, // IntegerLiteral
        &purple, // FloatLiteral
    };
    // A type outside the table takes entry 0, red, so a type of -1 or TokenTypeCount does not read
    // past the array.
    return *colours[type >= 0 && type < TokenTypeCount ? type : 0];
}

wxFont TextFont()
{
    wxFontInfo info(9);
    info.Family(wxFONTFAMILY_TELETYPE);
    // Without this face the teletype family still asks for a fixed-pitch font, which CharWidth
    // counts on when it lets one character stand for all.
    if (wxFontEnumerator::IsValidFacename("Courier New"))
        info.FaceName("Courier New");
    return wxFont(info);
}

std::string WithoutCarriageReturns(const char* text)
{
    // A null text counts as empty. The next line packs the kept bytes to the front and cuts the
    // tail, so "a\r\nb" becomes "a\nb".
    std::string s = text ? text : "";
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

} // namespace

CtrlTokenText::CtrlTokenText(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxStyledTextCtrl(parent, id, pos, size, style)
{
    SetCodePage(wxSTC_CP_UTF8);
    const wxFont font = TextFont();
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    StyleSetForeground(wxSTC_STYLE_DEFAULT, *wxBLACK);
    StyleSetBackground(wxSTC_STYLE_DEFAULT, *wxWHITE);
    // Copies the default style to all the others, so it has to follow the default's font and
    // colours and come before the token colours, which it would overwrite.
    StyleClearAll();
    for (int type = 0; type < TokenTypeCount; ++type)
        StyleSetForeground(type, TokenColour(type));
    // With the container lexer the control raises wxEVT_STC_STYLENEEDED instead of colouring by
    // itself. The token type numbers double as its style numbers.
    SetLexer(wxSTC_LEX_CONTAINER);

    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin)
        SetMarginWidth(margin, 0);
    SetMarginLeft(LeftMargin);
    SetMarginRight(0);
    SetCaretStyle(wxSTC_CARETSTYLE_INVISIBLE);
    SetCaretLineVisible(false);
    UsePopUp(wxSTC_POPUP_NEVER);
    SetUndoCollection(false);
    // Tracking would let the control widen the range by itself to the widest line drawn;
    // UpdateScrollBars sets it from the page, so it can shrink again too.
    SetScrollWidthTracking(false);
    SetEndAtLastLine(true);
    // Copy is this class's own: the control's copy keys would copy the cells, not the bytes.
    CmdKeyClear('C', wxSTC_KEYMOD_CTRL);
    CmdKeyClear(wxSTC_KEY_INSERT, wxSTC_KEYMOD_CTRL);
    // The text stays at its 9 points: no zoom keys.
    for (int key : {wxSTC_KEY_ADD, wxSTC_KEY_SUBTRACT, wxSTC_KEY_DIVIDE})
        CmdKeyClear(key, wxSTC_KEYMOD_CTRL);
    SetReadOnly(true);
    ApplySelectionColours(false);

    Bind(wxEVT_STC_STYLENEEDED, &CtrlTokenText::OnStyleNeeded, this);
    Bind(wxEVT_STC_UPDATEUI, &CtrlTokenText::OnUpdateUi, this);
    Bind(wxEVT_SIZE, &CtrlTokenText::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CtrlTokenText::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CtrlTokenText::OnFocus, this);
    Bind(wxEVT_KEY_DOWN, &CtrlTokenText::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CtrlTokenText::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CtrlTokenText::OnLeftDown, this);
    Bind(wxEVT_RIGHT_UP, &CtrlTokenText::OnRightUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CtrlTokenText::OnWheel, this);
    // Copy answers to its command number and to the id of its menu item, 57634 - 30000 = 27634.
    for (int id : {CommandCopy, CommandCopy - MenuIdOffset}) {
        Bind(wxEVT_MENU, &CtrlTokenText::OnCopyCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CtrlTokenText::OnUpdateCopy, this, id);
    }

    SetWordWrap(m_wordWrap);
}

void CtrlTokenText::SetText(const char* text)
{
    // m_plain has to be set first, as SetBinary makes the dump from it. In the hexadecimal view
    // the text is loaded as it is and then replaced by its dump. After an empty text m_binary
    // stays on, so the next text with content shows as a dump again.
    m_plain = WithoutCarriageReturns(text);
    m_showingDump = false;
    ShowBytes(m_plain);
    // The current view mode applies to the new text, then the current wrap mode.
    if (m_binary)
        SetBinary(true);
    SetWordWrap(m_wordWrap);
}

void CtrlTokenText::ShowBytes(const std::string& bytes)
{
    // The map is filled before the control gets the text, because the style and selection events
    // that follow look up their positions in m_cells.
    m_cells.Assign(bytes);
    // The control refuses changes from code as well while it is read-only.
    SetReadOnly(false);
    SetTextRaw(m_cells.Shown().c_str());
    SetReadOnly(true);
    EmptyUndoBuffer();
    m_wheelRest = 0;
    // Puts anchor and caret at 0, which HasSelectionMark reads as no mark, so Copy is disabled
    // after each load.
    SetEmptySelection(0);
    SetFirstVisibleLine(0);
    SetXOffset(0);
}

void CtrlTokenText::SetWordWrap(bool on)
{
    m_wordWrap = on;
    SetWrapMode(on ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
    SetUseHorizontalScrollBar(!on);
    // Wrapped lines fit the window; an offset left over from the unwrapped view would hide their
    // beginnings.
    if (on)
        SetXOffset(0);
    const wxSize size = GetClientSize();
    UpdateScrollBars(size.x, size.y);
    Refresh(false);
}

void CtrlTokenText::SetBinary(bool on)
{
    if (m_cells.Bytes().empty())
        return;
    m_binary = on;
    if (on) {
        // Word wrap goes off with the dump and stays off when the text comes back, until it is
        // switched on again.
        SetWordWrap(false);
        // Always the dump of the text that was set, however often this is called.
        std::ostringstream dump;
        WriteHexDump(dump, m_plain.data(), m_plain.data() + m_plain.size());
        m_showingDump = true;
        ShowBytes(dump.str());
    } else if (m_showingDump) {
        // Reached only while a dump is shown; switching off otherwise leaves the selection and the
        // scroll position alone.
        m_showingDump = false;
        ShowBytes(m_plain);
    }
    const wxSize size = GetClientSize();
    UpdateScrollBars(size.x, size.y);
    Refresh(false);
}

int CtrlTokenText::CharWidth()
{
    return std::max(1, TextWidth(wxSTC_STYLE_DEFAULT, "X"));
}

void CtrlTokenText::UpdateScrollBars(int width, int height)
{
    if (m_wordWrap)
        return;
    // Rounds to the nearest whole line: with lines of 16 pixels, a height of 100 gives 6 lines and
    // a height of 105 gives 7, so a last line that is mostly in view is measured too.
    const int lineHeight = std::max(1, TextHeight(0));
    const int page = height <= 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(height) / lineHeight));
    // The longest of the lines on the page, so the range follows what is shown.
    const std::size_t top = static_cast<std::size_t>(std::max(0, DocLineFromVisible(GetFirstVisibleLine())));
    std::size_t longest = 0;
    for (std::size_t line = top; line < m_cells.LineCount() && line < top + static_cast<std::size_t>(page); ++line)
        longest = std::max(longest, m_cells.LineCells(line));
    // 80 cells of 7 pixels give 80 * 7 + 2 = 562. The lower bound of 1 keeps the width positive
    // when the page has only empty lines.
    SetScrollWidth(std::max(1, static_cast<int>(longest) * CharWidth() + LeftMargin));
}

void CtrlTokenText::Copy()
{
    // The copy key and RunCommand come here without asking CanCopy, so the empty text and the
    // hexadecimal view are turned away here as well.
    if (m_cells.Bytes().empty() || m_binary)
        return;
    const std::size_t first = m_cells.ByteAt(static_cast<std::size_t>(std::max(0, GetSelectionStart())));
    const std::size_t last = m_cells.ByteAt(static_cast<std::size_t>(std::max(0, GetSelectionEnd())));
    const wxString text = ToWxString(AnsiToUtf8(m_cells.CopyText(first, last)));
    if (!wxTheClipboard->Open()) {
        ShowError("Cannot open the clip board!");
        return;
    }
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it is not deleted here.
    if (!wxTheClipboard->SetData(new wxTextDataObject(text))) {
        // Closed before the message box opens; otherwise the clipboard would stay held until the
        // user answers.
        wxTheClipboard->Close();
        ShowError("Unable to set clip board data!");
        return;
    }
    wxTheClipboard->Close();
}

// As the menu has it: a selection was begun somewhere but at the very start.
bool CtrlTokenText::HasSelectionMark() const
{
    // A bare caret at 5 counts even with nothing selected, and so does a selection from 0 to 5;
    // only both ends at 0 do not.
    return GetAnchor() != 0 || GetCurrentPos() != 0;
}

bool CtrlTokenText::CanCopy() const
{
    return !m_cells.Bytes().empty() && !m_binary && HasSelectionMark();
}

void CtrlTokenText::BuildContextMenu(wxMenu& menu) const
{
    const bool hasText = !m_cells.Bytes().empty();
    menu.Append(CommandCopy - MenuIdOffset, "&Copy")->Enable(CanCopy());
    menu.AppendSeparator();
    wxMenuItem* wrap = menu.AppendCheckItem(CommandWordWrap, "&Word wrap");
    wrap->Check(m_wordWrap);
    wrap->Enable(hasText);
    wxMenuItem* binary = menu.AppendCheckItem(CommandBinary, "&Binary");
    binary->Check(m_binary);
    binary->Enable(hasText);
}

void CtrlTokenText::RunCommand(int command)
{
    switch (command) {
    case CommandWordWrap:
        SetWordWrap(!m_wordWrap);
        break;
    case CommandBinary:
        SetBinary(!m_binary);
        break;
    case CommandCopy:
        Copy();
        break;
    default:
        break;
    }
}

int CtrlTokenText::ChooseFromMenu(wxMenu& menu, const wxPoint& point)
{
    return GetPopupMenuSelectionFromUser(menu, point);
}

void CtrlTokenText::ShowError(const wxString& message)
{
    wxMessageBox(message, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxOK | wxICON_ERROR, this);
}

void CtrlTokenText::StyleLine(int line)
{
    if (line < 0 || static_cast<std::size_t>(line) >= m_cells.LineCount())
        return;
    const std::string_view bytes = m_cells.Line(static_cast<std::size_t>(line));
    const std::size_t firstByte = m_cells.LineStart(static_cast<std::size_t>(line));
    const std::size_t start = m_cells.ShownPosition(firstByte);
    // The line's cells and its line feed, which takes the white-space style.
    const std::size_t end = m_cells.ShownPosition(firstByte + bytes.size() + 1);
    // Starts with white space everywhere, so cells that no token covers, the line feed's among
    // them, have a defined style.
    m_styles.assign(end - start, static_cast<char>(TokenType::WhiteSpace));
    // Each line gets a fresh lexer, so no state carries over from the line before and a line can
    // be styled by itself.
    TokenLexer lexer(bytes.data(), static_cast<int>(bytes.size()));
    std::string token;
    int type = 0;
    std::size_t byte = firstByte;
    while (lexer.NextToken(token, type) && byte < firstByte + bytes.size()) {
        // byte moves on by the token's length, so the lexer has to return white space as tokens
        // too. The limit keeps a token from writing past m_styles. In a line of a tab and "int",
        // the tab is byte 0 and fills cells 0 to 2, and bytes 1 to 3 then land on cells 3 to 5.
        const std::size_t next = std::min(byte + token.size(), firstByte + bytes.size());
        const std::size_t from = m_cells.ShownPosition(byte) - start;
        const std::size_t to = m_cells.ShownPosition(next) - start;
        std::fill(m_styles.begin() + static_cast<std::ptrdiff_t>(from),
                  m_styles.begin() + static_cast<std::ptrdiff_t>(to), static_cast<char>(type));
        byte = next;
    }
    StartStyling(static_cast<int>(start));
    // Writing the styles also moves the control's end of styled text forward, which is where
    // OnStyleNeeded starts next time.
    SetStyleBytes(static_cast<int>(m_styles.size()), m_styles.data());
}

void CtrlTokenText::OnStyleNeeded(wxStyledTextEvent& event)
{
    // Whole lines, from the first one not styled yet to the one the control needs.
    const int last = LineFromPosition(event.GetPosition());
    for (int line = LineFromPosition(GetEndStyled()); line <= last; ++line)
        StyleLine(line);
}

// A selection edge inside a tab's cells goes to the nearer side of the tab, so the highlight
// shows what Copy takes. The hexadecimal view keeps no selection (the keys may move the caret).
void CtrlTokenText::SnapSelection()
{
    const int anchor = GetAnchor();
    const int caret = GetCurrentPos();
    int newAnchor = caret;
    int newCaret = caret;
    if (!m_binary) {
        newAnchor = static_cast<int>(m_cells.ShownPosition(m_cells.ByteAt(static_cast<std::size_t>(anchor))));
        newCaret = static_cast<int>(m_cells.ShownPosition(m_cells.ByteAt(static_cast<std::size_t>(caret))));
    }
    // An update event that follows the change below finds both ends in place and stops here, so
    // snapping does not repeat itself.
    if (newAnchor == anchor && newCaret == caret)
        return;
    // Keeps OnUpdateUi from coming back in while one end has moved and the other has not.
    m_snapping = true;
    SetAnchor(newAnchor);
    SetCurrentPos(newCaret);
    m_snapping = false;
}

void CtrlTokenText::OnUpdateUi(wxStyledTextEvent& event)
{
    event.Skip();
    if ((event.GetUpdated() & wxSTC_UPDATE_SELECTION) && !m_snapping)
        SnapSelection();
    // Other lines are on the page now, and the horizontal range depends on their lengths.
    if (event.GetUpdated() & wxSTC_UPDATE_V_SCROLL) {
        const wxSize size = GetClientSize();
        UpdateScrollBars(size.x, size.y);
    }
}

void CtrlTokenText::OnSize(wxSizeEvent& event)
{
    // Bound handlers run before the control's own; without Skip it would not lay itself out for
    // the new size.
    event.Skip();
    const wxSize size = GetClientSize();
    UpdateScrollBars(size.x, size.y);
}

void CtrlTokenText::ApplySelectionColours(bool focused)
{
    m_selectionBack = wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
    m_selectionFore = wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
    SetSelBackground(true, m_selectionBack);
    SetSelForeground(true, m_selectionFore);
}

void CtrlTokenText::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    ApplySelectionColours(event.GetEventType() == wxEVT_SET_FOCUS);
    Refresh(false);
}

void CtrlTokenText::OnKeyDown(wxKeyEvent& event)
{
    if (event.ControlDown() && (event.GetKeyCode() == 'C' || event.GetKeyCode() == 'c')) {
        Copy();
        return;
    }
    event.Skip();
}

void CtrlTokenText::OnLeftDown(wxMouseEvent& event)
{
    // The hexadecimal view starts no selection.
    if (m_binary) {
        // The click is not passed on, so the control would not take the focus by itself.
        SetFocus();
        return;
    }
    event.Skip();
}

void CtrlTokenText::OnRightUp(wxMouseEvent& event)
{
    wxMenu menu;
    BuildContextMenu(menu);
    const int chosen = ChooseFromMenu(menu, event.GetPosition());
    // The item id is turned back into its command. Closing the menu without a choice gives
    // wxID_NONE, which matches neither test.
    if (chosen == CommandCopy - MenuIdOffset)
        RunCommand(CommandCopy);
    else if (chosen == CommandWordWrap || chosen == CommandBinary)
        RunCommand(chosen);
    event.Skip();
}

// One line per whole notch; GTK sends parts of notches, which add up.
void CtrlTokenText::OnWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
        return;
    // A delta of 0 falls back to 120, so the division below is defined.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : WheelNotch;
    m_wheelRest += event.GetWheelRotation();
    // With a delta of 120, three turns of 50 add up to 150: one notch, and 30 stay for later.
    // Division cuts toward zero, so -150 gives -1 and leaves -30.
    const int notches = m_wheelRest / delta;
    m_wheelRest -= notches * delta;
    if (notches != 0) {
        // A positive rotation is away from the user and scrolls toward the top, hence the minus.
        LineScroll(0, -notches);
        const wxSize size = GetClientSize();
        UpdateScrollBars(size.x, size.y);
    }
}

void CtrlTokenText::OnCopyCommand(wxCommandEvent&)
{
    Copy();
}

void CtrlTokenText::OnUpdateCopy(wxUpdateUIEvent& event)
{
    // The same test as for the context menu's Copy item, so both are enabled under the same
    // conditions.
    event.Enable(CanCopy());
}
