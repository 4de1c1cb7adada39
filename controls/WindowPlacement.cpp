#include "controls/WindowPlacement.h"

#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

// The toolkit maps a window at a pixel or two and gives it its size right after.
constexpr int PlaceholderSide = 8;

// The toolkit's functions that tell where a window really is, looked up at run time: the wx
// headers do not bring GTK's own. Under X11 a window manager puts a frame round the window;
// wx reports the frame's corner only once it has learnt the frame's size, and a window that
// is not on the screen reports what it was last asked for.
struct ToolkitWindow {
    struct Rectangle {
        int x, y, width, height;
    };
    using GetWindow = void* (*)(void*);
    using GetState = unsigned (*)(void*);
    using GetFrame = void (*)(void*, Rectangle*);
    using Move = void (*)(void*, int, int);
    using GetOrigin = int (*)(void*, int*, int*);
    using GetLength = int (*)(void*);
    using GetScreen = void* (*)();
    using WindowManagerName = const char* (*)(void*);
    GetWindow getWindow = nullptr;
    GetState getState = nullptr;
    GetFrame getFrame = nullptr;
    Move move = nullptr;
    GetOrigin getOrigin = nullptr;
    GetLength getWidth = nullptr;
    GetLength getHeight = nullptr;
    GetScreen getScreen = nullptr;
    WindowManagerName windowManagerName = nullptr;

    static const ToolkitWindow& Get()
    {
        static const ToolkitWindow functions = [] {
            ToolkitWindow f;
            f.getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
            f.getState = reinterpret_cast<GetState>(dlsym(RTLD_DEFAULT, "gdk_window_get_state"));
            f.getFrame = reinterpret_cast<GetFrame>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
            // Moved by the window system's own window: the toolkit asks for a position only
            // when it differs from the one it asked for last, which is the one wanted.
            f.move = reinterpret_cast<Move>(dlsym(RTLD_DEFAULT, "gdk_window_move"));
            f.getOrigin = reinterpret_cast<GetOrigin>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
            f.getWidth = reinterpret_cast<GetLength>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
            f.getHeight = reinterpret_cast<GetLength>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
            f.getScreen = reinterpret_cast<GetScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
            f.windowManagerName =
                reinterpret_cast<WindowManagerName>(dlsym(RTLD_DEFAULT, "gdk_x11_screen_get_window_manager_name"));
            return f;
        }();
        return functions;
    }

    // Whether windows can be followed onto the screen (GTK under X11).
    bool Available() const
    {
#ifdef __WXGTK__
        return getWindow && getState && getFrame && move && wxGetDisplayInfo().type == wxDisplayX11;
#else
        return false;
#endif
    }

    // Whether the window manager has put its frame round the window: until then the frame
    // reads as the window itself, in the place and size the window asked for. Without a window
    // manager nothing is waited for.
    bool Framed(void* native) const
    {
        if (!getOrigin || !getScreen || !windowManagerName)
            return true;
        void* screen = getScreen();
        const char* manager = screen ? windowManagerName(screen) : nullptr;
        if (!manager || std::strcmp(manager, "unknown") == 0)
            return true;
        Rectangle frame{};
        getFrame(native, &frame);
        int x = 0;
        int y = 0;
        getOrigin(native, &x, &y);
        return frame.x != x || frame.y != y;
    }

    // The size of the window's own area, inside the frame, as the toolkit has it.
    wxSize ClientOnScreen(void* native) const
    {
        return getWidth && getHeight ? wxSize(getWidth(native), getHeight(native)) : wxSize();
    }

    // Whether the window has its size on the screen: the toolkit maps a window at a pixel or
    // two and gives it its size right after, and it learns the size the screen gave it in its
    // own time. Its width then is the frame's less a border on either side.
    bool Sized(void* native) const
    {
        const wxSize client = ClientOnScreen(native);
        if (client.x < PlaceholderSide || client.y < PlaceholderSide || !getOrigin)
            return false;
        Rectangle frame{};
        getFrame(native, &frame);
        int x = 0;
        int y = 0;
        getOrigin(native, &x, &y);
        return client.x == frame.width - 2 * (x - frame.x);
    }

