/*
 * Calls functions of GTK, GDK and GLib that are found by name in the running process. Each
 * function checks its looked-up pointers before the first call, and without them changes nothing
 * or answers -1.
 */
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
    // The property list of g_object_set ends with a null pointer; the cast makes sure a full
    // pointer is passed through the variable arguments.
    if (void* settings = getSettings())
        setProperty(settings, "gtk-menu-bar-accel", "", static_cast<const char*>(nullptr));
}

int DigitOfHardwareKey(unsigned hardwareCode)
{
    // Must match GDK's GdkKeymapKey in field order and types, because GDK fills an array of them.
    struct KeymapKey {
        unsigned keycode;
        int group;
        int level;
    };
    using GetDisplay = void* (*)();
    using GetKeymap = void* (*)(void*);
    using GetEntries = int (*)(void*, unsigned, KeymapKey**, unsigned**, int*);
    using Free = void (*)(void*);
    auto getDisplay = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    auto getKeymap = reinterpret_cast<GetKeymap>(dlsym(RTLD_DEFAULT, "gdk_keymap_get_for_display"));
    auto getEntries = reinterpret_cast<GetEntries>(dlsym(RTLD_DEFAULT, "gdk_keymap_get_entries_for_keycode"));
    auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    if (!getDisplay || !getKeymap || !getEntries || !release)
        return -1;
    void* display = getDisplay();
    void* keymap = display ? getKeymap(display) : nullptr;
    KeymapKey* keys = nullptr;
    unsigned* keyvals = nullptr;
    int count = 0;
    if (!keymap || !getEntries(keymap, hardwareCode, &keys, &keyvals, &count))
        return -1;
    int digit = -1;
    // The two arrays run in parallel, one key value per entry. The values of the row's digits
    // equal their character codes, so '7' minus '0' gives 7. On a French layout the digit is the
    // shifted character, hence both levels.
    for (int i = 0; i < count && digit < 0; ++i) {
        // Keypad digits aside: the digit row, on the first layout, plain or shifted.
        if (keys[i].group == 0 && keys[i].level <= 1 && keyvals[i] >= '0' && keyvals[i] <= '9')
            digit = static_cast<int>(keyvals[i] - '0');
    }
    // GDK allocates both arrays and leaves them to the caller, to be freed with g_free.
    release(keys);
    release(keyvals);
    return digit;
}
