/*
 * Draws and updates a status bar made of panes. Pane texts live in the wxStatusBar fields; width,
 * tip, colour, icon and progress live in m_panes. LayoutPanes turns the widths into m_rects, and
 * painting, hit testing and partial refreshes work from those rectangles, so a change of width has
 * to go through it. Create comes first, because it binds the handlers and gives the clock timer
 * its owner; SetupPanes then builds the panes and starts that timer. Most setters only store a
 * value and mark an area for repainting, and OnPaint does the drawing later.
 */
#include "controls/StatusBar.h"

#include "controls/ControlImages.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/MessageBox.h"

#include <wx/dcbuffer.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// Space around a pane's content, and between panes.
constexpr int PanePadding = 4;
// Counted in each pane's laid-out width but left out of its rectangle, so the bar's face shows
// between panes.
constexpr int PaneGap = 2;

// The texts that size the panes before they are fitted.
const char* const IndicatorTexts[] = {"", "Entry         ", "Progress Pane", "0", "00:00:00"};

// A COLORREF holds red in its lowest byte, so 0xE1FFFF is red 0xFF, green 0xFF, blue 0xE1.
wxColour ToColour(COLORREF c)
{
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

std::string EntryNumberText(int entry)
{
    std::ostringstream text;
    text << "Entry ";
    if (entry >= 0)
        WriteThousands(static_cast<std::int32_t>(entry), text);
    return text.str();
}

std::string ClockText(const std::tm& time)
{
    // The remainders keep each field to two digits and at most a sign, so the text and its
    // terminator fit the 16 bytes whatever the fields of time hold.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.tm_hour % 100, time.tm_min % 100, time.tm_sec % 100);
    return text;
}

std::string StatusLineText(const std::string& text)
{
    // A text without a line break comes back unchanged, blanks at its ends included. GetTipText
    // relies on this when it compares the result with the text.
    if (text.find_first_of("\r\n") == std::string::npos)
        return text;
    std::string line;
    // Example: "Done \r\n  next" gives "Done next". The blank after "Done" has already been copied
    // when the break is met, so it is taken back first.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i++];
            continue;
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        // Breaks and blanks are skipped as one run, so "\r\n" or several empty lines still give a
        // single blank.
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n' || text[i] == ' ' || text[i] == '\t'))
            ++i;
        // Nothing is added at the start or the end; a text of breaks alone becomes empty.
        if (!line.empty() && i < text.size())
            line += ' ';
    }
    return line;
}

// Example: total 500, widths 100, 50, 50, the first two stretching, wants {300}. 300 pixels are
// left over; the first pane takes 200 to reach its 300, and the other 100 are split 50 and 50,
// giving 350, 100, 50.
std::vector<int> LayoutStatusPanes(int total, const std::vector<int>& widths, const std::vector<bool>& stretch,
                                   const std::vector<int>& wants)
{
    std::vector<int> result = widths;
    int used = 0;
    int stretching = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        used += widths[i];
        if (i < stretch.size() && stretch[i])
            ++stretching;
    }
    if (used > total) {
        // The first pane stops at 0. If the shortfall is larger than its width, the sum stays
        // above total and the rightmost panes run past the edge.
        if (!result.empty())
            result[0] -= std::min(result[0], used - total);
        return result;
    }
    int extra = total - used;
    // Panes are served from the left, so an earlier one can use up the space before a later one
    // gets what it wants.
    for (std::size_t i = 0; i < result.size() && i < wants.size() && extra > 0; ++i) {
        if (i < stretch.size() && stretch[i] && wants[i] > result[i]) {
            const int given = std::min(extra, wants[i] - result[i]);
            result[i] += given;
            extra -= given;
        }
    }
    // With no stretching pane the extra space stays unused at the right end; leaving here also
    // keeps the division below from having a zero divisor.
    if (extra <= 0 || stretching == 0)
        return result;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i < stretch.size() && stretch[i]) {
            // Dividing what is left by the panes still to be served hands out the rounding
            // remainder too: 10 pixels over three panes go out as 3, 3 and 4.
            const int share = extra / stretching;
            result[i] += share;
            extra -= share;
            --stretching;
        }
    }
    return result;
}

StatusBar::StatusBar() = default;

StatusBar::~StatusBar()
{
    // The timer sends its events to this window, so it is stopped before the window goes.
    m_clock.Stop();
}

