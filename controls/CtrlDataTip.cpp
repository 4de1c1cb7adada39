#include "controls/CtrlDataTip.h"

#include "controls/TextFit.h"
#include "controls/UiText.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <dlfcn.h>

namespace {

// The toolkit's input shape, looked up at run time: the wx headers do not bring GTK's own. An
// empty input shape lets every pointer event through to the window below.
bool LetPointerThrough(wxWindow* window)
{
#ifdef __WXGTK__
    using CreateRegion = void* (*)();
    using DestroyRegion = void (*)(void*);
    using SetInputShape = void (*)(void*, void*);
    static const auto create = reinterpret_cast<CreateRegion>(dlsym(RTLD_DEFAULT, "cairo_region_create"));
    static const auto destroy = reinterpret_cast<DestroyRegion>(dlsym(RTLD_DEFAULT, "cairo_region_destroy"));
    static const auto setShape =
        reinterpret_cast<SetInputShape>(dlsym(RTLD_DEFAULT, "gtk_widget_input_shape_combine_region"));
    void* widget = window->GetHandle();
    if (!create || !destroy || !setShape || !widget)
        return false;
    void* empty = create();
    if (!empty)
        return false;
    setShape(widget, empty);
    destroy(empty);
    return true;
#else
    return false;
#endif
}

// The text as the tip shows it: line breaks as "\n", tabs expanded.
wxString ShownText(const wxString& text)
{
    return wxString(ExpandTabs(NormaliseLineBreaks(text.ToStdWstring())));
}

wxFont InitialTipFont()
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(10);
    return font;
}

// The window's shape: its rectangle with cut corners (the outline's corners stay inside).
wxRegion TipRegion(int width, int height)
{
    wxRegion region(0, 0, width, height);
    if (width < 6 || height < 6)
        return region;
    const int right = width - 1;
    const int bottom = height - 1;
    const wxPoint corners[] = {
        {0, 0},      {1, 0},      {0, 1},          {right, 0},      {right - 1, 0},      {right, 1},
        {0, bottom}, {1, bottom}, {0, bottom - 1}, {right, bottom}, {right - 1, bottom}, {right, bottom - 1}};
    for (const wxPoint& p : corners)
        region.Subtract(wxRect(p.x, p.y, 1, 1));
    return region;
}

bool IsKeyEvent(wxEventType type)
{
    return type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK;
}

bool IsButtonPress(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DOWN ||
           type == wxEVT_RIGHT_DCLICK || type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK;
}

} // namespace

bool ComputeDataTipRect(const RECT& rect, int textWidth, int textHeight, int flags, RECT& tip)
{
    const int rectWidth = rect.right - rect.left;
    const int rectHeight = rect.bottom - rect.top;
    if (!(flags & TipAlways) && textWidth < rectWidth && textHeight <= rectHeight)
        return false;
    tip.left = rect.left;
    tip.top = rect.top;
    tip.right = rect.left + textWidth;
    tip.bottom = (flags & TipMultiLine) ? rect.top + textHeight : rect.bottom;
    tip.left -= 1;
    tip.right += 1;
    if (flags & TipMultiLine) {
        tip.top -= 1;
        tip.bottom += 1;
    }
    const int down = (flags & TipMultiLine) ? 2 : 1;
    tip.top += down;
    tip.bottom += down;
    return true;
}

CtrlDataTip::CtrlDataTip() : m_font(InitialTipFont())
{
}

CtrlDataTip::~CtrlDataTip() = default;

bool CtrlDataTip::CreateFor(wxWindow* owner)
{
    if (m_created)
        return true;
    m_owner = owner;
    if (!wxPopupWindow::Create(owner, wxBORDER_NONE | wxFRAME_SHAPED))
        return false;
    m_created = true;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetSize(0, 0, 300, 300);
    wxPopupWindow::Hide();
    m_passThrough = LetPointerThrough(this);
    Bind(wxEVT_PAINT, &CtrlDataTip::OnPaint, this);
    // Where the pointer cannot pass through, a click (or wheel turn) on the tip goes on to the
    // owner, and leaving the tip hides it.
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN,
          wxEVT_MIDDLE_DCLICK, wxEVT_MOUSEWHEEL})
        Bind(type, &CtrlDataTip::OnMouseButton, this);
    Bind(wxEVT_LEAVE_WINDOW, &CtrlDataTip::OnLeave, this);
    // The owner's input hides the tip: the pointer leaving it, a click, a key, the focus going.
    if (owner) {
        for (const wxEventTypeTag<wxMouseEvent>& type :
             {wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK,
              wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK})
            owner->Bind(type, &CtrlDataTip::OnOwnerInput, this);
        owner->Bind(wxEVT_KEY_DOWN, &CtrlDataTip::OnOwnerInput, this);
        owner->Bind(wxEVT_KILL_FOCUS, &CtrlDataTip::OnOwnerFocusLost, this);
    }
    return true;
}

