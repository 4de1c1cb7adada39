/*
 * Turns the events of a styled text control into colouring, completion, tips, input clean-up and
 * key commands for a small expression language. Create sets the styles and binds the handlers, so
 * it has to succeed before the text is used. Handlers read the text afresh when they need it and
 * ask m_symbols, which holds the known names, so no parsed state lives between events. m_symbols
 * works with offsets into the wide text while the control counts UTF-8 bytes, so ToOffset and
 * ToPosition stand between them.
 */
#include "controls/CtrlBelEdit.h"

#include <wx/settings.h>

namespace {

const char* const CaseSensitiveKeywords[] = {
    "eq",       "ne",        "le",          "lt",           "ge",           "gt",
    "equals",   "iequals",   "starts_with", "istarts_with", "ends_with",    "iends_with",
    "contains", "icontains", "regex_match", "iregex_match", "regex_search", "iregex_search",
    "false",    "true",
};
// Compared with the upper-cased word, so "and" and "And" match too; an entry with a small letter
// here would never match. The list above is compared as written, so "EQ" is no keyword.
const char* const CaseInsensitiveKeywords[] = {"AND", "OR", "NOT"};

bool IsKeyword(const std::wstring& word)
{
    for (const char* k : CaseSensitiveKeywords)
        if (word == wxString(k).ToStdWstring())
            return true;
    const wxString upper = wxString(word).Upper();
    for (const char* k : CaseInsensitiveKeywords)
        if (upper == k)
            return true;
    return false;
}

// With 2047 characters on a line one more still fits; the one after it gets a line break first.
constexpr int MaxLineLength = 2048;
constexpr int TabSize = 4;

} // namespace

bool CtrlBelEdit::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxStyledTextCtrl::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE))
        return false;
    SetMarginWidth(0, 0);
    SetMarginWidth(1, 0);
    SetMarginWidth(2, 0);
    SetReadOnly(false);
    SetTabWidth(TabSize);
    SetUseTabs(false);
    SetWrapMode(wxSTC_WRAP_NONE);
    // The container lexer leaves the colouring to this class: the control asks for it with the
    // style-needed event.
    SetLexer(wxSTC_LEX_CONTAINER);
    SetEOLMode(wxSTC_EOL_LF);

    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFaceName("Courier New");
    font.SetFamily(wxFONTFAMILY_TELETYPE);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    const wxColour background(238, 238, 221);
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    StyleSetBackground(wxSTC_STYLE_DEFAULT, background);
    StyleSetForeground(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    // Copies the default style to all others, so it has to follow the default font and background
    // and precede the single colours, which it would wipe out.
    StyleClearAll();
    StyleSetForeground(StyleComment, wxColour(0, 128, 0));
    StyleSetForeground(StyleString, wxColour(0, 128, 128));
    StyleSetForeground(StyleKeyword, wxColour(0, 0, 255));
    StyleSetForeground(StylePunctuation, wxColour(0, 0, 255));
    StyleSetForeground(StyleKnown, wxColour(255, 0, 0));
    StyleSetForeground(StyleNumber, wxColour(128, 0, 128));

    // Completion: items separated by line feeds (column names hold blanks), images by "?n".
    AutoCompSetSeparator('\n');
    AutoCompSetTypeSeparator('?');
    AutoCompSetIgnoreCase(false);
    AutoCompSetAutoHide(true);
    AutoCompSetDropRestOfWord(false);
    SetMouseDwellTime(600);
    // OnModified can change an insertion only during the insert check, so that bit has to be in
    // the mask.
    SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT | wxSTC_MOD_INSERTCHECK);

    Bind(wxEVT_STC_STYLENEEDED, &CtrlBelEdit::OnStyleNeeded, this);
    Bind(wxEVT_STC_CHARADDED, &CtrlBelEdit::OnCharAdded, this);
    Bind(wxEVT_STC_MODIFIED, &CtrlBelEdit::OnModified, this);
    Bind(wxEVT_STC_AUTOCOMP_SELECTION, &CtrlBelEdit::OnAutoCompSelection, this);
    Bind(wxEVT_STC_DWELLSTART, &CtrlBelEdit::OnDwellStart, this);
    Bind(wxEVT_STC_DWELLEND, &CtrlBelEdit::OnDwellEnd, this);
    Bind(wxEVT_CHAR_HOOK, &CtrlBelEdit::OnCharHook, this);
    Bind(wxEVT_KILL_FOCUS, &CtrlBelEdit::OnKillFocus, this);
    return true;
}

