/*
 * Shows an HTML page as selectable, searchable, scrolling text. SetHtml parses the bytes into
 * page_, Relayout has layout_ break its text into lines for the window's width, and OnPaint draws
 * the lines that need it. Selection, links, anchors and search all work with offsets into
 * page_.text, which are turned into lines and pixels only for drawing, scrolling and hit testing.
 * The layout must therefore be redone whenever the page or the width changes. pendingAnchor_ holds
 * the page's marked line in view across layouts until the reader moves elsewhere.
 */
#include "controls/CtrlHtml.h"

#include "controls/HtmlPageText.h"
#include "controls/UiText.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/fdrepdlg.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>

namespace {

// wxWidgets takes menu item ids below 0x7FFF only: the Filter item carries its command less
// this offset.
constexpr int MenuIdOffset = 8000;
// The page's margin, as a browser's body has.
constexpr int Margin = 8;
// Below this the control is being laid out by its owner: lines wrap as if it were this wide.
constexpr int MinWrapWidth = 120;
// A page with an anchor of this name opens scrolled to it; SetHtml looks for it.
constexpr const char* GotoLineAnchor = "gotoLineNbr";

// Packs a colour as 0xRRGGBB, the form page_.background has too: red 255, green 128, blue 0 gives
// 0xFF8000.
std::uint32_t ToRgb(const wxColour& colour)
{
    return (static_cast<std::uint32_t>(colour.Red()) << 16) | (static_cast<std::uint32_t>(colour.Green()) << 8) |
           colour.Blue();
}

// The cairo context under a device context (every one has one on this toolkit).
cairo_t* CairoOf(wxDC& dc)
{
    // Null when the device context has no graphics context, so callers must check the result.
    wxGraphicsContext* context = dc.GetGraphicsContext();
    return context ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
}

} // namespace

CtrlHtml::CtrlHtml() = default;

CtrlHtml::~CtrlHtml()
{
    // The find box goes with the page it searches, before its data.
    if (findDialog_)
        delete findDialog_.get();
    delete findData_;
}

bool CtrlHtml::Create(wxWindow* parent, wxWindowID id)
{
    // wxWANTS_CHARS lets keys such as the arrows reach OnKey even inside a dialog. The window
    // starts at 1 by 1, and Relayout's minimum wrap width covers the time until the owner sizes
    // it.
    if (!wxScrolledCanvas::Create(parent, id, wxDefaultPosition, wxSize(1, 1),
                                  wxTAB_TRAVERSAL | wxWANTS_CHARS | wxBORDER_NONE | wxHSCROLL | wxVSCROLL))
        return false;
    // No background is erased before painting, so Draw must fill the whole area it is given.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    baseFont_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    monoFont_ = wxFont(wxFontInfo(baseFont_.GetFractionalPointSize()).Family(wxFONTFAMILY_TELETYPE));
    // Vertically in pixels, so that a line's top can be the view's top.
    SetScrollRate(8, 1);
    EnableScrolling(true, true);
    SetCursor(wxCursor(wxCURSOR_IBEAM));

    Bind(wxEVT_PAINT, &CtrlHtml::OnPaint, this);
    Bind(wxEVT_SIZE, &CtrlHtml::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CtrlHtml::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CtrlHtml::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CtrlHtml::OnMouse, this);
    Bind(wxEVT_MOTION, &CtrlHtml::OnMouse, this);
    // A window that captures the mouse has to handle losing it. The drag ends here because no
    // button release may follow.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
    Bind(wxEVT_KEY_DOWN, &CtrlHtml::OnKey, this);
    // Ctrl+C, Ctrl+A and Ctrl+F belong to the page before any accelerator of the frame (which
    // the toolkit tries before the key-down event): they are taken in the char hook.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (e.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == 'A' || key == 'F')) {
            // The key is handed to OnKey as a key-down event, and the original is not skipped, so
            // it is not handled a second time.
            wxKeyEvent down(e);
            down.SetEventType(wxEVT_KEY_DOWN);
            OnKey(down);
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, &CtrlHtml::OnContextMenu, this);
    Bind(wxEVT_MENU, &CtrlHtml::OnMenu, this);
    // A scroll by the user ends the wait for the page's marked line.
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, [this](wxScrollWinEvent& e) {
            pendingAnchor_.clear();
            // A step of the vertical scroll bar is a line of the page, not a pixel.
            const bool up = e.GetEventType() == wxEVT_SCROLLWIN_LINEUP;
            if (e.GetOrientation() == wxVERTICAL && (up || e.GetEventType() == wxEVT_SCROLLWIN_LINEDOWN)) {
                ScrollPixels(0, up ? -layout_.LineHeight() : layout_.LineHeight());
                return;
            }
            e.Skip();
        });
    Bind(wxEVT_MOUSEWHEEL, &CtrlHtml::OnWheel, this);
    SetHtml("");
    return true;
}

