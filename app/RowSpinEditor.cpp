#include "app/RowSpinEditor.h"

#include <wx/dcbuffer.h>
#include <wx/propgrid/propgrid.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {

// A held button steps again after a pause, then at this pace.
constexpr int FirstRepeatMilliseconds = 400;
constexpr int RepeatMilliseconds = 60;

} // namespace

RowSpinButtons::RowSpinButtons(wxWindow* parent, const wxRect& rect)
    : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE), repeat_(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &RowSpinButtons::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &RowSpinButtons::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &RowSpinButtons::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { Release(); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { Release(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (pressed_ == 0)
            return;
        Step(pressed_);
        if (repeat_.IsOneShot())
            repeat_.Start(RepeatMilliseconds);
    });
}

void RowSpinButtons::Step(int direction)
{
    wxSpinEvent event(direction > 0 ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void RowSpinButtons::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const int upperHeight = size.y / 2;
    const wxRect halves[] = {wxRect(0, 0, size.x, upperHeight), wxRect(0, upperHeight, size.x, size.y - upperHeight)};
    const wxColour arrow = wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
    dc.SetPen(wxPen(arrow));
    dc.SetBrush(wxBrush(arrow));
    for (int half = 0; half < 2; ++half) {
        const wxRect& rect = halves[half];
        const bool pressed = pressed_ == (half == 0 ? 1 : -1);
        wxRendererNative::Get().DrawPushButton(this, dc, rect, pressed ? static_cast<int>(wxCONTROL_PRESSED) : 0);
        // A small triangle in the middle, pointing up or down.
        const int side = std::max(3, std::min(rect.width, rect.height) / 2) | 1;
        const int reach = side / 2;
        const wxPoint centre = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
        const int tip = half == 0 ? -reach / 2 - 1 : reach / 2 + 1;
        const int base = half == 0 ? reach / 2 : -reach / 2;
        const wxPoint triangle[] = {wxPoint(centre.x, centre.y + tip), wxPoint(centre.x - reach, centre.y + base),
                                    wxPoint(centre.x + reach, centre.y + base)};
        dc.DrawPolygon(3, triangle);
    }
}

void RowSpinButtons::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    pressed_ = event.GetY() < GetClientSize().y / 2 ? 1 : -1;
    if (!HasCapture())
        CaptureMouse();
    Refresh(false);
    Step(pressed_);
    repeat_.StartOnce(FirstRepeatMilliseconds);
}

void RowSpinButtons::Release()
{
    repeat_.Stop();
    pressed_ = 0;
    if (HasCapture())
        ReleaseMouse();
    Refresh(false);
}

wxPGWindowList RowSpinEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                             const wxSize& size) const
{
    // The buttons as wide as the row is high, the number box takes the rest.
    const int width = std::max(12, size.y);
    auto* buttons = new RowSpinButtons(grid->GetPanel(), wxRect(pos.x + size.x - width, pos.y, width, size.y));
    wxWindow* box =
        wxPGTextCtrlEditor::CreateControls(grid, property, pos, wxSize(std::max(1, size.x - width - 1), size.y))
            .m_primary;
#if wxUSE_VALIDATORS
    if (box)
        box->SetValidator(wxTextValidator(wxFILTER_NUMERIC, &typed_));
#endif
    return wxPGWindowList(box, buttons);
}

wxPGEditor* RowSpinEditor::Get()
{
    static wxPGEditor* const editor = wxPropertyGrid::RegisterEditorClass(new RowSpinEditor);
    return editor;
}
