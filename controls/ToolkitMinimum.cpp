#include "controls/ToolkitMinimum.h"

#include <wx/window.h>

#include <dlfcn.h>

namespace {

// The toolkit's functions, looked up at run time: the wx headers do not bring GTK's own.
struct SizeFunctions {
    using GetRequest = void (*)(void*, int*, int*);
    using SetRequest = void (*)(void*, int, int);
    using Preferred = void (*)(void*, int*, int*);
    GetRequest getRequest = nullptr;
    SetRequest setRequest = nullptr;
    Preferred preferredWidth = nullptr;
    Preferred preferredHeight = nullptr;

    static const SizeFunctions& Get()
    {
        static const SizeFunctions functions = [] {
            SizeFunctions f;
            f.getRequest = reinterpret_cast<GetRequest>(dlsym(RTLD_DEFAULT, "gtk_widget_get_size_request"));
            f.setRequest = reinterpret_cast<SetRequest>(dlsym(RTLD_DEFAULT, "gtk_widget_set_size_request"));
            f.preferredWidth = reinterpret_cast<Preferred>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
            f.preferredHeight = reinterpret_cast<Preferred>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_height"));
            return f;
        }();
        return functions;
    }
    bool Complete() const { return getRequest && setRequest && preferredWidth && preferredHeight; }
};

} // namespace

wxSize ToolkitMinimumSize(wxWindow* window)
{
#ifdef __WXGTK__
    const SizeFunctions& gtk = SizeFunctions::Get();
    void* widget = window ? static_cast<void*>(window->GetHandle()) : nullptr;
    if (!widget || !gtk.Complete())
        return wxSize();
    // wx asks the widget for the size it gave it; the widget's own minimum is what it answers
    // without that request.
    int requestedWidth = -1;
    int requestedHeight = -1;
    gtk.getRequest(widget, &requestedWidth, &requestedHeight);
    gtk.setRequest(widget, -1, -1);
    int width = 0;
    int height = 0;
    int natural = 0;
    gtk.preferredWidth(widget, &width, &natural);
    gtk.preferredHeight(widget, &height, &natural);
    gtk.setRequest(widget, requestedWidth, requestedHeight);
    return wxSize(width, height);
#else
    (void)window;
    return wxSize();
#endif
}
