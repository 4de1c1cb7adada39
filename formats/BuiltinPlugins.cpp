#include "formats/BuiltinPlugins.h"

#include "core/PluginMgr.h"
#include "formats/VarnexPluginTxt.h"

#include <memory>

void RegisterBuiltinPlugins()
{
    PluginMgr::SetBuiltinPlugins({
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginTxt>()); },
    });
}