// Has to come before the columns are added: AddColumnSymbol registers each picture as it goes and
// does not catch up on earlier ones.
void CtrlBelEdit::SetCompletionImages(wxImageList* images)
{
    m_images = images;
    m_registeredImages = 0;
}

void CtrlBelEdit::AddColumnSymbol(const std::wstring& name, int image, const std::wstring& tip)
{
    m_symbols.AddColumnSymbol(name, image, tip);
    // Registered under the image index, since ShowCompletion refers to pictures by number. Without
    // a list, or with an index outside it, the name is still added.
    if (m_images && image >= 0 && image < m_images->GetImageCount())
        RegisterImage(image, m_images->GetBitmap(image));
}

void CtrlBelEdit::SetColumnTip(const std::wstring& name, const std::wstring& tip)
{
    m_symbols.SetColumnTip(name, tip);
}

void CtrlBelEdit::ClearColumnSymbols()
{
    m_symbols.ClearColumnSymbols();
    ClearRegisteredImages();
}

void CtrlBelEdit::AddVariableSymbol(const std::wstring& name, const std::wstring& tip)
{
    m_symbols.AddVariableSymbol(name, tip);
}

void CtrlBelEdit::ResetVariableSymbols()
{
    m_symbols.ResetVariableSymbols();
}

std::wstring CtrlBelEdit::GetWideText() const
{
    return GetText().ToStdWstring();
}

// Counts characters from the start of the text: in "é=1" byte position 2 is offset 1. The cast is
// needed because CountCharacters is not const.
std::size_t CtrlBelEdit::ToOffset(int position) const
{
    return static_cast<std::size_t>(const_cast<CtrlBelEdit*>(this)->CountCharacters(0, position));
}

int CtrlBelEdit::ToPosition(std::size_t offset) const
{
    return const_cast<CtrlBelEdit*>(this)->PositionRelative(0, static_cast<int>(offset));
}

void CtrlBelEdit::OnStyleNeeded(wxStyledTextEvent&)
{
    Restyle();
}

// Walks the text once, taking a comment or string in one piece and anything else one character at
// a time, and then sends the collected styles to the control.
void CtrlBelEdit::Restyle()
{
    // Filter texts are short: the whole text is styled each time.
    const std::wstring text = GetWideText();
    std::vector<char> styles(text.size(), StyleDefault);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i + 1;
        char style = StyleDefault;
        // A piece is skipped as a whole, so "//" inside a string or a quote inside a comment
        // starts nothing.
        if (text.compare(i, 2, L"//") == 0) {
            end = text.find(L'\n', i);
            end = end == std::wstring::npos ? text.size() : end;
            style = StyleComment;
        } else if (text.compare(i, 2, L"/*") == 0) {
            end = text.find(L"*/", i + 2);
            end = end == std::wstring::npos ? text.size() : end + 2;
            style = StyleComment;
        } else if (text[i] == L'"') {
            end = text.find(L'"', i + 1);
            end = end == std::wstring::npos ? text.size() : end + 1;
            style = StyleString;
        } else {
            switch (m_symbols.GetCharColor(text, i)) {
            case BelEditSymbols::WordColor::Punctuation:
                style = StylePunctuation;
                break;
            case BelEditSymbols::WordColor::KnownName:
                style = StyleKnown;
                break;
            case BelEditSymbols::WordColor::Number:
                style = StyleNumber;
                break;
            default: {
                const auto [start, wordEnd] = BelEditSymbols::FindWordBounds(i, text);
                if (wordEnd > start && IsKeyword(text.substr(start, wordEnd - start)))
                    style = StyleKeyword;
            }
            }
        }
        for (std::size_t k = i; k < end && k < text.size(); ++k)
            styles[k] = style;
        i = end;
    }
    // Styles go per byte of the control's UTF-8 text.
    StartStyling(0);
    for (std::size_t k = 0; k < text.size(); ++k) {
        // "é" takes two bytes, so its style is set for a length of 2; counting characters would
        // shift all colours after it.
        const int length = static_cast<int>(wxString(text[k]).utf8_str().length());
        SetStyling(length, styles[k]);
    }
}

void CtrlBelEdit::ShowText(const wxString& text)
{
    // SetText raises the insert check before it returns, so the flag covers exactly this text. It
    // lifts the line limit alone: tabs and carriage returns are still replaced.
    m_showingText = true;
    SetText(text);
    m_showingText = false;
}

