#pragma once
// The borderless picture window shown while the program starts: the splash picture in the
// shape of its non-magenta pixels, on top of everything, closed after two seconds or by a
// press on it. It destroys itself; the caller makes it with new and never deletes it.

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

class SplashScreen : public wxFrame {
public:
    enum Flag : unsigned {
        FadeIn = 0x01,
        FadeOut = 0x02,
        DropShadow = 0x04,
        CenterOnScreen = 0x08,
        CloseOnInput = 0x20,
    };
    static constexpr int kDisplayMilliseconds = 2000;

    SplashScreen();

    // Makes the window (not yet shown, no size); false when it cannot be made.
    bool Create(unsigned flags);
    // Takes the splash picture, its size, its place and its shape; false without a picture.
    bool LoadSplashBitmap();
    // Places and shows the window without activating it, and starts the display timer.
    // (wxWindow::Show(bool) keeps its meaning.)
    void ShowSplash();

    // Hides and destroys the window now, as its timer or a press does.
    void Dismiss();

    unsigned GetFlags() const { return flags_; }
    bool IsDismissed() const { return dismissed_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPress(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);

    unsigned flags_ = 0;
    wxBitmap bitmap_;
    wxPoint position_;
    wxTimer timer_;
    bool dismissed_ = false;
};
