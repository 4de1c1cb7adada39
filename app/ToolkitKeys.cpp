#include "app/ToolkitKeys.h"

#include <dlfcn.h>

void ClearToolkitMenuKeys()
{
    // Looked up at run time: the wx headers do not bring the toolkit's own.
    using GetSettings = void* (*)();
    using SetProperty = void (*)(void*, const char*, ...);
    auto getSettings = reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto setProperty = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!getSettings || !setProperty)
        return;
    if (void* settings = getSettings())
        setProperty(settings, "gtk-menu-bar-accel", "", static_cast<const char*>(nullptr));
}