void CtrlBelEdit::OnModified(wxStyledTextEvent& event)
{
    if (!(event.GetModificationType() & wxSTC_MOD_INSERTCHECK)) {
        event.Skip();
        return;
    }
    // Inserted text: tabs become blanks, carriage returns go, and no line runs past 2048
    // characters.
    const wxString in = event.GetText();
    wxString out;
    bool changed = false;
    int column = 0;
    {
        const int position = event.GetPosition();
        // The insertion may begin inside a line, so the count starts at its distance from the
        // line's start.
        column = position - PositionFromLine(LineFromPosition(position));
    }
    for (wxUniChar c : in) {
        if (c == '\r') {
            changed = true;
            continue;
        }
        if (c == '\t') {
            out.append(TabSize, ' ');
            column += TabSize;
            changed = true;
            continue;
        }
        if (c == '\n') {
            column = 0;
        } else if (column >= MaxLineLength && !m_showingText) {
            out += '\n';
            column = 0;
            changed = true;
        }
        out += c;
        if (c != '\n')
            ++column;
    }
    // An insertion that needs no change goes in as it is. The length passed is in UTF-8 bytes, not
    // characters.
    if (changed)
        ChangeInsertion(static_cast<int>(out.utf8_str().length()), out);
}

void CtrlBelEdit::OnCharAdded(wxStyledTextEvent& event)
{
    // Each typed character is its own undo step.
    SetSavePoint();
    const int c = event.GetKey();
    if (c == '$' || c == '%' || c == '.')
        ShowCompletion(false);
}

bool CtrlBelEdit::ShowCompletion(bool operatorsWhenEmpty)
{
    const std::wstring text = GetWideText();
    const std::size_t caret = ToOffset(GetCurrentPos());
    std::vector<BelCompletionItem> items;
    std::size_t listAt = caret;
    if (const auto prefix = m_symbols.GetCompletionPrefix(text, caret)) {
        items = m_symbols.FillCompletionList(prefix->text);
        listAt = prefix->position;
    }
    // Fallback for Ctrl+Space: operators are offered if no name fits and the caret has a delimiter
    // or the text's edge on both sides, so not inside a word.
    if (items.empty() && operatorsWhenEmpty && !BelEditSymbols::InCommentOrString(text, caret)) {
        const bool delimiterAfter = caret >= text.size() || BelEditSymbols::IsWordDelimiter(text[caret]);
        const bool delimiterBefore = caret == 0 || BelEditSymbols::IsWordDelimiter(text[caret - 1]);
        if (delimiterAfter && delimiterBefore) {
            items = m_symbols.AllOperators();
            listAt = caret;
        }
    }
    if (items.empty())
        return false;
    wxString list;
    for (const BelCompletionItem& item : items) {
        if (!list.empty())
            list += '\n';
        list += wxString(item.text);
        if (item.image >= 0)
            list << '?' << item.image;
    }
    // How much of the item is already typed: caret 5 with the prefix at 2 gives 3. A start after
    // the caret counts as 0.
    const int entered = static_cast<int>(caret >= listAt ? caret - listAt : 0);
    AutoCompShow(entered, list);
    return true;
}

void CtrlBelEdit::OnAutoCompSelection(wxStyledTextEvent& event)
{
    // The chosen item replaces the word at the caret, with parentheses for names with blanks.
    const std::wstring chosen = BelEditSymbols::OnCompletionChosen(event.GetText().ToStdWstring());
    // Cancelling stops the control's own insertion, which would otherwise come on top of the
    // replacement below.
    AutoCompCancel();
    const std::wstring text = GetWideText();
    std::size_t caret = ToOffset(GetCurrentPos());
    std::size_t start = caret;
    std::size_t end = caret;
    if (!text.empty()) {
        // The word ending at the caret (the character before it).
        const std::size_t at = caret > 0 ? caret - 1 : 0;
        auto bounds = BelEditSymbols::FindWordBounds(at, text);
        // Bounds that are empty or end before the caret are ignored. The choice is then inserted
        // at the caret, unless one of the next two cases moves the start.
        if (bounds.first != bounds.second && bounds.second >= caret) {
            start = bounds.first;
            end = bounds.second;
        }
        // A sign typed alone belongs to the name chosen.
        if (start == end && caret > 0 && (text[caret - 1] == L'$' || text[caret - 1] == L'%'))
            start = caret - 1;
        // After "%env." only the part behind the dot is replaced.
        const std::size_t dot = text.rfind(L'.', caret > 0 ? caret - 1 : 0);
        // In "%env.PA" with the caret at 7 and start 0 the dot is at 4, so start becomes 5 and
        // choosing PATH gives "%env.PATH". A choice that begins with its own sign keeps the start
        // found above.
        if (chosen.find_first_of(L"$%") != 0 && dot != std::wstring::npos && dot >= start && dot < caret)
            start = dot + 1;
    }
    SetTargetStart(ToPosition(start));
    SetTargetEnd(ToPosition(end));
    ReplaceTarget(wxString(chosen));
    // Converted after the replacement, since the chosen text has to be in the control before its
    // end has a position.
    GotoPos(ToPosition(start + chosen.size()));
}

