/*
 * Handles waiting events while an operation occupies the UI thread, and disables an owner window
 * together with its keyboard focus for that time. The first registered dialog installs one shared
 * event filter and the last to leave takes it out; the filter drops input only while Pump holds
 * g_pumpDepth above zero. OwnerDisabler works apart from this: Disable stores the focus widget
 * with a reference, and Restore enables the owner before it hands the focus back.
 */
#include "controls/ProgressPump.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/evtloop.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace {

// The toolkit's focus calls, looked up at run time: the wx headers do not bring GTK's own.
struct ToolkitFocus {
    using GetFocus = void* (*)(void*);
    using Widget = void (*)(void*);
    using WidgetTest = int (*)(void*);
    using GetToplevel = void* (*)(void*);
    using Ref = void* (*)(void*);
    GetFocus getFocus = nullptr;
    Widget grabFocus = nullptr;
    WidgetTest isSensitive = nullptr;
    WidgetTest isVisible = nullptr;
    GetToplevel getToplevel = nullptr;
    Ref ref = nullptr;
    Widget unref = nullptr;

    // The lookup runs once, on first use. Outside GTK the pointers all stay null, so Available()
    // is false and no focus is saved.
    static const ToolkitFocus& Get()
    {
        static const ToolkitFocus functions = [] {
            ToolkitFocus f;
#ifdef __WXGTK__
            f.getFocus = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
            f.grabFocus = reinterpret_cast<Widget>(dlsym(RTLD_DEFAULT, "gtk_widget_grab_focus"));
            f.isSensitive = reinterpret_cast<WidgetTest>(dlsym(RTLD_DEFAULT, "gtk_widget_is_sensitive"));
            f.isVisible = reinterpret_cast<WidgetTest>(dlsym(RTLD_DEFAULT, "gtk_widget_is_visible"));
            f.getToplevel = reinterpret_cast<GetToplevel>(dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
            f.ref = reinterpret_cast<Ref>(dlsym(RTLD_DEFAULT, "g_object_ref"));
            f.unref = reinterpret_cast<Widget>(dlsym(RTLD_DEFAULT, "g_object_unref"));
#endif
            return f;
        }();
        return functions;
    }

    bool Available() const
    {
        return getFocus && grabFocus && isSensitive && isVisible && getToplevel && ref && unref;
    }
};

// A static inside a function is built on first use, so it does not depend on the order in which
// globals are constructed.
std::vector<wxTopLevelWindow*>& Dialogs()
{
    static std::vector<wxTopLevelWindow*> dialogs;
    return dialogs;
}

// At most 1, since Pump returns at once when it is already raised.
int g_pumpDepth = 0;

// Paint, timer, size and mouse motion events are not listed, so windows go on redrawing during a
// pump.
bool IsInput(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    return type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK ||
           type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DOWN ||
           type == wxEVT_RIGHT_UP || type == wxEVT_RIGHT_DCLICK || type == wxEVT_MIDDLE_DOWN ||
           type == wxEVT_MIDDLE_UP || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_AUX1_DOWN ||
           type == wxEVT_AUX2_DOWN || type == wxEVT_MOUSEWHEEL || type == wxEVT_MENU || type == wxEVT_CONTEXT_MENU;
}

// Drops input meant for windows other than the progress dialogs while one of them pumps.
class InputGuard : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        // Event_Skip lets normal handling go on; Event_Ignore ends the event unhandled.
        if (g_pumpDepth == 0 || !IsInput(event))
            return Event_Skip;
        // A control inside a dialog counts through its top-level parent. Input whose source is not
        // a window, such as a menu, gives null here and is dropped.
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
        const auto& dialogs = Dialogs();
        if (top && std::find(dialogs.begin(), dialogs.end(), top) != dialogs.end())
            return Event_Skip;
        return Event_Ignore;
    }
};

InputGuard g_guard;

} // namespace

// Falls back to the application's top window, and may still answer null when there is none.
wxWindow* ProgressPump::OwnerOf(wxWindow* window)
{
    wxWindow* owner = window ? wxGetTopLevelParent(window) : nullptr;
    if (!owner && wxTheApp)
        owner = wxTheApp->GetTopWindow();
    return owner;
}