bool StatusBar::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxStatusBar::Create(parent, id, wxFULL_REPAINT_ON_RESIZE))
        return false;
    // wxAutoBufferedPaintDC in OnPaint requires this style. The system then erases nothing, so
    // OnPaint has to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StatusBar::OnPaint, this);
    Bind(wxEVT_SIZE, &StatusBar::OnSize, this);
    Bind(wxEVT_MOTION, &StatusBar::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &StatusBar::OnLeftUp, this);
    // An empty handler that does not call Skip ends the event here; the click takes effect on
    // release, in OnLeftUp.
    Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
    m_clock.SetOwner(this, ClockTimerId);
    Bind(wxEVT_TIMER, &StatusBar::OnTimer, this, ClockTimerId);
    return true;
}

// Width in pixels at the bar's own font. A screen DC allows measuring outside a paint event and
// from const methods.
int StatusBar::TextWidth(const std::string& text) const
{
    if (text.empty())
        return 0;
    wxScreenDC dc;
    dc.SetFont(GetFont());
    return dc.GetTextExtent(ToWxString(text)).x;
}

// The order of ids and IndicatorTexts must match the Pane position constants, because m_panes is
// indexed by them. The clock pane keeps "00:00:00" until the first tick, a second after the start,
// unless UpdateClock is called sooner.
bool StatusBar::SetupPanes()
{
    // 1. The two filter-state icons.
    m_filterIcons = {FilterStateImage(0), FilterStateImage(1)};

    // 2. The indicators, each sized by its text; the first pane stretches and has no borders.
    const int ids[] = {ID_INDICATOR_MESSAGE, ID_INDICATOR_ENTRY, ID_INDICATOR_PROGRESS, ID_INDICATOR_FILTER,
                       ID_INDICATOR_TIME};
    m_panes.assign(std::size(ids), Pane{});
    // The base stores the texts, so it needs one field per pane before any text is set;
    // SetPaneText ignores an index beyond this count.
    SetFieldsCount(static_cast<int>(m_panes.size()));
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        m_panes[i].id = ids[i];
        m_panes[i].width = TextWidth(IndicatorTexts[i]);
        wxStatusBar::SetStatusText(IndicatorTexts[i], static_cast<int>(i));
    }
    m_panes[PaneMessage].stretch = true;
    m_panes[PaneMessage].borders = false;
    // Only a base width: on a display 1920 pixels wide it is 480. The layout adds to it when there
    // is room and takes from it first when there is not.
    m_panes[PaneMessage].width = wxDisplay(this).GetGeometry().width / 4;

    // 3. The entry pane stretches too.
    m_panes[PaneEntry].stretch = true;

    // 4. Tips.
    SetTipText(PaneProgress, "Progress status");
    SetTipText(PaneEntry, "Active entry number");
    SetTipText(PaneFilter, "Filter state");
    SetTipText(PaneClock, "Current time");

    // 5. Progress pane.
    SetPaneWidth(PaneProgress, 200);
    // Replaces the sizing text. An empty text measures 0, so the width of 200 just set stays.
    SetPaneText(PaneProgress, "");

    // 6. The entry pane is at least as wide as the text of entry 10,000,000 needs.
    const std::string remembered = GetPaneText(PaneEntry);
    // Put in only to be measured by FitPaneWidth; the remembered text goes back afterwards.
    SetPaneText(PaneEntry, "Entry 10,000,000");
    // The length of "Entry 10,000,000". SetEntryNumber refits the pane only beyond it, so the
    // first number to widen the pane is 100,000,000, with 17 characters.
    m_longestEntryText = 16;
    FitPaneWidth(PaneEntry);
    SetPaneText(PaneEntry, remembered);

    // 7. Filter pane: the icon alone.
    m_filterIcon = 0;
    m_panes[PaneFilter].icon = m_filterIcons[0];
    SetTipText(PaneFilter, "Not Filtered");
    SetPaneText(PaneFilter, "");
    // Must follow the emptying of the text: with no text the width comes out as 16, the icon's
    // room alone.
    FitPaneWidth(PaneFilter);

    // 8. The clock.
    m_clock.Start(1000);
    LayoutPanes();
    return true;
}

// The width is that of the content alone; LayoutPanes adds padding and gap. For the filter pane 16
// pixels are kept for the icon, and 4 more before a text, the same distance OnPaint leaves after
// an icon.
void StatusBar::FitPaneWidth(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return;
    const std::string text = GetPaneText(index);
    int width = 0;
    if (index == PaneFilter)
        width = text.empty() ? 16 : 20;
    width += TextWidth(text);
    SetPaneWidth(index, width);
}

