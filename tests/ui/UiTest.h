#pragma once
// Helpers of the UI tests: pumping events and driving windows with the events a user causes.

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/window.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class wxApp;
class wxColour;
class wxImage;
class wxRect;

// The test program's application object, made once before the tests run; a test program may
// define its own (the default is a plain application).
wxApp* CreateUiTestApp();
// Whether the test program runs under a window manager (openbox) on its private display; a
// test program may define its own (the default answers false).
bool UiTestNeedsWindowManager();

namespace uitest {

// Handles every event that is waiting (window system events, posted events, idle handlers).
void PumpEvents();
// How long a wait for something that must come gives it before the test takes it for a hang:
// long, as a busy machine can hold a worker, the window system or the window manager up for
// seconds, and a wait that is answered returns at once.
constexpr int HangGuardMilliseconds = 60000;

// Pumps events until the condition holds (true) or the time has passed (false); for what the
// window system does in its own time (painting, placing a window) or what a worker does.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = HangGuardMilliseconds);

// A frame at the top left of the screen (away from the pointer), shown, for hosting a control.
// Destroyed with the returned holder.
struct FrameDeleter {
    void operator()(wxFrame* frame) const;
};
using FramePtr = std::unique_ptr<wxFrame, FrameDeleter>;
FramePtr MakeFrame(const wxSize& clientSize = wxSize(640, 400));

// Sends a mouse event of the given type at a point in the window's client coordinates,
// as the window system would deliver it.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& point, int modifiers = 0);
void Click(wxWindow* window, const wxPoint& point, int modifiers = 0);
void DoubleClick(wxWindow* window, const wxPoint& point, int modifiers = 0);

// Turns the mouse wheel over the window by a rotation in the window system's units (120 a
// notch, negative downwards), 3 lines a notch, at a point in its client coordinates.
void SendWheel(wxWindow* window, int rotation, wxMouseWheelAxis axis = wxMOUSE_WHEEL_VERTICAL,
               const wxPoint& point = wxPoint(5, 3));
// A scroll bar's event (wxEVT_SCROLLWIN_*) to the window, as a click or drag on the bar sends it.
void SendScroll(wxWindow* window, wxEventType type, int position, int orientation = wxVERTICAL);

// Sends key down (and, for printable keys, char) events to the window.
void SendKey(wxWindow* window, int keyCode, int modifiers = 0);
void SendChar(wxWindow* window, wxChar ch);

// Clicks a button of a dialog by its id (a wxEVT_BUTTON from that button).
void ClickButton(wxWindow* parent, int id);

// The lowest row of dark ink (red below 128) of an image in the columns from x on, width of
// them; with x below 0 they begin at the first column with ink anywhere. -1 when there is none:
// where a drawn text's baseline lies.
int LowestInkRow(const wxImage& image, int x, int width);
// The smallest rectangle within an area of an image that holds every pixel nearer the ink colour
// than the background colour: where a text written in that ink on that background lies, also
// when the two are not black and white. Empty when there is none.
wxRect InkBounds(const wxImage& image, const wxRect& area, const wxColour& ink, const wxColour& background);

// The clipboard's plain text as UTF-8 (empty when it holds none).
std::string ClipboardText();
// Puts text (UTF-8) on the clipboard.
void SetClipboardText(const std::string& text);

// For its life, keeps the debug messages wxWidgets logs (a call it cannot serve, such as a
// window's screen place asked before it shows) instead of the log target before it, which
// gets everything else and comes back at the end.
class ToolkitDebugMessages : public wxLog {
public:
    ToolkitDebugMessages();
    ~ToolkitDebugMessages() override;
    ToolkitDebugMessages(const ToolkitDebugMessages&) = delete;
    ToolkitDebugMessages& operator=(const ToolkitDebugMessages&) = delete;
    const std::vector<std::string>& Lines() const { return lines_; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    wxLog* previous_;
    std::vector<std::string> lines_;
};

} // namespace uitest

// How a test's failure message shows a rectangle: "x,y widthxheight".
void PrintTo(const wxRect& rect, std::ostream* out);
