#include "formats/BuiltinPlugins.h"

#include "core/PluginMgr.h"
#include "formats/EventLogPlugins.h"
#include "formats/VarnexPluginTxt.h"

#include <memory>

void RegisterBuiltinPlugins()
{
    PluginMgr::SetBuiltinPlugins({
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginTxt>()); },
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginWEL>()); },
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginEvtLog>()); },
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginBinary>()); },
    });
}