void StatusBar::SetMessage(const std::string& text, unsigned iconFlags)
{
    SetPaneText(PaneMessage, text);
    // Only the icon bits count, so button flags in the low four bits do not matter. The whole
    // group is compared because the warning value contains the error bit: 0x30 against 0x10.
    switch (iconFlags & 0xF0) {
    case MB_ICONINFORMATION:
        SetPaneBackgroundColor(PaneMessage, wxSystemSettings::GetColour(wxSYS_COLOUR_MENUHILIGHT));
        break;
    case MB_ICONWARNING:
        SetPaneBackgroundColor(PaneMessage, ToColour(0xE1FFFF)); // light yellow
        break;
    case MB_ICONERROR:
        SetPaneBackgroundColor(PaneMessage, ToColour(0xE1E1FF)); // light red
        break;
    default:
        // An invalid colour makes OnPaint skip the fill, so the bar's face shows and an earlier
        // severity colour disappears.
        SetPaneBackgroundColor(PaneMessage, wxColour());
        break;
    }
}

void StatusBar::SetEntryNumber(int entry, bool paintNow)
{
    const std::string text = EntryNumberText(entry);
    SetPaneText(PaneEntry, text);
    // SetPaneText only marks the pane for repainting. Update paints it at once, so the number
    // shows even if the caller keeps the event loop busy afterwards.
    if (paintNow)
        Update();
    // The pane widens for a longer text and never shrinks.
    if (text.size() > m_longestEntryText) {
        // The number of characters decides, not pixels. The record only rises, so moving between
        // short and long numbers does not make the panes jump.
        m_longestEntryText = text.size();
        FitPaneWidth(PaneEntry);
    }
}

void StatusBar::SetFilterState(int filterIndex, const std::string& name)
{
    // Maps -1 to icon 0, and 0 or any higher index to icon 1, as there are two icons.
    m_filterIcon = std::clamp(filterIndex + 1, 0, static_cast<int>(m_filterIcons.size()) - 1);
    if (PaneFilter < static_cast<int>(m_panes.size()) && !m_filterIcons.empty()) {
        m_panes[PaneFilter].icon = m_filterIcons[static_cast<std::size_t>(m_filterIcon)];
        RefreshRect(GetPaneRect(PaneFilter), false);
    }
    // "Not Filtered" needs both -1 and an empty name; a name given with -1 is still shown.
    SetTipText(PaneFilter, filterIndex == -1 && name.empty() ? "Not Filtered" : name);
}

// Whether the bar shows is itself the state: while it does, a new piece joins the running work,
// otherwise the count restarts and the pane's value is set to 0. EndProgress therefore has to be
// called once the work is over, or the next work would join the old.
void StatusBar::StartProgress()
{
    if (IsPaneProgressEnabled(PaneProgress)) {
        m_progress.Join();
        return;
    }
    m_progress.Restart();
    EnablePaneProgressBar(PaneProgress, 100, true);
}

// Without a bar showing, the percentage is dropped and does not reach m_progress. Otherwise Report
// turns the piece's own percentage into the value for the whole bar.
void StatusBar::SetProgress(int percent)
{
    if (IsPaneProgressEnabled(PaneProgress))
        SetPaneProgress(PaneProgress, m_progress.Report(percent));
}

void StatusBar::EndProgress()
{
    // A total of -1 makes IsPaneProgressEnabled false, so OnPaint shows the pane's text again and
    // the next StartProgress begins afresh.
    EnablePaneProgressBar(PaneProgress, -1);
}

int StatusBar::CommandToIndex(int id) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// An index outside the panes gives -1 and not 0, because 0 is the id of the message pane.
int StatusBar::GetPaneId(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_panes.size() ? m_panes[static_cast<std::size_t>(index)].id
                                                                          : -1;
}

void StatusBar::SetPaneText(int index, const std::string& text, bool update)
{
    if (index < 0 || index >= GetFieldsCount())
        return;
    // When the text differs from the old one, the base calls DoUpdateStatusText, which for the
    // message pane also redoes the layout.
    wxStatusBar::SetStatusText(ToWxString(text), index);
    // The progress and clock panes widen for a longer text at this desktop's font and never
    // shrink.
    if ((index == PaneProgress || index == PaneClock) && static_cast<std::size_t>(index) < m_panes.size()) {
        const int width = TextWidth(text);
        if (width > m_panes[static_cast<std::size_t>(index)].width)
            SetPaneWidth(index, width);
    }
    if (update)
        RefreshRect(GetPaneRect(index), false);
}

std::string StatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetFieldsCount())
        return std::string();
    return ToUtf8(GetStatusText(index));
}

void StatusBar::SetTipText(int index, const std::string& tip)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return;
    m_panes[static_cast<std::size_t>(index)].tip = tip;
    // OnMotion sets a tip only when the pane under the pointer differs from m_tipPane. Without
    // this reset the old tip would stay until the pointer left the pane.
    if (index == m_tipPane) {
        m_tipPane = -1; // shown anew at the next move
        UnsetToolTip();
    }
}

