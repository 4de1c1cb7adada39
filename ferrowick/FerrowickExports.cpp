// The two exports of the plug-in library Ferrowick.vxp. Nothing else of the library is
// visible to the program (see Ferrowick.map), so its own copies of the core and platform code
// never stand in for the program's.

#include "core/VarnexPlugin.h"
#include "formats/EntryPageHook.h"
#include "vendorplugin/SourceToHtml.h"
#include "vendorplugin/VarnexPluginFwk.h"
#include "view/html/MsgHtmlFormatter.h"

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

namespace {

void FormatPage(const std::string& text, std::ostream& out)
{
    MsgHtmlFormatter::Instance().Format(text, out);
}

} // namespace

// The entries' pages go through the library's own copy of the page hook: it gets the library's
// own formatter. Both page makers are built here, once, and only read afterwards.
__attribute__((constructor)) static void MakePageMakers()
{
    try {
        MsgHtmlFormatter::Instance();
        SourceToHtml::Shared();
        SetHtmlPageFormatter(&FormatPage);
    } catch (...) {
        // Without the formatter the pages stay plain.
    }
}