wxSize CtrlDataTip::MeasureText(const wxString& text)
{
    wxClientDC dc(this);
    dc.SetFont(m_font);
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetMultiLineTextExtent(ShownText(text), &w, &h);
    return wxSize(w, h);
}

void CtrlDataTip::ShowTip(const char* utf8Text, const RECT& screenRect)
{
    if (!m_created)
        return;
    const wxString text = ToWxString(utf8Text ? utf8Text : "");
    const wxSize size = MeasureText(text);
    RECT tip;
    if (!ComputeDataTipRect(screenRect, size.x, size.y, m_flags, tip)) {
        Hide();
        return;
    }
    // What would pass the screen's edge is not seen, and the window system refuses windows
    // beyond a size (a long log line measures far more): the tip ends at the edge.
    const int shown = wxDisplay::GetFromPoint(wxPoint(tip.left, tip.top));
    const wxRect screen = wxDisplay(shown == wxNOT_FOUND ? 0u : static_cast<unsigned>(shown)).GetGeometry();
    tip.right = std::max(tip.left + 1, std::min<int>(tip.right, screen.GetRight() + 1));
    tip.bottom = std::max(tip.top + 1, std::min<int>(tip.bottom, screen.GetBottom() + 1));
    m_text = text;
    SetLabel(text);
    const int width = tip.right - tip.left;
    const int height = tip.bottom - tip.top;
    SetSize(tip.left, tip.top, width, height);
    SetShape(TipRegion(width, height));
    if (!IsShown())
        wxPopupWindow::Show();
    Refresh();
}

void CtrlDataTip::Hide()
{
    if (m_created && IsShown())
        wxPopupWindow::Hide();
}

void CtrlDataTip::SetTipFont(const wxFont* font)
{
    if (font && font->IsOk())
        m_font = *font;
    if (m_created)
        Refresh();
}

void CtrlDataTip::SetFlags(int flags)
{
    m_flags = flags;
    if (m_created)
        Refresh();
}

void CtrlDataTip::RelayEvent(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (IsKeyEvent(type) || IsButtonPress(type))
        Hide();
}

void CtrlDataTip::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect = GetClientRect();
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    // From a lighter shade at the top to the tooltip colour at the bottom.
    const wxColour gradient(static_cast<unsigned char>((fill.Red() + 255) / 2),
                            static_cast<unsigned char>((fill.Green() + 255) / 2),
                            static_cast<unsigned char>((fill.Blue() + 255) / 2));
    dc.GradientFillLinear(rect, gradient, fill, wxSOUTH);

    const int left = rect.GetLeft();
    const int top = rect.GetTop();
    const int right = rect.GetRight() + 1;
    const int bottom = rect.GetBottom() + 1;
    const wxPoint outline[] = {{left + 2, top},         {right - 3, top},        {right - 1, top + 2},
                               {right - 1, bottom - 3}, {right - 3, bottom - 1}, {left + 2, bottom - 1},
                               {left, bottom - 3},      {left, top + 2},         {left + 2, top}};
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLines(static_cast<int>(std::size(outline)), outline);

    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    const wxRect textRect = wxRect(rect).Deflate(1);
    dc.DrawText(ShownText(m_text), textRect.GetTopLeft());
}

void CtrlDataTip::OnMouseButton(wxMouseEvent& event)
{
    Hide();
    // The click (or wheel turn) goes on to the owner at the same screen point.
    if (m_owner) {
        auto* forwarded = static_cast<wxMouseEvent*>(event.Clone());
        forwarded->SetPosition(m_owner->ScreenToClient(ClientToScreen(event.GetPosition())));
        forwarded->SetEventObject(m_owner);
        forwarded->SetId(m_owner->GetId());
        m_owner->GetEventHandler()->QueueEvent(forwarded);
    }
}

void CtrlDataTip::OnLeave(wxMouseEvent& event)
{
    Hide();
    event.Skip();
}

void CtrlDataTip::OnOwnerInput(wxEvent& event)
{
    // A tip that takes the pointer itself is left by it only when the pointer leaves the tip.
    const bool ontoTheTip = !m_passThrough && event.GetEventType() == wxEVT_LEAVE_WINDOW && IsShown() &&
                            GetScreenRect().Contains(wxGetMousePosition());
    if (!ontoTheTip)
        Hide();
    event.Skip();
}

void CtrlDataTip::OnOwnerFocusLost(wxFocusEvent& event)
{
    if (event.GetWindow() != this)
        Hide();
    event.Skip();
}