    // The frame round the window: wx's once it has learnt it, else the screen's while the
    // window has its size there; none before.
    wxSize Border(void* native, const wxTopLevelWindow* window) const
    {
        const wxSize known = window->GetSize() - window->GetClientSize();
        if (known != wxSize(0, 0) || !Sized(native))
            return known;
        Rectangle frame{};
        getFrame(native, &frame);
        const wxSize shown = wxSize(frame.width, frame.height) - ClientOnScreen(native);
        return shown.x >= 0 && shown.y >= 0 ? shown : known;
    }

    // The toolkit's own window of a top-level window, while it is on the screen (mapped);
    // null otherwise or where positions cannot be read (Wayland, other toolkits).
    void* OnScreen(const wxTopLevelWindow* window) const
    {
#ifdef __WXGTK__
        if (!Available())
            return nullptr;
        void* native = getWindow(window->GetHandle());
        constexpr unsigned withdrawn = 1; // GDK_WINDOW_STATE_WITHDRAWN
        return native && !(getState(native) & withdrawn) ? native : nullptr;
#else
        (void)window;
        return nullptr;
#endif
    }
};

// Whether this desktop tells a window where it is (Wayland does not).
bool PositionsKnown()
{
    return wxGetDisplayInfo().type != wxDisplayWayland;
}

// The last normal rectangle (screen coordinates) of each followed window.
std::map<const wxWindow*, wxRect>& NormalRects()
{
    static std::map<const wxWindow*, wxRect> rects;
    return rects;
}

// How long a restored window is waited for to be framed, sized and maximised: a busy machine
// can take a while, but not for ever (SetPlacementWait).
int placementWaitMs = 3000;

// Where a restored window was asked to go and whether it is to be maximised, until it is on
// the screen with its size.
struct PendingPlacement {
    wxRect rect;
    bool maximise = false;
    bool moved = false;
    wxLongLong onScreenSince = 0;
    // Centred over its owner instead: the place follows from the frame the window gets.
    bool centre = false;
};
std::map<const wxWindow*, PendingPlacement>& PendingPlacements()
{
    static std::map<const wxWindow*, PendingPlacement> placements;
    return placements;
}

// Restored windows asked to maximise, and when, until the window manager has done it: the
// window is in the maximised state the user left it in, though the screen does not show it yet.
std::map<const wxWindow*, wxLongLong>& MaximiseAsked()
{
    static std::map<const wxWindow*, wxLongLong> asked;
    return asked;
}

// Whether a restore is still placing the window: its rectangle and state are the restored ones,
// not what the screen shows for the moment.
bool PlacementUnderWay(const wxTopLevelWindow* window)
{
    if (PendingPlacements().count(window))
        return true;
    const auto asked = MaximiseAsked().find(window);
    if (asked == MaximiseAsked().end())
        return false;
    if (!window->IsMaximized() && wxGetLocalTimeMillis() - asked->second < placementWaitMs)
        return true;
    MaximiseAsked().erase(asked);
    return false;
}

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