// Replaces the page. The selection and the pressed link are offsets and indexes into the old page,
// so they are reset together with it.
void CtrlHtml::SetHtml(const std::string& html)
{
    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    std::string_view bytes(html);
    if (bytes.substr(0, Bom.size()) == Bom)
        bytes.remove_prefix(Bom.size());
    // Kept without the byte order mark, so that ShowPageAgain compares like with like.
    html_.assign(bytes);
    page_ = htmlreader::ReadPage(html_);
    anchor_ = caret_ = 0;
    dragging_ = false;
    pressedLink_ = std::string::npos;
    pendingAnchor_ = page_.anchors.count(GotoLineAnchor) ? GotoLineAnchor : "";
    layoutWidth_ = -1;
    // Goes to the top before Relayout, which may then scroll to the marked line. The other way
    // round, the marked line would be lost from view.
    Scroll(0, 0);
    Relayout();
    Refresh();
}

// Shows new content while keeping the reader's selection and scroll position. The same bytes
// change nothing, not even the selection.
void CtrlHtml::ShowPageAgain(const std::string& html)
{
    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    std::string_view bytes(html);
    if (bytes.substr(0, Bom.size()) == Bom)
        bytes.remove_prefix(Bom.size());
    if (bytes == html_)
        return;
    // Taken before SetHtml, which resets both the selection and the scroll position.
    const Place place = GetPlace();
    SetHtml(std::string(bytes));
    RestorePlace(place);
}

// Select limits the offsets to the new text: a caret at 500 in a page that now has 300 characters
// goes to 300.
void CtrlHtml::RestorePlace(const Place& place)
{
    // The reader's place wins over the page's marked line.
    pendingAnchor_.clear();
    Select(place.anchor, place.caret);
    Scroll(place.start.x, place.start.y);
}

void CtrlHtml::EnsureFonts()
{
    // Fonts are loaded and measured when the first page with text comes, not at start-up.
    if (fontsSet_)
        return;
    fontsSet_ = true;
    const wxNativeFontInfo* base = baseFont_.IsOk() ? baseFont_.GetNativeFontInfo() : nullptr;
    const wxNativeFontInfo* mono = monoFont_.IsOk() ? monoFont_.GetNativeFontInfo() : nullptr;
    layout_.SetFonts(base ? base->description : nullptr, mono ? mono->description : nullptr);
    // Text is measured with the screen's font settings (hinting, antialiasing), which painting
    // then finds the same.
    wxScreenDC screen;
    if (cairo_t* cr = CairoOf(screen))
        layout_.SetSurface(cr);
}