std::string StatusBar::GetTipText(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return std::string();
    if (index == PaneMessage) {
        const std::string text = GetPaneText(PaneMessage);
        const std::string line = StatusLineText(text);
        // The same room OnPaint has for the text, so a tip appears just when the text is drawn
        // cut. A text with line breaks gets one too, since the pane shows it joined into one line.
        const int room = GetPaneRect(PaneMessage).width - 2 * PanePadding;
        return line != text || TextWidth(line) > room ? text : std::string();
    }
    return m_panes[static_cast<std::size_t>(index)].tip;
}

// The content width asked for, not the width on screen; stretching or a narrow bar makes the
// rectangle from GetPaneRect differ from it.
int StatusBar::GetPaneWidth(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return 0;
    return m_panes[static_cast<std::size_t>(index)].width;
}

void StatusBar::SetPaneWidth(int index, int width)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return;
    // A negative width becomes 0. Every pane to the right may move, so the whole bar is laid out
    // and repainted.
    m_panes[static_cast<std::size_t>(index)].width = std::max(0, width);
    LayoutPanes();
    Refresh(false);
}

void StatusBar::SetPaneBackgroundColor(int index, const wxColour& colour)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return;
    m_panes[static_cast<std::size_t>(index)].background = colour;
    RefreshRect(GetPaneRect(index), false);
}

wxColour StatusBar::GetPaneBackgroundColor(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return wxColour();
    return m_panes[static_cast<std::size_t>(index)].background;
}

void StatusBar::EnablePaneProgressBar(int index, long total, bool displayText)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    // Any total of 0 or less turns the bar off, as drawing and IsPaneProgressEnabled both test for
    // more than 0. The value restarts at 0 with each call.
    pane.progressTotal = total;
    pane.progress = 0;
    pane.progressText = displayText;
    RefreshRect(GetPaneRect(index), false);
}

void StatusBar::SetPaneProgress(int index, long value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return;
    // Stored as given; OnPaint limits it to the range from 0 to the total when it draws.
    m_panes[static_cast<std::size_t>(index)].progress = value;
    RefreshRect(GetPaneRect(index), false);
}

long StatusBar::GetPaneProgress(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_panes.size())
        return 0;
    return m_panes[static_cast<std::size_t>(index)].progress;
}

bool StatusBar::IsPaneProgressEnabled(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_panes.size() &&
           m_panes[static_cast<std::size_t>(index)].progressTotal > 0;
}

void StatusBar::UpdateClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into the local struct, so no static buffer is shared with other callers.
    localtime_r(&now, &local);
    SetPaneText(PaneClock, ClockText(local));
}

void StatusBar::OnTimer(wxTimerEvent&)
{
    UpdateClock();
}

// The base calls this when a field's text has changed.
void StatusBar::DoUpdateStatusText(int number)
{
    // The message pane takes the room its text wants, as far as the bar has it.
    if (number == PaneMessage) {
        // The message's wanted width enters the layout, so a new text can move the borders of the
        // other panes; hence the full repaint.
        LayoutPanes();
        Refresh(false);
    }
    RefreshRect(GetPaneRect(number), false);
    // The message pane's tip follows its text: the new one is shown at the next move.
    if (number == PaneMessage && m_tipPane == PaneMessage) {
        m_tipPane = -1;
        UnsetToolTip();
    }
}

// Rebuilds m_rects, one for each pane in the same order. It has to run after a change of a pane's
// width, of the message text, of the bar's size or of the panes themselves.
void StatusBar::LayoutPanes()
{
    const int total = GetClientSize().x;
    std::vector<int> widths;
    std::vector<bool> stretch;
    for (const Pane& pane : m_panes) {
        // Content, padding on both sides and gap: a content width of 200 takes 210 pixels of the
        // bar.
        widths.push_back(pane.width + 2 * PanePadding + PaneGap);
        stretch.push_back(pane.stretch);
    }
    // The message's text, on its one line.
    std::vector<int> wants;
    // Only the first pane states a want, with the same padding and gap as its width so that the
    // two compare. Other stretching panes just get their share of the rest.
    if (!m_panes.empty())
        wants.push_back(TextWidth(StatusLineText(GetPaneText(PaneMessage))) + 2 * PanePadding + PaneGap);
    const std::vector<int> laid = LayoutStatusPanes(total, widths, stretch, wants);
    m_rects.clear();
    int x = 0;
    const int height = GetClientSize().y;
    for (int w : laid) {
        // The rectangle leaves out the gap while x moves on by the full width: a pane of 210
        // pixels is 208 wide and the next starts at 210. A first pane squeezed to 0 gets an empty
        // rectangle.
        m_rects.emplace_back(x, 0, std::max(0, w - PaneGap), height);
        x += w;
    }
    // The base's fields follow the same widths, so that its own refreshes hit the panes.
    if (!laid.empty() && GetFieldsCount() == static_cast<int>(laid.size()))
        SetStatusWidths(static_cast<int>(laid.size()), laid.data());
}