std::int32_t GetInt(const std::vector<std::uint8_t>& data, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | data[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(u);
}

bool IsNormal(const wxTopLevelWindow* window)
{
    return !window->IsMaximized() && !window->IsIconized() && !window->IsFullScreen();
}

// The window's rectangle with the corner of its frame where the screen shows it, when that can
// be read; else what wx reports.
wxRect ScreenRect(const wxTopLevelWindow* window)
{
    wxRect rect = window->GetRect();
    const ToolkitWindow& toolkit = ToolkitWindow::Get();
    if (void* native = toolkit.OnScreen(window)) {
        ToolkitWindow::Rectangle frame{};
        toolkit.getFrame(native, &frame);
        rect.SetPosition(wxPoint(frame.x, frame.y));
        // wx counts no frame round the window until it has learnt the frame's size: the size
        // is then the client's with the frame the screen shows, or the window would come back
        // smaller by the frame (or, sized from that, larger by it) each time it is restored.
        if (!window->IsIconized())
            rect.SetSize(window->GetClientSize() + toolkit.Border(native, window));
    }
    return rect;
}

wxRect NormalRect(const wxTopLevelWindow* window)
{
    // Maximised or minimised, or still being placed: the last normal rectangle known.
    const auto found = NormalRects().find(window);
    if (found != NormalRects().end() && (!IsNormal(window) || PlacementUnderWay(window)))
        return found->second;
    return ScreenRect(window);
}

// Where a window of the given frame size stands centred over its owner's frame, within the
// screen; the window itself where it has no owner on the screen.
wxRect CentredRect(const wxTopLevelWindow* window, const wxSize& frameSize)
{
    wxWindow* parent = window->GetParent();
    auto* owner = parent ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent)) : nullptr;
    if (!owner || owner == window || !owner->IsShown())
        return window->GetRect();
    wxRect ownerRect = owner->GetScreenRect();
    const ToolkitWindow& toolkit = ToolkitWindow::Get();
    if (void* native = toolkit.OnScreen(owner); native && toolkit.Framed(native)) {
        ToolkitWindow::Rectangle frame{};
        toolkit.getFrame(native, &frame);
        ownerRect = wxRect(frame.x, frame.y, frame.width, frame.height);
    }
    wxRect rect = wxRect(frameSize).CentreIn(ownerRect);
    const wxRect screen = wxDisplay(owner).GetClientArea();
    rect.x = std::max(screen.x, std::min(rect.x, screen.GetRight() + 1 - rect.width));
    rect.y = std::max(screen.y, std::min(rect.y, screen.GetBottom() + 1 - rect.height));
    return rect;
}

// Once a followed window is on the screen: a window manager that placed it elsewhere than a
// restore asked (one that showed it before its position was set, say) is asked again, once,
// and the rectangle it has is followed from there. A restored window is maximised only once
// it is on the screen with its own size: maximised before, it would come back from the
// maximised state to whatever size the window manager saw first (the toolkit may ask for the
// size only after the window appeared); after a few seconds without that size it is maximised
// anyway.
void OnIdleUntilOnScreen(wxIdleEvent& event)
{
    event.Skip();
    auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
    const ToolkitWindow& toolkit = ToolkitWindow::Get();
    void* native = window ? toolkit.OnScreen(window) : nullptr;
    if (!native)
        return;
    wxRect rect = ScreenRect(window);
    const auto pending = PendingPlacements().find(window);
    if (pending != PendingPlacements().end()) {
        PendingPlacement& wanted = pending->second;
        const wxLongLong now = wxGetLocalTimeMillis();
        if (wanted.onScreenSince == 0)
            wanted.onScreenSince = now;
        // Looked at again shortly, leaving the processor to the window manager meanwhile.
        const auto again = [&event] {
            wxMilliSleep(5);
            event.RequestMore();
        };
        // Where the window manager put it, and its size, can be read once it has framed it.
        if (!toolkit.Framed(native) && now - wanted.onScreenSince < placementWaitMs) {
            again();
            return;
        }
        if (!wanted.moved && !toolkit.Sized(native) && now - wanted.onScreenSince < placementWaitMs) {
            again();
            return;
        }
        rect = ScreenRect(window);
        if (wanted.centre) {
            // Centred with the frame the window manager gave it, round the size the window has
            // now: the frame's own size may still be that of a size the toolkit asked for
            // before (a dialog shown at the size wx fitted, then given its natural one).
            ToolkitWindow::Rectangle frame{};
            toolkit.getFrame(native, &frame);
            const wxRect centred = CentredRect(window, rect.GetSize());
            if (IsNormal(window) && centred.GetPosition() != wxPoint(frame.x, frame.y)) {
                toolkit.move(native, centred.x, centred.y);
                rect.SetPosition(centred.GetPosition());
            }
            PendingPlacements().erase(pending);
            window->Unbind(wxEVT_IDLE, &OnIdleUntilOnScreen);
            if (IsNormal(window))
                NormalRects()[window] = rect;
            return;
        }
        if (!wanted.moved) {
            wanted.moved = true;
            if (IsNormal(window) && rect.GetPosition() != wanted.rect.GetPosition()) {
                toolkit.move(native, wanted.rect.x, wanted.rect.y);
                rect.SetPosition(wanted.rect.GetPosition());
            }
            // wx may size a window that it shows before it knows the frame as if the frame had
            // no border, and the toolkit may show it at a size it asked for before: the window
            // would come out larger each time it is restored. It is given its saved size once
            // more, inside its frame.
            ToolkitWindow::Rectangle frame{};
            toolkit.getFrame(native, &frame);
            if (IsNormal(window) && wxSize(frame.width, frame.height) != wanted.rect.GetSize())
                window->SetClientSize(wanted.rect.GetSize() - toolkit.Border(native, window));
        }
        if (wanted.maximise && !window->IsMaximized()) {
            ToolkitWindow::Rectangle frame{};
            toolkit.getFrame(native, &frame);
            // Both the screen and wx (which resizes the window when it learns its frame) have
            // the size.
            const bool sized = wxSize(frame.width, frame.height) == wanted.rect.GetSize() &&
                               window->GetSize() == wanted.rect.GetSize();
            if (!sized && now - wanted.onScreenSince < placementWaitMs) {
                again();
                return;
            }
            window->Maximize(true);
            MaximiseAsked()[window] = now;
        }
        PendingPlacements().erase(pending);
    }
    window->Unbind(wxEVT_IDLE, &OnIdleUntilOnScreen);
    if (IsNormal(window) && !PlacementUnderWay(window))
        NormalRects()[window] = rect;
}