// Lays the page out for the present client width and sets the scrolling range. It must run after
// each change of page_, as the lines refer to its text.
void CtrlHtml::Relayout()
{
    if (!page_.text.empty())
        EnsureFonts();
    const int width = GetClientSize().x;
    // Recorded before SetVirtualSize, which can show or hide a scroll bar and so bring a size
    // event. OnSize compares the new width with this one and lays out again only if they differ.
    layoutWidth_ = width;
    // A 400 pixel client wraps at 384. A 100 pixel client would give 84, so the minimum of 120 is
    // used and the page scrolls sideways.
    layout_.Layout(page_, std::max(MinWrapWidth, width - 2 * Margin));
    // LineTop of the line count is the bottom of the last line. Ten lines of 16 pixels give 8 +
    // 160 + 8 = 176.
    SetVirtualSize(layout_.Width() + 2 * Margin, LineTop(layout_.Lines().size()) + Margin);
    if (!pendingAnchor_.empty()) {
        // ScrollToAnchor clears pendingAnchor_. The name is copied and put back so that later
        // layouts go to the marked line again, until the reader moves.
        const std::string name = pendingAnchor_;
        ScrollToAnchor(name);
        pendingAnchor_ = name;
    }
}

int CtrlHtml::LineTop(std::size_t line) const
{
    const long long top = Margin + static_cast<long long>(line) * layout_.LineHeight();
    return static_cast<int>(std::min<long long>(top, INT_MAX / 2));
}

// The result is in unscrolled page coordinates; a page without lines gives the top left corner
// inside the margin.
wxPoint CtrlHtml::PositionOf(std::size_t offset)
{
    if (layout_.Lines().empty())
        return wxPoint(Margin, Margin);
    const std::size_t line = LineOf(offset);
    return wxPoint(Margin + layout_.XOf(line, offset), LineTop(line));
}

// Finds the nearest offset for a point in page coordinates. Points above the text give its start
// and points below give its end, so a drag that leaves the text still has a caret. Use CharAt
// where the point must really be on a character.
std::size_t CtrlHtml::OffsetAt(wxPoint point)
{
    const auto& lines = layout_.Lines();
    if (lines.empty())
        return 0;
    if (point.y < Margin)
        return lines.front().begin;
    const std::size_t row = static_cast<std::size_t>((point.y - Margin) / layout_.LineHeight());
    if (row >= lines.size())
        return lines.back().end;
    return layout_.OffsetAt(row, point.x - Margin);
}

// Unlike OffsetAt, gives npos when the point is in the top margin or below the last line, so empty
// space does not act as a link.
std::size_t CtrlHtml::CharAt(wxPoint point)
{
    const auto& lines = layout_.Lines();
    // The margin is tested before dividing: a y just above the text would otherwise round to row
    // 0, and one further up would become a huge unsigned row.
    if (lines.empty() || point.y < Margin)
        return std::string::npos;
    const std::size_t row = static_cast<std::size_t>((point.y - Margin) / layout_.LineHeight());
    if (row >= lines.size())
        return std::string::npos;
    return layout_.CharAt(row, point.x - Margin);
}

// Paints one area, given in page coordinates, with the background first and then the lines that
// touch it. Without a cairo context only the background is filled.
void CtrlHtml::Draw(wxDC& dc, const wxRect& area)
{
    cairo_t* cr = CairoOf(dc);
    if (!cr) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(static_cast<unsigned char>(page_.background >> 16),
                                     static_cast<unsigned char>(page_.background >> 8),
                                     static_cast<unsigned char>(page_.background))));
        dc.DrawRectangle(area);
        return;
    }
    cairo_save(cr);
    // Nothing outside the area: a glyph across its edge is drawn again by the next area.
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    HtmlTextLayout::SetColour(cr, page_.background);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    const std::size_t count = layout_.Lines().size();
    if (count > 0 && !page_.text.empty()) {
        HtmlTextLayout::Paint paint;
        paint.text = page_.textColour;
        paint.highlight = ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        paint.highlightText = ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        paint.selectionBegin = SelectionBegin();
        paint.selectionEnd = SelectionEnd();
        const int height = layout_.LineHeight();
        // For an area from y 100 to 199 with 16 pixel lines, first is 92 / 16 = 5 and last is 191
        // / 16 = 11. The count was checked above, so count - 1 cannot wrap.
        const std::size_t first = static_cast<std::size_t>(std::max(0, (area.y - Margin) / height));
        const std::size_t last =
            std::min(count - 1, static_cast<std::size_t>(std::max(0, (area.GetBottom() - Margin) / height)));
        for (std::size_t line = first; line <= last; ++line)
            layout_.DrawLine(cr, line, Margin, LineTop(line), area.x, area.x + area.width, paint);
    }
    // Undoes the clip and the colour set here, so the caller's context is left as it was.
    cairo_restore(cr);
}

