#include "formats/BuiltinPlugins.h"

#include "formats/VarnexPluginTxt.h"

#include <memory>

namespace {

BuiltinPluginHooks& Hooks()
{
    static BuiltinPluginHooks hooks;
    return hooks;
}

} // namespace

void SetBuiltinPluginHooks(BuiltinPluginHooks hooks)
{
    Hooks() = std::move(hooks);
}

const BuiltinPluginHooks& GetBuiltinPluginHooks()
{
    return Hooks();
}

void RegisterBuiltinPlugins()
{
    std::vector<PluginMgr::BuiltinPluginFactory> factories{
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginTxt>()); },
    };
    if (Hooks().textLogPlugin)
        factories.push_back(Hooks().textLogPlugin);
    PluginMgr::SetBuiltinPlugins(std::move(factories));
}