// Windows that have their place: restored from a stored one, or centred once.
std::set<const wxWindow*>& PlacedWindows()
{
    static std::set<const wxWindow*> placed;
    return placed;
}

void MarkPlaced(wxTopLevelWindow* window)
{
    if (!PlacedWindows().insert(window).second)
        return;
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            PlacedWindows().erase(window);
        event.Skip();
    });
}

// Whether the dialog's least size follows its sizer's: a resizable dialog laid out by a sizer.
bool LeastSizeFollowsSizer(const wxDialog* dialog)
{
    return dialog->GetSizer() && dialog->HasFlag(wxRESIZE_BORDER);
}

// The least client size such a dialog gives the window manager: its sizer's (within the
// screen), or the larger one the dialog asked for itself before it first showed. Without it
// the window manager lets a drag go below the size the controls need.
void FollowSizerLeast(wxDialog* dialog, const wxSize& own)
{
    if (!LeastSizeFollowsSizer(dialog))
        return;
    wxSize least = dialog->GetSizer()->GetMinSize();
    least.IncTo(own);
    const wxSize given = dialog->GetMinClientSize();
    if (given == least)
        return;
    least.DecTo(wxDisplay(dialog).GetClientArea().GetSize());
    if (given != least)
        dialog->SetMinClientSize(least);
}

// A sizer's least size at the width it will be laid out at: text that wraps is told that width
// first, as the layout tells it. Asked before, the least height is the one of the last width
// the text wrapped at, and a layout at a narrower width, where it wraps into more lines, gives
// the other controls less than they need (a list at a negative height).
wxSize LeastAtWidth(wxSizer* sizer, const wxSize& client)
{
    const int width = std::max(client.x, sizer->GetMinSize().x);
    sizer->InformFirstDirection(wxHORIZONTAL, width, client.y);
    return sizer->GetMinSize();
}