void CtrlHtml::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Moves the origin by the scroll position, so that Draw can use page coordinates.
    DoPrepareDC(dc);
    // Drawn where the screen's font settings differ from those measured with: the lines are
    // laid out again for this window's.
    cairo_t* cr = CairoOf(dc);
    // SetSurface returning true asks for a new layout. That changes the virtual size and may
    // scroll, so it waits until this paint is done; the present paint still uses the old lines.
    if (cr && fontsSet_ && layout_.SetSurface(cr))
        CallAfter([this] {
            Relayout();
            Refresh();
        });
    // The update box is in window coordinates and must be moved into the page's, to match the
    // shifted origin.
    wxRect area = GetUpdateRegion().GetBox();
    area.SetPosition(CalcUnscrolledPosition(area.GetPosition()));
    Draw(dc, area);
}

void CtrlHtml::OnWheel(wxMouseEvent& event)
{
    pendingAnchor_.clear();
    // Lines of the page for each notch (a part of a line for a part of a notch), as many as the
    // desktop says a notch scrolls.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // With 16 pixel lines and 3 lines a notch, a rotation of 120 gives 360 * 16 / 120 = 48 pixels,
    // and a quarter notch of 30 gives 12.
    const long long steps = static_cast<long long>(event.GetWheelRotation()) * std::max(1, event.GetLinesPerAction());
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
        ScrollPixels(static_cast<int>(steps * layout_.LineHeight() / delta), 0);
        return;
    }
    if (event.IsPageScroll()) {
        const int line = layout_.LineHeight();
        // One line less than fits, so the reader keeps a line of overlap: a 200 pixel view of 16
        // pixel lines holds 12 and moves by 11, or 176 pixels. A very low view still moves by one
        // line.
        const int page = std::max(1, GetClientSize().y / line - 1) * line;
        ScrollPixels(0, event.GetWheelRotation() > 0 ? -page : page);
        return;
    }
    ScrollPixels(0, static_cast<int>(-steps * layout_.LineHeight() / delta));
}

// Moves the view by pixels; an axis with a zero step stays where it is, as -1 tells Scroll.
// Positions are rounded down to scroll units: 36 pixels across in units of 8 becomes unit 4, which
// is 32 pixels.
void CtrlHtml::ScrollPixels(int dx, int dy)
{
    int unitX = 1;
    int unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint start = CalcUnscrolledPosition(wxPoint(0, 0));
    Scroll(dx == 0 || unitX <= 0 ? -1 : std::max(0, start.x + dx) / unitX,
           dy == 0 || unitY <= 0 ? -1 : std::max(0, start.y + dy) / unitY);
}

void CtrlHtml::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Only the width affects line breaks, so a change of height alone needs no new layout.
    if (GetClientSize().x != layoutWidth_) {
        Relayout();
        Refresh();
    }
}

// GetViewStart counts in scroll units, which Create makes one pixel high, so the result is in
// pixels.
int CtrlHtml::GetScrollOffsetY() const
{
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    return y;
}

