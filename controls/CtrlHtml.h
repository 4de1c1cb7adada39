#pragma once
// CtrlHtml: shows HTML pages that the program builds in memory (the Message pane, the entry
// details dialog, the vendor source page). The page is read into styled text
// (core/htmlreader), laid out by Pango (HtmlTextLayout: right-to-left text in its order,
// fallback fonts) and drawn here: coloured and bold runs, links, preformatted blocks that wrap
// their long lines when their style says so, the page's background. No browser engine:
// a page never loads anything, runs nothing and never navigates; a link to a place in the page
// ("#name") scrolls there, other links do nothing.
//
// The program's own context menu ("&Copy", "Select &All", "&Filter"; the last goes to the
// parent as command ID_HTML_FILTER), Ctrl+C, Ctrl+A and Ctrl+F (a find box over the page)
// before any accelerator of the frame; other keys (Ctrl+Insert, F3) reach the frame's
// accelerators first. A page with the anchor "gotoLineNbr" opens scrolled to it.

#include "controls/HtmlTextLayout.h"
#include "core/htmlreader/HtmlReader.h"

#include <wx/fdrepdlg.h>
#include <wx/font.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

class wxDC;
class wxFindDialogEvent;
class wxMenu;

constexpr int ID_HTML_VIEW = 511;
constexpr int ID_HTML_COPY = 15;
constexpr int ID_HTML_SELECT_ALL = 31;
constexpr int ID_HTML_FILTER = 33147;

class CtrlHtml : public wxScrolledCanvas {
public:
    CtrlHtml();
    ~CtrlHtml() override;
    // Makes the control on a blank page.
    bool Create(wxWindow* parent, wxWindowID id = ID_HTML_VIEW);

    // Replaces the page by these bytes (UTF-8; a leading byte-order mark is dropped).
    void SetHtml(const std::string& html);
    // The page of the entry shown again (after its log was read again): the same page changes
    // nothing; another keeps the reader's place as far as it reaches, the scroll position and
    // the selected text.
    void ShowPageAgain(const std::string& html);
    // Where the reader is in the page: the scroll position and the selected text.
    struct Place {
        wxPoint start;
        std::size_t anchor = 0;
        std::size_t caret = 0;
    };
    Place GetPlace() const { return Place{GetViewStart(), anchor_, caret_}; }
    // As far as the page reaches; the page's marked line is no longer waited for.
    void RestorePlace(const Place& place);
    // Selects the first occurrence of the text in the page and scrolls it into view; nothing
    // when it is not found.
    void FindText(const std::wstring& text, bool matchCase, bool wholeWord);

    // The page as last set (without the byte-order mark), and as read.
    const std::string& GetHtml() const { return html_; }
    const htmlreader::Page& GetPage() const { return page_; }
    // The page's text as shown, or its selection (UTF-8; no-break spaces as blanks).
    std::string GetText(bool selectionOnly) const;
    bool HasSelection() const { return SelectionBegin() != SelectionEnd(); }
    // The selected stretch of the page's text (offsets into GetPage().text).
    std::size_t SelectionBegin() const { return std::min(anchor_, caret_); }
    std::size_t SelectionEnd() const { return std::max(anchor_, caret_); }
    void Select(std::size_t begin, std::size_t end);

    void Copy();
    void SelectAll();
    // Scrolls so that the named place is the first line shown; false when the page has none.
    bool ScrollToAnchor(const std::string& name);
    // The first pixel row of the page shown.
    int GetScrollOffsetY() const;
    // How many lines the page takes at the control's width.
    std::size_t GetLineCount() const { return layout_.Lines().size(); }
    // Where a character of the text is drawn (page pixels, its line's top and the character's
    // leading edge: its right side when it runs right to left); for tests.
    wxPoint PositionOf(std::size_t offset);
    // How many characters have been laid out so far (a measure of the work drawing takes).
    std::size_t GetLaidOutCharacters() const { return layout_.LaidOutCharacters(); }

    // The program's context menu of the page (the caller owns it).
    static wxMenu* MakeContextMenu();
    // Draws the part of the page inside area (page pixels), as painting does.
    void Draw(wxDC& dc, const wxRect& area);

private:
    void EnsureFonts();
    void Relayout();
    std::size_t LineOf(std::size_t offset) const { return layout_.LineOf(offset); }
    int LineTop(std::size_t line) const;
    // The boundary nearest to a page point, and the character under it (npos when none).
    std::size_t OffsetAt(wxPoint point);
    std::size_t CharAt(wxPoint point);
    void ScrollToOffset(std::size_t offset);
    bool Search(const std::wstring& text, bool matchCase, bool wholeWord, bool down, std::size_t from);
    void ShowFindDialog();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnWheel(wxMouseEvent& event);
    // Scrolls by pixels (vertically exact; sideways in whole scroll units).
    void ScrollPixels(int dx, int dy);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnFind(wxFindDialogEvent& event);

    std::string html_;
    htmlreader::Page page_;
    HtmlTextLayout layout_;
    bool fontsSet_ = false;
    int layoutWidth_ = -1;
    wxFont baseFont_;
    wxFont monoFont_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    bool dragging_ = false;
    std::size_t pressedLink_ = std::string::npos;
    // The named place the page opens at, until the user scrolls or the page changes.
    std::string pendingAnchor_;
    // A child of the top-level window (as modeless dialogs are), so it may go first.
    wxWeakRef<wxFindReplaceDialog> findDialog_;
    wxFindReplaceData* findData_ = nullptr;
};
