#pragma once
// CtrlBanner: the header band at the top of dialogs. Its window text holds a title and, after
// a line break, a description; it paints the title in bold and the description below it
// (word-wrapped, with an ellipsis when it does not fit) inside a flat frame on the window colour.

#include <wx/font.h>
#include <wx/window.h>

#include <vector>

class CtrlBanner : public wxWindow {
public:
    CtrlBanner();
    // Creates the band without text.
    bool Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id);

    // Title before the first "\n", description after it.
    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return m_text; }

    wxString GetTitle() const;
    wxString GetDescription() const;
    // The lines the description is drawn in at the current size.
    std::vector<wxString> GetDescriptionLines();
    const wxFont& GetTitleFont() const { return m_titleFont; }
    const wxFont& GetDescriptionFont() const { return m_descriptionFont; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    // The rectangles of the title and the description inside the frame.
    void TextAreas(wxDC& dc, wxRect& title, wxRect& description);

    wxString m_text;
    wxFont m_titleFont;
    wxFont m_descriptionFont;
};