// Puts the anchor's line at the top of the view. An unknown name returns false and leaves the view
// and the pending anchor alone.
bool CtrlHtml::ScrollToAnchor(const std::string& name)
{
    const auto found = page_.anchors.find(name);
    if (found == page_.anchors.end())
        return false;
    Scroll(-1, LineTop(LineOf(found->second)));
    pendingAnchor_.clear();
    return true;
}

// Brings the offset's line to the top. Sideways the view moves only if the character is out of
// sight, and then puts it near the middle: at x 900 in a 400 pixel view, (900 - 200) / 8 = unit
// 87.
void CtrlHtml::ScrollToOffset(std::size_t offset)
{
    if (layout_.Lines().empty())
        return;
    // Somewhere else was asked for: the page's marked line is no longer waited for.
    pendingAnchor_.clear();
    const wxPoint at = PositionOf(offset);
    const wxSize client = GetClientSize();
    int unitX = 1;
    int unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint start = CalcUnscrolledPosition(wxPoint(0, 0));
    int scrollX = -1;
    if (at.x < start.x || at.x >= start.x + client.x - Margin)
        scrollX = unitX > 0 ? std::max(0, at.x - client.x / 2) / unitX : -1;
    Scroll(scrollX, LineTop(LineOf(offset)));
}

// Both ends are limited to the text, but their order is kept: end becomes the caret even when it
// lies before begin. The view does not scroll.
void CtrlHtml::Select(std::size_t begin, std::size_t end)
{
    const std::size_t size = page_.text.size();
    anchor_ = std::min(begin, size);
    caret_ = std::min(end, size);
    Refresh();
}

std::string CtrlHtml::GetText(bool selectionOnly) const
{
    return selectionOnly ? pagetext::CopyText(page_.text, SelectionBegin(), SelectionEnd())
                         : pagetext::CopyText(page_.text, 0, page_.text.size());
}

void CtrlHtml::Copy()
{
    if (!HasSelection())
        return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(GetText(true))));
        wxTheClipboard->Close();
    }
}

void CtrlHtml::SelectAll()
{
    Select(0, page_.text.size());
}

// Selects the match and scrolls to it. When nothing matches, it returns false with the selection
// and view unchanged.
bool CtrlHtml::Search(const std::wstring& what, bool matchCase, bool wholeWord, bool down, std::size_t from)
{
    const std::size_t at = pagetext::Find(page_.text, what, matchCase, wholeWord, down, from);
    if (at == std::wstring::npos)
        return false;
    Select(at, at + what.size());
    ScrollToOffset(at);
    return true;
}

void CtrlHtml::FindText(const std::wstring& text, bool matchCase, bool wholeWord)
{
    // Each search starts again from the top, so it finds the first occurrence.
    Search(text, matchCase, wholeWord, true, 0);
}

void CtrlHtml::ShowFindDialog()
{
    // One find box at a time: a second request raises the open one. findData_ outlives each box,
    // so the last search text and options are there when it is opened again.
    if (findDialog_) {
        findDialog_->Raise();
        return;
    }
    if (!findData_)
        findData_ = new wxFindReplaceData(wxFR_DOWN);
    // A short selection becomes the search text; one of 200 characters or more is taken as a
    // passage and leaves the previous search text.
    if (HasSelection() && SelectionEnd() - SelectionBegin() < 200)
        findData_->SetFindString(ToWxString(GetText(true)));
    findDialog_ = new wxFindReplaceDialog(this, findData_, "Find");
    // The box reports to itself first (its parent is the top-level window, not this page).
    findDialog_->Bind(wxEVT_FIND, &CtrlHtml::OnFind, this);
    findDialog_->Bind(wxEVT_FIND_NEXT, &CtrlHtml::OnFind, this);
    findDialog_->Bind(wxEVT_FIND_CLOSE, [this](wxFindDialogEvent&) {
        wxFindReplaceDialog* box = findDialog_.get();
        // Forgotten before it is destroyed, so that a new request makes a fresh box instead of
        // raising one that is closing.
        findDialog_ = nullptr;
        if (box)
            box->Destroy();
    });
    findDialog_->Show();
}

