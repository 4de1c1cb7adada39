/*
 * Shows a shaped picture window for a limited time. The calls build on each other: Create stores
 * the flags, LoadSplashBitmap reads them and sets the bitmap and position, and ShowSplash uses all
 * of these and starts the timer. The timer and the input handlers end in Dismiss, which does its
 * work once and then gives up the object.
 */
#include "app/SplashScreen.h"

#include "core/SplashResources.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/region.h>

namespace {

// Writes three bytes per pixel into the image's own buffer, so b.pixels must hold width times
// height colours, row by row. The mask colour makes magenta pixels transparent.
wxBitmap ToWxBitmap(const Bitmap& b)
{
    wxImage image(b.width, b.height);
    unsigned char* rgb = image.GetData();
    for (COLORREF c : b.pixels) {
        *rgb++ = GetRValue(c);
        *rgb++ = GetGValue(c);
        *rgb++ = GetBValue(c);
    }
    image.SetMaskColour(0xFF, 0x00, 0xFF);
    return wxBitmap(image);
}

} // namespace

SplashScreen::SplashScreen() : timer_(this)
{
}

bool SplashScreen::Create(unsigned flags)
{
    flags_ = flags;
    // A shaped, borderless window above the others that the task bar does not list. The
    // drop shadow has no counterpart here: the window manager draws shadows or not.
    const long style = wxFRAME_SHAPED | wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW;
    if (!wxFrame::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, 0), style))
        return false;
    // Tells wxWidgets that OnPaint draws the whole window, so the background is not erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &SplashScreen::OnPaint, this);
    Bind(wxEVT_TIMER, &SplashScreen::OnTimer, this);
    if (flags_ & CloseOnInput) {
        Bind(wxEVT_LEFT_DOWN, &SplashScreen::OnPress, this);
        Bind(wxEVT_RIGHT_DOWN, &SplashScreen::OnPress, this);
        Bind(wxEVT_MIDDLE_DOWN, &SplashScreen::OnPress, this);
        Bind(wxEVT_KEY_DOWN, &SplashScreen::OnKey, this);
    }
    return true;
}

bool SplashScreen::LoadSplashBitmap()
{
    const Bitmap picture = MakeSplashBitmap();
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    bitmap_ = ToWxBitmap(picture);
    if (flags_ & CenterOnScreen) {
        const wxRect area = wxDisplay(0u).GetClientArea();
        // On an area 1920 wide that starts at 0, a picture 400 wide is placed at x = 760. Without
        // the flag the position stays as it was.
        position_ = wxPoint(area.x + (area.width - picture.width) / 2, area.y + (area.height - picture.height) / 2);
    }
    wxRegion shape;
    // Each run becomes a rectangle one pixel high; right is exclusive, so left 10 and right 15
    // cover five pixels.
    for (const OpaqueRun& run : OpaqueRuns(picture))
        shape.Union(run.left, run.y, run.right - run.left, 1);
    SetSize(position_.x, position_.y, picture.width, picture.height);
    SetShape(shape);
    Refresh();
    return true;
}

void SplashScreen::ShowSplash()
{
    SetSize(position_.x, position_.y, bitmap_.IsOk() ? bitmap_.GetWidth() : 0,
            bitmap_.IsOk() ? bitmap_.GetHeight() : 0);
    if (flags_ & FadeIn)
        ShowWithEffect(wxSHOW_EFFECT_BLEND, 500);
    else
        Show();
    // Paints at once instead of waiting for the event loop, which start-up work may hold up.
    Update();
    if (kDisplayMilliseconds != 0)
        timer_.StartOnce(kDisplayMilliseconds);
}

void SplashScreen::Dismiss()
{
    // A press and the timer may both arrive before the object is freed; the second call must not
    // hide and destroy again.
    if (dismissed_)
        return;
    dismissed_ = true;
    timer_.Stop();
    if (flags_ & FadeOut)
        HideWithEffect(wxSHOW_EFFECT_BLEND, 200);
    else
        Hide();
    // The window is deleted once pending events are handled; wxWidgets frees the object.
    Destroy();
}

void SplashScreen::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (bitmap_.IsOk())
        dc.DrawBitmap(bitmap_, 0, 0, false);
}

void SplashScreen::OnTimer(wxTimerEvent&)
{
    Dismiss();
}

void SplashScreen::OnPress(wxMouseEvent&)
{
    Dismiss();
}

void SplashScreen::OnKey(wxKeyEvent&)
{
    Dismiss();
}