std::wstring CtrlBelEdit::TipAt(int position) const
{
    const std::wstring text = GetWideText();
    if (position < 0 || text.empty())
        return std::wstring();
    const auto [start, end] = BelEditSymbols::FindWordBounds(ToOffset(position), text);
    const auto tip = m_symbols.GetTipText(text.substr(start, end - start));
    return tip ? *tip : std::wstring();
}

void CtrlBelEdit::OnDwellStart(wxStyledTextEvent& event)
{
    const std::wstring tip = TipAt(event.GetPosition());
    if (!tip.empty())
        CallTipShow(event.GetPosition(), wxString(tip));
}

void CtrlBelEdit::OnDwellEnd(wxStyledTextEvent&)
{
    if (CallTipActive())
        CallTipCancel();
}

// start is a character offset taken before the replacement; the text in front of it does not
// change, so it still fits. The new text ends up selected, so the opposite command can follow at
// once.
void CtrlBelEdit::ReplaceSelectionKeepingStart(const std::wstring& text, long start)
{
    ReplaceSelection(wxString(text));
    SetSelection(ToPosition(start), ToPosition(start + text.size()));
}

void CtrlBelEdit::CommentSelection()
{
    const long start = static_cast<long>(ToOffset(GetSelectionStart()));
    const auto [text, added] = BelEditSymbols::CommentText(GetSelectedText().ToStdWstring());
    (void)added;
    ReplaceSelectionKeepingStart(text, start);
}

void CtrlBelEdit::UncommentSelection()
{
    const long start = static_cast<long>(ToOffset(GetSelectionStart()));
    const auto [text, removed] = BelEditSymbols::UncommentText(GetSelectedText().ToStdWstring());
    (void)removed;
    ReplaceSelectionKeepingStart(text, start);
}

void CtrlBelEdit::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool ctrl = event.GetModifiers() == wxMOD_CONTROL || event.GetModifiers() == wxMOD_RAW_CONTROL;
    // An open completion list gets the keys first. Pressing Ctrl anew drops a pending chord, so
    // Ctrl has to stay down from K to C or U.
    if (AutoCompActive() || key == WXK_CONTROL || key == WXK_RAW_CONTROL) {
        if (key == WXK_CONTROL || key == WXK_RAW_CONTROL)
            m_chordPending = false;
        event.Skip();
        return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // A line break, never the frame's or a dialog's Enter; a pending chord stays.
        NewLine();
        return;
    }
    // Read and cleared in one go, so that Ctrl+K counts for the next key and no longer.
    const bool pending = m_chordPending;
    m_chordPending = false;
    if (!ctrl) {
        event.Skip();
        return;
    }
    switch (key) {
    case 'A':
        SelectAll();
        // Turns the selection round, so that the caret lands at the start of the text.
        SetAnchor(GetLength());
        SetCurrentPos(0);
        Refresh();
        Update();
        return;
    case 'C':
        // Returning without Skip uses the key up even when there is nothing to copy, so no
        // accelerator acts on it instead. The cases below do the same.
        if (pending)
            CommentSelection();
        else if (CanCopy())
            Copy();
        return;
    case 'K':
        m_chordPending = true;
        return;
    case 'U':
        if (!pending)
            break;
        UncommentSelection();
        return;
    case 'V':
        if (CanPaste())
            Paste();
        return;
    case 'X':
        if (CanCut())
            Cut();
        return;
    case 'Y':
        if (CanRedo())
            Redo();
        return;
    case 'Z':
        if (CanUndo())
            Undo();
        return;
    case WXK_SPACE:
        ShowCompletion(true);
        return;
    default:
        break;
    }
    event.Skip();
}

void CtrlBelEdit::OnKillFocus(wxFocusEvent& event)
{
    // The base class needs the event for its own focus state, so it is passed on first. While the
    // completion list is open the owner is not told of the loss.
    event.Skip();
    if (AutoCompActive())
        return;
    if (m_onFocusLost)
        m_onFocusLost();
}