void CtrlHtml::OnFind(wxFindDialogEvent& event)
{
    const int flags = event.GetFlags();
    const bool down = (flags & wxFR_DOWN) != 0;
    const std::wstring what = event.GetFindString().ToStdWstring();
    // A search down starts one character after the selection's start, or it would find the same
    // match again: with a match at 10 it goes on from 11. Overlapping matches are still found.
    const std::size_t from = down ? (HasSelection() ? SelectionBegin() + 1 : 0) : SelectionBegin();
    if (!Search(what, (flags & wxFR_MATCHCASE) != 0, (flags & wxFR_WHOLEWORD) != 0, down, from))
        wxBell();
}

void CtrlHtml::OnMouse(wxMouseEvent& event)
{
    // Hit testing uses page coordinates; only the edge tests during a drag use the window's.
    const wxPoint point = CalcUnscrolledPosition(event.GetPosition());
    if (event.LeftDown()) {
        SetFocus();
        const std::size_t offset = OffsetAt(point);
        if (event.ShiftDown())
            caret_ = offset;
        else
            anchor_ = caret_ = offset;
        const std::size_t under = CharAt(point);
        // A style without a link holds a negative number; -1 becomes npos here, the same value as
        // no character at all.
        pressedLink_ =
            under == std::string::npos
                ? std::string::npos
                : static_cast<std::size_t>(page_.styles[static_cast<std::size_t>(page_.StyleAt(under))].link);
        // The mouse is captured so that motion and the release still arrive when the pointer
        // leaves the window.
        dragging_ = true;
        if (!HasCapture())
            CaptureMouse();
        Refresh();
        return;
    }
    if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        dragging_ = false;
        // As elsewhere on this desktop, selected text is offered to a middle-button paste.
        if (HasSelection() && wxTheClipboard->Open()) {
            wxTheClipboard->UsePrimarySelection(true);
            wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(GetText(true))));
            // Switched back before closing, so that Copy goes on using the ordinary clipboard.
            wxTheClipboard->UsePrimarySelection(false);
            wxTheClipboard->Close();
        }
        const std::size_t under = CharAt(point);
        const int link =
            under == std::string::npos ? -1 : page_.styles[static_cast<std::size_t>(page_.StyleAt(under))].link;
        // A click on a link to a place in the page goes there; other links go nowhere.
        if (!HasSelection() && link >= 0 && static_cast<std::size_t>(link) == pressedLink_) {
            // The link acts only if pressed and released on the same one with nothing selected, so
            // dragging over a link does not follow it. An href of "#part2" goes to the anchor
            // "part2".
            const std::string& href = page_.links[static_cast<std::size_t>(link)];
            if (!href.empty() && href[0] == '#')
                ScrollToAnchor(href.substr(1));
        }
        pressedLink_ = std::string::npos;
        return;
    }
    if (event.LeftDClick()) {
        const auto [begin, end] = pagetext::WordAt(page_.text, CharAt(point));
        // An empty range means no word at that point, and the selection stays as the click left
        // it.
        if (begin != end)
            Select(begin, end);
        return;
    }
    if (event.GetEventType() == wxEVT_MOTION && dragging_) {
        pendingAnchor_.clear();
        const std::size_t offset = OffsetAt(point);
        const wxSize client = GetClientSize();
        const wxPoint at = event.GetPosition();
        int x = 0;
        int y = 0;
        GetViewStart(&x, &y);
        // Dragging past the top or bottom edge scrolls one line for each motion event.
        if (at.y < 0)
            Scroll(-1, std::max(0, y - layout_.LineHeight()));
        else if (at.y >= client.y)
            Scroll(-1, y + layout_.LineHeight());
        if (offset != caret_) {
            caret_ = offset;
            Refresh();
        }
        return;
    }
    if (event.Moving()) {
        const std::size_t under = CharAt(point);
        const bool onLink =
            under != std::string::npos && page_.styles[static_cast<std::size_t>(page_.StyleAt(under))].link >= 0;
        SetCursor(wxCursor(onLink ? wxCURSOR_HAND : wxCURSOR_IBEAM));
    }
    event.Skip();
}

