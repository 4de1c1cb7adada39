/*
 * Drives wxWidgets windows from test code: events are built by hand and passed straight to a
 * window's handlers, so each sender returns after those handlers have run. Whatever the handlers
 * post or leave to repaint waits until PumpEvents or PumpUntil runs, so a test usually sends,
 * pumps, then checks. The image functions only read pixels, and the clipboard functions open and
 * close the clipboard within one call.
 */
#include "ui/UiTest.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/colour.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <ostream>

namespace uitest {

void PumpEvents()
{
    // Several rounds, as handling one event can post another. A longer chain may outlast four, so
    // wait for a particular result with PumpUntil.
    for (int i = 0; i < 4; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        else
            wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

bool PumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the clock: one that already holds succeeds even with 0
    // milliseconds, without pumping an event.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpEvents();
        wxMilliSleep(5);
    }
    return true;
}

void FrameDeleter::operator()(wxFrame* frame) const
{
    if (!frame)
        return;
    // Destroy only schedules a top-level window's deletion; pumping lets it happen before the next
    // test starts.
    frame->Destroy();
    PumpEvents();
}

FramePtr MakeFrame(const wxSize& clientSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(0, 0), wxDefaultSize);
    frame->SetClientSize(clientSize);
    frame->Show();
    PumpEvents();
    return FramePtr(frame);
}

void SendMouse(wxWindow* window, wxEventType type, const wxPoint& point, int modifiers)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(point);
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    // Only a press marks the left button as held. A motion event sent this way reports it as up,
    // so a handler that asks for a held button sees no drag.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        event.SetLeftDown(true);
        event.m_clickCount = type == wxEVT_LEFT_DCLICK ? 2 : 1;
    }
    window->HandleWindowEvent(event);
}

void Click(wxWindow* window, const wxPoint& point, int modifiers)
{
    SendMouse(window, wxEVT_LEFT_DOWN, point, modifiers);
    SendMouse(window, wxEVT_LEFT_UP, point, modifiers);
}

// Sends down, up, double click, up: the second press arrives as the double click event, not as
// another down.
void DoubleClick(wxWindow* window, const wxPoint& point, int modifiers)
{
    Click(window, point, modifiers);
    SendMouse(window, wxEVT_LEFT_DCLICK, point, modifiers);
    SendMouse(window, wxEVT_LEFT_UP, point, modifiers);
}

void SendWheel(wxWindow* window, int rotation, wxMouseWheelAxis axis, const wxPoint& point)
{
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(window);
    wheel.SetPosition(point);
    // Handlers divide rotation by delta: -240 over 120 is two notches down, six lines at three a
    // notch.
    wheel.m_wheelRotation = rotation;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = axis;
    window->HandleWindowEvent(wheel);
}

void SendScroll(wxWindow* window, wxEventType type, int position, int orientation)
{
    wxScrollWinEvent scroll(type, position, orientation);
    scroll.SetEventObject(window);
    window->HandleWindowEvent(scroll);
}

void SendKey(wxWindow* window, int keyCode, int modifiers)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.SetEventObject(window);
    down.m_keyCode = keyCode;
    down.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    down.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    down.m_altDown = (modifiers & wxMOD_ALT) != 0;
    // Codes 32 to 126 are their own characters; Delete (127) and the toolkit's special keys above
    // it get no character and no char event.
    if (keyCode >= 32 && keyCode < 127)
        down.m_uniChar = keyCode;
    window->HandleWindowEvent(down);
    if (keyCode >= 32 && keyCode < 127)
        SendChar(window, static_cast<wxChar>(keyCode));
    wxKeyEvent up(down);
    up.SetEventType(wxEVT_KEY_UP);
    window->HandleWindowEvent(up);
}

void SendChar(wxWindow* window, wxChar ch)
{
    wxKeyEvent event(wxEVT_CHAR);
    event.SetEventObject(window);
    event.m_keyCode = ch;
    event.m_uniChar = ch;
    window->HandleWindowEvent(event);
}

void ClickButton(wxWindow* parent, int id)
{
    // The search covers nested children. Without a match the parent receives the event with the
    // same id, so a handler bound there by id still runs.
    wxWindow* button = parent->FindWindow(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button ? button : parent);
    (button ? button : parent)->HandleWindowEvent(event);
}

int LowestInkRow(const wxImage& image, int x, int width)
{
    const auto dark = [&image](int column, int row) { return image.GetRed(column, row) < 128; };
    // x shrinks to the leftmost ink found so far and also bounds the inner loop: ink at column 9
    // in one row and 4 in the next leaves 4. Without ink it stays at the image width, so the scan
    // below visits nothing and -1 remains.
    if (x < 0) {
        x = image.GetWidth();
        for (int row = 0; row < image.GetHeight(); ++row)
            for (int column = 0; column < x; ++column)
                if (dark(column, row))
                    x = column;
    }
    int lowest = -1;
    for (int row = 0; row < image.GetHeight(); ++row)
        for (int column = x; column < std::min(x + width, image.GetWidth()); ++column)
            if (dark(column, row))
                lowest = row;
    return lowest;
}

wxRect InkBounds(const wxImage& image, const wxRect& area, const wxColour& ink, const wxColour& background)
{
    // Squared distances suffice for comparing. With ink red 200 on black, a pixel of red 120 is
    // 6400 from the ink and 14400 from the background, so it counts; a tie does not.
    const auto distance = [&image](int x, int y, const wxColour& c) {
        const auto square = [](int d) { return d * d; };
        return square(image.GetRed(x, y) - c.Red()) + square(image.GetGreen(x, y) - c.Green()) +
               square(image.GetBlue(x, y) - c.Blue());
    };
    // Clipping keeps the pixel reads inside the image, whatever area is passed.
    const wxRect within = area.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    wxRect bounds;
    for (int y = within.y; y <= within.GetBottom(); ++y)
        for (int x = within.x; x <= within.GetRight(); ++x)
            if (distance(x, y, ink) < distance(x, y, background))
                bounds = bounds.IsEmpty() ? wxRect(x, y, 1, 1) : bounds.Union(wxRect(x, y, 1, 1));
    return bounds;
}

std::string ClipboardText()
{
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().utf8_string();
        wxTheClipboard->Close();
    }
    return text;
}

void SetClipboardText(const std::string& text)
{
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
        wxTheClipboard->Close();
    }
}

ToolkitDebugMessages::ToolkitDebugMessages() : previous_(wxLog::SetActiveTarget(this))
{
}

ToolkitDebugMessages::~ToolkitDebugMessages()
{
    // Must run before this object dies, or the log would keep a dangling target. Nested instances
    // therefore have to end in reverse order.
    wxLog::SetActiveTarget(previous_);
}

void ToolkitDebugMessages::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    if (level == wxLOG_Debug || level == wxLOG_Trace)
        lines_.push_back(message.utf8_string());
    else if (previous_)
        previous_->LogRecord(level, message, info);
}

} // namespace uitest

// Global like wxRect itself, because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const wxRect& rect, std::ostream* out)
{
    *out << rect.x << ',' << rect.y << ' ' << rect.width << 'x' << rect.height;
}