void ProgressPump::CentreOnOwner(wxTopLevelWindow* dialog)
{
    wxWindow* owner = OwnerOf(dialog->GetParent());
    // For a dialog without a parent the top window may be the dialog itself, and centring it on
    // itself would not move it.
    if (!owner || owner == dialog) {
        dialog->CentreOnScreen();
        return;
    }
    const wxRect screen = wxDisplay(owner).GetClientArea();
    wxRect rect = dialog->GetRect().CentreIn(owner->GetScreenRect());
    // GetRight() is the last pixel inside, hence the + 1: on a screen 0 to 1919 a dialog 400 wide
    // starts at 1520 at most. The max comes last, so a dialog wider than the screen keeps its left
    // edge in view.
    rect.x = std::max(screen.x, std::min(rect.x, screen.GetRight() + 1 - rect.width));
    rect.y = std::max(screen.y, std::min(rect.y, screen.GetBottom() + 1 - rect.height));
    dialog->Move(rect.GetPosition());
}

void ProgressPump::Register(wxTopLevelWindow* dialog)
{
    auto& dialogs = Dialogs();
    if (dialogs.empty())
        wxEvtHandler::AddFilter(&g_guard);
    dialogs.push_back(dialog);
}

void ProgressPump::Unregister(wxTopLevelWindow* dialog)
{
    auto& dialogs = Dialogs();
    const auto found = std::find(dialogs.begin(), dialogs.end(), dialog);
    // Returning here keeps a repeated call from removing the filter a second time.
    if (found == dialogs.end())
        return;
    dialogs.erase(found);
    if (dialogs.empty())
        wxEvtHandler::RemoveFilter(&g_guard);
}

bool ProgressPump::IsPumping()
{
    return g_pumpDepth > 0;
}

void ProgressPump::Pump(wxTopLevelWindow*)
{
    if (g_pumpDepth > 0 || !wxTheApp)
        return;
    // The raised depth switches on both the input filter and IsPumping() for the length of the
    // yield.
    ++g_pumpDepth;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    else
        wxTheApp->Yield(true);
    --g_pumpDepth;
}

OwnerDisabler::~OwnerDisabler()
{
    // Releases only the widget reference; enabling the owner again takes a call to Restore().
    ForgetFocus();
}

void OwnerDisabler::Disable(wxWindow* owner)
{
    ForgetFocus();
    m_owner = owner;
    m_disabled = false;
    if (owner && owner->IsEnabled()) {
        const ToolkitFocus& toolkit = ToolkitFocus::Get();
        if (toolkit.Available() && owner->IsTopLevel() && owner->GetHandle()) {
            // Must be read before the owner is disabled, as the toolkit drops the focus then. The
            // reference keeps the widget object valid until Restore, even if it is destroyed
            // meanwhile.
            m_focus = toolkit.getFocus(owner->GetHandle());
            if (m_focus)
                toolkit.ref(m_focus);
        }
        owner->Disable();
        m_disabled = true;
    }
}

void OwnerDisabler::Restore()
{
    if (m_owner && m_disabled) {
        // Comes before the focus test, since a widget inside a disabled window does not count as
        // sensitive.
        m_owner->Enable();
        // Only a focus the toolkit dropped is given back: one the user moved meanwhile stays.
        const ToolkitFocus& toolkit = ToolkitFocus::Get();
        void* window = m_owner->GetHandle();
        // m_focus is set only when Available() was true, so testing it first covers the toolkit
        // calls after it. A widget that has left this window fails the top-level comparison.
        if (m_focus && window && !toolkit.getFocus(window) && toolkit.getToplevel(m_focus) == window &&
            toolkit.isSensitive(m_focus) && toolkit.isVisible(m_focus))
            toolkit.grabFocus(m_focus);
    }
    ForgetFocus();
    m_disabled = false;
    m_owner = nullptr;
}

void OwnerDisabler::ForgetFocus()
{
    if (m_focus)
        ToolkitFocus::Get().unref(m_focus);
    m_focus = nullptr;
}
