#pragma once
// CtrlBelEdit: the multi-line editor of a filter expression (wxStyledTextCtrl). It colours the
// language's words, comments, strings, numbers and known column and variable names (its own
// styling, no lexer), shows tips for operators, columns and variables when the mouse rests on a
// word, completes "$" columns, "%" variables (with "%env." environment names) and operator
// words, and has the chords Ctrl+K Ctrl+C (comment) and Ctrl+K Ctrl+U (uncomment). Its keys
// come before the frame's accelerators while it has the focus. It knows nothing of filters:
// its owner sets and reads the text and feeds it the names.

#include "controls/BelEditSymbols.h"

#include <wx/imaglist.h>
#include <wx/stc/stc.h>

#include <functional>

class CtrlBelEdit : public wxStyledTextCtrl {
public:
    enum Style { StyleDefault, StyleComment, StyleString, StyleKeyword, StylePunctuation, StyleKnown, StyleNumber };

    CtrlBelEdit() = default;
    bool Create(wxWindow* parent, wxWindowID id);

    // The completion images (columns by position), not owned.
    void SetCompletionImages(wxImageList* images);
    void AddColumnSymbol(const std::wstring& name, int image, const std::wstring& tip);
    void SetColumnTip(const std::wstring& name, const std::wstring& tip);
    void ClearColumnSymbols();
    void AddVariableSymbol(const std::wstring& name, const std::wstring& tip);
    void ResetVariableSymbols();
    BelEditSymbols& GetSymbols() { return m_symbols; }

    // Called after the editor lost the keyboard focus.
    void SetFocusLostHandler(std::function<void()> handler) { m_onFocusLost = std::move(handler); }

    std::wstring GetWideText() const;
    // Shows a filter's text as it is: lines longer than the editor breaks typed and pasted text
    // at stay whole, as a break inside a string would change what the filter finds.
    void ShowText(const wxString& text);
    // Restyles all of the text (also after the known names changed).
    void Restyle();
    // Shows the completion list for the caret, as typing a sign or Ctrl+Space does; false when
    // there is nothing to list.
    bool ShowCompletion(bool operatorsWhenEmpty);
    // The tip for the word at a text position (as the mouse rest shows it); empty for none.
    std::wstring TipAt(int position) const;
    void CommentSelection();
    void UncommentSelection();
    bool IsChordPending() const { return m_chordPending; }

private:
    void OnStyleNeeded(wxStyledTextEvent& event);
    void OnCharAdded(wxStyledTextEvent& event);
    void OnModified(wxStyledTextEvent& event);
    void OnAutoCompSelection(wxStyledTextEvent& event);
    void OnDwellStart(wxStyledTextEvent& event);
    void OnDwellEnd(wxStyledTextEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void ReplaceSelectionKeepingStart(const std::wstring& text, long start);
    // Position conversions between the control (UTF-8 bytes) and the wide text.
    std::size_t ToOffset(int position) const;
    int ToPosition(std::size_t offset) const;

    BelEditSymbols m_symbols;
    wxImageList* m_images = nullptr;
    int m_registeredImages = 0;
    bool m_chordPending = false;
    bool m_showingText = false;
    std::function<void()> m_onFocusLost;
};