// wx takes the window manager's frame from a window's client area when it learns the frame
// only after the window showed (a dialog shown just after the main window left full screen,
// whose frame wx then counts as none): a dialog fitted to its controls would lay them out
// squeezed, and the toolkit complains of buttons given less than their height. The dialog asks
// for the room its controls need again instead, once for each size, and lays them out at least
// at that size meanwhile. A resizable one keeps its least size in step with its sizer's, which
// changes as the controls are filled (when the dialog starts, when its data come) and as text
// wraps at the width the dialog has; from the moment it is on the screen with its own size
// (given before, the least size would be the size it is shown at).
void KeepRoomForControls(wxDialog* dialog)
{
    if (LeastSizeFollowsSizer(dialog)) {
        const wxSize own = dialog->GetMinClientSize();
        auto sized = std::make_shared<bool>(false);
        dialog->Bind(wxEVT_IDLE, [dialog, own, sized](wxIdleEvent& event) {
            event.Skip();
            if (!*sized) {
                const ToolkitWindow& toolkit = ToolkitWindow::Get();
                void* native = toolkit.Available() ? toolkit.OnScreen(dialog) : nullptr;
                *sized = toolkit.Available() ? native && toolkit.Framed(native) && toolkit.Sized(native)
                                             : dialog->IsShownOnScreen();
                if (!*sized)
                    return;
            }
            FollowSizerLeast(dialog, own);
        });
    }
    auto asked = std::make_shared<wxSize>();
    dialog->Bind(wxEVT_SIZE, [dialog, asked](wxSizeEvent& event) {
        wxSizer* sizer = dialog->GetSizer();
        const wxSize client = dialog->GetClientSize();
        const wxSize least = sizer ? LeastAtWidth(sizer, client) : wxSize();
        if (!sizer || (client.x >= least.x && client.y >= least.y)) {
            event.Skip();
            return;
        }
        wxSize room = client;
        room.IncTo(least);
        // Not for the pixel or two the toolkit shows a window at before its size: asked then,
        // the dialog would keep its least size instead of its own.
        const bool placeholder = client.x < PlaceholderSide || client.y < PlaceholderSide;
        if (*asked != room && !placeholder) {
            *asked = room;
            dialog->SetClientSize(room);
        }
        sizer->SetDimension(wxPoint(0, 0), room);
    });
}

// Centres each dialog over its owner before it shows for the first time, unless a restore
// placed it, and keeps room for its controls: the one hook a dialog passes before it shows is
// the adaptation of its layout to the screen, which this takes (the standard adaptation stays
// off, as it was). wx asks before every show until the adaptation is marked done: it is done
// once, so a dialog shown again binds nothing more.
class DialogCentring : public wxDialogLayoutAdapter {
public:
    bool CanDoLayoutAdaptation(wxDialog* dialog) override
    {
        return dialog && dialog->GetParent() && !dialog->GetChildren().empty();
    }
    bool DoLayoutAdaptation(wxDialog* dialog) override
    {
        if (!PlacedWindows().count(dialog)) {
            WindowPlacement::CentreOverOwner(dialog);
            MarkPlaced(dialog);
        }
        KeepRoomForControls(dialog);
        dialog->SetLayoutAdaptationDone(true);
        return true;
    }
};

} // namespace

void WindowPlacement::CentreOverOwner(wxTopLevelWindow* window)
{
    wxWindow* parent = window ? window->GetParent() : nullptr;
    auto* owner = parent ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent)) : nullptr;
    if (!owner || owner == window || !owner->IsShown())
        return;
    // The window's frame: a title bar brings the border the owner's frame has round its
    // content (the toolkit knows a new window's frame only once the window manager framed it).
    wxSize border = owner->GetSize() - owner->GetClientSize();
    const ToolkitWindow& toolkit = ToolkitWindow::Get();
    if (void* native = toolkit.OnScreen(owner); native && toolkit.Framed(native)) {
        ToolkitWindow::Rectangle frame{};
        toolkit.getFrame(native, &frame);
        border = wxSize(frame.width, frame.height) - toolkit.ClientOnScreen(native);
    }
    wxSize size = window->GetClientSize();
    if (window->HasFlag(wxCAPTION))
        size += wxSize(std::max(0, border.x), std::max(0, border.y));
    window->Move(CentredRect(window, size).GetPosition());
    // A window manager may place a window that shows before it took the place, and the frame
    // it gets may differ from the estimate: the window is centred once more when framed.
    if (PositionsKnown() && ToolkitWindow::Get().Available()) {
        TrackNormalRect(window);
        PendingPlacement centring;
        centring.centre = true;
        PendingPlacements()[window] = centring;
        window->Unbind(wxEVT_IDLE, &OnIdleUntilOnScreen);
        window->Bind(wxEVT_IDLE, &OnIdleUntilOnScreen);
    }
}

