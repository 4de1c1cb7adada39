// The two exports of the plug-in library Ferrowick.vxp. Nothing else of the library is
// visible to the program (see Ferrowick.map), so its own copies of the core and platform code
// never stand in for the program's.

#include "core/VarnexPlugin.h"
#include "vendorplugin/QORVContextField.h"
#include "vendorplugin/VarnexPluginFwk.h"

#include <new>

VARNEX_PLUGIN_EXPORT VarnexPlugin* CreateVarnexPlugin()
{
    try {
        return new (std::nothrow) VarnexPluginFwk();
    } catch (...) {
        return nullptr;
    }
}

VARNEX_PLUGIN_EXPORT void DestroyVarnexPlugin(VarnexPlugin* plugin)
{
    try {
        delete plugin;
    } catch (...) {
    }
}

// The pooled memory of the string caches would stay behind, unreachable, when the library is
// unloaded; by then the program has destroyed every source, so no cache is left.
__attribute__((destructor)) static void ReleasePools()
{
    ReleaseStringCacheMemory();
}