wxRect StatusBar::GetPaneRect(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_rects.size())
        return wxRect();
    return m_rects[static_cast<std::size_t>(index)];
}

// A point in the gap between two panes belongs to neither and gives -1.
int StatusBar::PaneFromPoint(const wxPoint& point) const
{
    for (std::size_t i = 0; i < m_rects.size(); ++i) {
        if (m_rects[i].Contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

void StatusBar::OnSize(wxSizeEvent& event)
{
    LayoutPanes();
    Refresh(false);
    event.Skip();
}

void StatusBar::OnMotion(wxMouseEvent& event)
{
    const int pane = PaneFromPoint(event.GetPosition());
    // Acting only on a change of pane avoids setting the tip again with every mouse move. Off the
    // panes the index is -1, whose tip is empty, so the tool tip is removed.
    if (pane != m_tipPane) {
        m_tipPane = pane;
        const std::string tip = GetTipText(pane);
        if (tip.empty())
            UnsetToolTip();
        else
            SetToolTip(ToWxString(tip));
    }
    event.Skip();
}

void StatusBar::OnLeftUp(wxMouseEvent& event)
{
    const int pane = PaneFromPoint(event.GetPosition());
    // Leaves out both the message pane (0) and a point on no pane (-1).
    if (pane > 0 && GetParent()) {
        wxCommandEvent command(wxEVT_MENU, GetPaneId(pane));
        command.SetEventObject(this);
        // The event is queued, so the parent handles it after this mouse handler has returned.
        wxPostEvent(GetParent(), command);
    }
}

void StatusBar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxColour face =
        GetBackgroundColour().IsOk() ? GetBackgroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    // Needed because the paint style leaves the background unerased; the gaps between panes get
    // their colour here.
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // Both bounds are checked because m_panes is filled before m_rects while SetupPanes runs.
    for (std::size_t i = 0; i < m_panes.size() && i < m_rects.size(); ++i) {
        const Pane& pane = m_panes[i];
        const wxRect rect = m_rects[i];
        if (pane.background.IsOk()) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(pane.background));
            dc.DrawRectangle(rect);
        }
        if (pane.borders) {
            dc.SetPen(wxPen(shadow));
            // With a transparent brush the border does not cover the background filled before it.
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(rect);
        }
        wxRect content = wxRect(rect).Deflate(PanePadding, 1);
        // Keeps a wide icon or text from spilling into the next pane.
        dc.SetClippingRegion(rect);
        if (pane.icon.IsOk()) {
            dc.DrawBitmap(pane.icon, content.x, content.y + (content.height - pane.icon.GetHeight()) / 2, true);
            content.x += pane.icon.GetWidth() + 4;
            // The text loses the room the icon took, so the ellipsis falls at the pane's edge and
            // not beyond it.
            content.width -= pane.icon.GetWidth() + 4;
        }
        if (pane.progressTotal > 0) {
            // The progress bar over the pane, with its percentage.
            const wxRect bar = wxRect(rect).Deflate(2);
            dc.SetPen(wxPen(shadow));
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
            dc.DrawRectangle(bar);
            const long value = std::clamp(pane.progress, 0L, pane.progressTotal);
            wxRect done = wxRect(bar).Deflate(1);
            // Multiplied in long long before dividing, so the product cannot overflow an int and
            // small values are not lost: 202 pixels at 50 of 100 fill 101.
            done.width = static_cast<int>(static_cast<long long>(done.width) * value / pane.progressTotal);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.DrawRectangle(done);
            if (pane.progressText) {
                dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
                dc.DrawLabel(wxString::Format("%ld%%", value * 100 / pane.progressTotal), bar, wxALIGN_CENTER);
            }
        } else {
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
            // Joined into one line as in LayoutPanes and GetTipText, so the text measured there is
            // the text drawn here.
            const wxString line = ToWxString(StatusLineText(ToUtf8(GetStatusText(static_cast<int>(i)))));
            dc.DrawLabel(wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, content.width), content,
                         wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        }
        // wxDC intersects a new clipping region with the current one, so without this the next
        // pane would be clipped away.
        dc.DestroyClippingRegion();
    }
}