void WindowPlacement::CentreDialogsOverOwners()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // wx owns the adapter it holds and deletes it at the end.
    delete wxDialog::SetLayoutAdapter(new DialogCentring);
    wxDialog::EnableLayoutAdaptation(true);
}

std::vector<std::uint8_t> PackPlacementRect(const RECT& rect)
{
    std::vector<std::uint8_t> data;
    for (std::int32_t v : {rect.left, rect.top, rect.right, rect.bottom})
        PutInt(data, v);
    return data;
}

bool UnpackPlacementRect(const std::vector<std::uint8_t>& data, RECT& rect)
{
    if (data.size() != 16)
        return false;
    rect = RECT{GetInt(data, 0), GetInt(data, 4), GetInt(data, 8), GetInt(data, 12)};
    return true;
}

WindowPlacement::WindowPlacement(wxTopLevelWindow* window, std::string section)
    : m_window(window), m_section(std::move(section))
{
}

void WindowPlacement::TrackNormalRect(wxTopLevelWindow* window)
{
    if (!window || NormalRects().count(window))
        return;
    NormalRects()[window] = ScreenRect(window);
    auto follow = [window](wxEvent& event) {
        // A restore's maximise is done once the window manager has done it.
        if (window->IsMaximized())
            MaximiseAsked().erase(window);
        // Where the window manager shows a window before a restore has placed it is no
        // rectangle of the user's.
        if (IsNormal(window) && window->IsShown() && !PlacementUnderWay(window))
            NormalRects()[window] = ScreenRect(window);
        event.Skip();
    };
    window->Bind(wxEVT_SIZE, follow);
    window->Bind(wxEVT_MOVE, follow);
    window->Bind(wxEVT_MAXIMIZE, follow);
    window->Bind(wxEVT_IDLE, &OnIdleUntilOnScreen);
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window) {
            NormalRects().erase(window);
            PendingPlacements().erase(window);
            MaximiseAsked().erase(window);
        }
        event.Skip();
    });
}

void WindowPlacement::Restore()
{
    if (!m_window)
        return;
    TrackNormalRect(m_window);
    std::vector<std::uint8_t> data;
    RECT rect;
    if (!GetProfileBinary(m_section, "Position", data) || !UnpackPlacementRect(data, rect))
        return;
    MarkPlaced(m_window);
    wxPoint topLeft(rect.left, rect.top);
    if (wxWindow* parent = m_window->GetParent())
        topLeft = parent->ClientToScreen(topLeft);
    const bool maximised = GetProfileFlag(m_section, "Max", false);
    MaximiseAsked().erase(m_window);
    if (m_window->IsMaximized())
        m_window->Maximize(false);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (PositionsKnown()) {
        m_window->SetSize(topLeft.x, topLeft.y, width, height);
        NormalRects()[m_window] = wxRect(topLeft.x, topLeft.y, width, height);
        if (!m_window->IsShown() && ToolkitWindow::Get().Available()) {
            PendingPlacements()[m_window] = {wxRect(topLeft, wxSize(width, height)), maximised};
            // Looked at again once the window is on the screen.
            m_window->Unbind(wxEVT_IDLE, &OnIdleUntilOnScreen);
            m_window->Bind(wxEVT_IDLE, &OnIdleUntilOnScreen);
            return;
        }
    } else {
        // A window cannot place itself here: the size and the maximised state come back.
        m_window->SetSize(width, height);
        NormalRects()[m_window] = wxRect(m_window->GetPosition(), wxSize(width, height));
    }
    if (maximised) {
        m_window->Maximize(true);
        MaximiseAsked()[m_window] = wxGetLocalTimeMillis();
    }
}

