#pragma once
// A read-only view of a block of single-byte text (sample lines of a log) in a fixed-pitch
// font, coloured by TokenLexer, with word wrap, a hexadecimal view, mouse selection, Copy and
// a context menu. It is an edit control whose styles come from this class as the control asks
// for them (container lexing), so only the lines shown are lexed. The control shows the cells
// of TokenTextCells; selection and Copy go back to the bytes through its map, so a tab is
// selected and copied as the three cells it shows, and Copy gives the text's own lines.

#include "controls/TokenTextCells.h"

#include <wx/stc/stc.h>

#include <string>

class wxMenu;

class CtrlTokenText : public wxStyledTextCtrl {
public:
    // Commands of the context menu. wxWidgets takes menu item ids below 0x7FFF only: Copy's
    // item carries its command less MenuIdOffset.
    static constexpr int CommandCopy = 57634;
    static constexpr int CommandWordWrap = 1;
    static constexpr int CommandBinary = 2;
    static constexpr int MenuIdOffset = 30000;

    CtrlTokenText(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_SUNKEN | wxVSCROLL);

    // Replaces the content; carriage returns are dropped. The current view mode and wrap
    // mode apply to the new text.
    void SetText(const char* text);
    void SetWordWrap(bool on);
    // The hexadecimal dump of the text, or the text again; nothing for an empty text.
    void SetBinary(bool on);
    // The selection to the clipboard: the selected bytes, lines joined by CR LF.
    void Copy() override;
    bool CanCopy() const override;
    // The horizontal range for a client size: the longest of the lines on the page (the
    // control keeps the vertical range and the pages itself).
    void UpdateScrollBars(int width, int height);

    bool GetWordWrap() const { return m_wordWrap; }
    bool GetBinary() const { return m_binary; }
    // The bytes shown: the text without carriage returns, or its hexadecimal dump.
    const std::string& ShownBytes() const { return m_cells.Bytes(); }
    const TokenTextCells& Cells() const { return m_cells; }
    // The selection colours in use (they follow the focus).
    wxColour SelectionBackground() const { return m_selectionBack; }
    wxColour SelectionForeground() const { return m_selectionFore; }

    // The context menu with its entries' states, as the right button opens it.
    void BuildContextMenu(wxMenu& menu) const;
    // Runs a command of the context menu (its command number, not the menu item id).
    void RunCommand(int command);

protected:
    // Opens the menu at a point and answers the chosen item id (wxID_NONE for none).
    virtual int ChooseFromMenu(wxMenu& menu, const wxPoint& point);
    // Shows a clipboard failure.
    virtual void ShowError(const wxString& message);

private:
    void ShowBytes(const std::string& bytes);
    void StyleLine(int line);
    void SnapSelection();
    void ApplySelectionColours(bool focused);
    bool HasSelectionMark() const;
    int CharWidth();

    void OnStyleNeeded(wxStyledTextEvent& event);
    void OnUpdateUi(wxStyledTextEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCopyCommand(wxCommandEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);

    std::string m_plain; // the text set, without carriage returns
    TokenTextCells m_cells;
    bool m_wordWrap = true;
    bool m_binary = false;
    bool m_showingDump = false;
    int m_wheelRest = 0; // wheel rotation short of a whole notch
    bool m_snapping = false;
    wxColour m_selectionBack;
    wxColour m_selectionFore;
    std::string m_styles; // reused for one line's styles
};