// Called for key-down events and, for Ctrl+C, Ctrl+A and Ctrl+F, from the char hook. Keys that
// move the view also end the wait for the marked line; keys not used here are skipped and leave it
// in place.
void CtrlHtml::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_CONTROL) {
        switch (key) {
        case 'C':
        // Reaches the page only when no accelerator of the window took it first.
        case WXK_INSERT:
            Copy();
            return;
        case 'A':
            SelectAll();
            return;
        case 'F':
            ShowFindDialog();
            return;
        case WXK_HOME:
            pendingAnchor_.clear();
            Scroll(0, 0);
            return;
        case WXK_END:
            pendingAnchor_.clear();
            // The full height lies beyond the last possible position, and Scroll limits it to the
            // end.
            Scroll(-1, GetVirtualSize().y);
            return;
        default:
            break;
        }
    }
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    const int line = layout_.LineHeight();
    const int page = std::max(1, GetClientSize().y / line - 1) * line;
    if (event.GetModifiers() == wxMOD_NONE) {
        switch (key) {
        case WXK_UP:
            Scroll(-1, std::max(0, y - line));
            break;
        case WXK_DOWN:
            Scroll(-1, y + line);
            break;
        case WXK_PAGEUP:
            Scroll(-1, std::max(0, y - page));
            break;
        case WXK_PAGEDOWN:
            Scroll(-1, y + page);
            break;
        case WXK_HOME:
            Scroll(0, 0);
            break;
        case WXK_END:
            Scroll(-1, GetVirtualSize().y);
            break;
        case WXK_LEFT:
            // Horizontal positions are in units of 8 pixels, so a step of 4 is 32 pixels.
            Scroll(std::max(0, x - 4), -1);
            break;
        case WXK_RIGHT:
            Scroll(x + 4, -1);
            break;
        default:
            event.Skip();
            return;
        }
        pendingAnchor_.clear();
        return;
    }
    event.Skip();
}

// The caller owns the returned menu.
wxMenu* CtrlHtml::MakeContextMenu()
{
    auto* menu = new wxMenu;
    menu->Append(ID_HTML_COPY, "&Copy\tCtrl+C");
    menu->Append(ID_HTML_SELECT_ALL, "Select &All\tCtrl+A");
    menu->AppendSeparator();
    menu->Append(ID_HTML_FILTER - MenuIdOffset, "&Filter");
    return menu;
}

void CtrlHtml::OnContextMenu(wxContextMenuEvent& event)
{
    // PopupMenu does not take the menu and returns only when it closes, so the menu can be freed
    // at the end of this method.
    std::unique_ptr<wxMenu> menu(MakeContextMenu());
    wxPoint point = event.GetPosition();
    // A menu opened from the keyboard has no position. The default value is passed on as it is,
    // since converting it would make it look like a real point.
    point = point == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(point);
    PopupMenu(menu.get(), point);
}

void CtrlHtml::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_HTML_COPY:
        Copy();
        break;
    case ID_HTML_SELECT_ALL:
        SelectAll();
        break;
    case ID_HTML_FILTER - MenuIdOffset: {
        // The item's id is the command less MenuIdOffset. The parent is sent a new event with the
        // full command id, which it can handle like any other menu command.
        wxCommandEvent filter(wxEVT_MENU, ID_HTML_FILTER);
        filter.SetEventObject(this);
        if (GetParent())
            GetParent()->GetEventHandler()->ProcessEvent(filter);
        break;
    }
    default:
        event.Skip();
    }
}