void WindowPlacement::Save()
{
    if (!m_window)
        return;
    wxRect normal = NormalRect(m_window);
    if (wxWindow* parent = m_window->GetParent())
        normal.SetPosition(parent->ScreenToClient(normal.GetPosition()));
    if (!PositionsKnown()) {
        // The position is unknown: the one stored before stays.
        std::vector<std::uint8_t> data;
        RECT stored{};
        const bool known = GetProfileBinary(m_section, "Position", data) && UnpackPlacementRect(data, stored);
        normal.SetPosition(known ? wxPoint(stored.left, stored.top) : wxPoint(0, 0));
    }
    // Minimised from the maximised state counts as maximised, and so does a window that a
    // restore is still maximising (saved within a moment of a maximised start).
    const auto pending = PendingPlacements().find(m_window);
    const bool restoringMaximised =
        pending != PendingPlacements().end() ? pending->second.maximise : PlacementUnderWay(m_window);
    const bool maximised = m_window->IsMaximized() || restoringMaximised;
    const RECT rect{normal.x, normal.y, normal.x + normal.width, normal.y + normal.height};
    WriteProfileBinary(m_section, "Position", PackPlacementRect(rect));
    WriteProfileString(m_section, "Max", maximised ? "Y" : "N");
}

bool WindowPlacement::IsPlacing(const wxTopLevelWindow* window)
{
    return window && PlacementUnderWay(window);
}

int WindowPlacement::SetPlacementWait(int milliseconds)
{
    return std::exchange(placementWaitMs, milliseconds);
}

bool WindowPlacement::WaitUntilOnScreen(wxTopLevelWindow* window, int milliseconds)
{
    const ToolkitWindow& toolkit = ToolkitWindow::Get();
    if (!window || !window->IsShown() || !toolkit.Available())
        return false;
    // A restored window is there once it stands where the restore put it, which may take as
    // long as its placement waits.
    std::optional<PendingPlacement> restored;
    if (const auto pending = PendingPlacements().find(window); pending != PendingPlacements().end())
        restored = pending->second;
    const wxLongLong end = wxGetLocalTimeMillis() + (restored ? std::max(milliseconds, placementWaitMs) : milliseconds);
    // On the screen with its size, and framed by the window manager where there is one: until
    // then the window's place is not known, and what is placed over it would go to the
    // screen's corner.
    const auto there = [&] {
        void* native = toolkit.OnScreen(window);
        if (!native || !toolkit.Framed(native) || !toolkit.Sized(native))
            return false;
        if (!restored)
            return true;
        if (restored->maximise)
            return window->IsMaximized();
        ToolkitWindow::Rectangle frame{};
        toolkit.getFrame(native, &frame);
        // wx learns the place from the window system's report of the move, which may come after
        // the screen shows it; what is centred over the window asks wx.
        return !PendingPlacements().count(window) &&
               wxRect(frame.x, frame.y, frame.width, frame.height) == restored->rect &&
               window->GetPosition() == restored->rect.GetPosition();
    };
    // At start-up no event loop runs yet.
    wxEventLoopGuarantor loop;
    // Only the window system's own events: input waits until the window is there.
    while (!there() && wxGetLocalTimeMillis() < end) {
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
        // The restore's move, size and maximise, which the window's idle time does otherwise.
        if (PendingPlacements().count(window)) {
            wxIdleEvent idle;
            idle.SetEventObject(window);
            OnIdleUntilOnScreen(idle);
        }
        if (!there())
            wxMilliSleep(2);
    }
    // The window system's last word on where the window is (the move the frame caused).
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
    return toolkit.OnScreen(window) != nullptr;
}
