/*
 * Assembles the ordered list of plug-in factories and hands it to PluginMgr. The hooks are shared
 * state that SetBuiltinPluginHooks replaces as a whole. RegisterBuiltinPlugins reads them once, so
 * a text-log hook set after that call does not reach the list already handed over.
 */
#include "formats/BuiltinPlugins.h"

#include "core/PluginMgr.h"
#include "formats/EventLogPlugins.h"
#include "formats/VarnexPluginTxt.h"

#include <memory>

namespace {

BuiltinPluginHooks& Hooks()
{
    // Built on first use, so the hooks can be set even while other static objects are being
    // initialised.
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
    // The text-log plug-in follows the text plug-in, before the event log and binary ones.
    if (Hooks().textLogPlugin)
        factories.push_back(Hooks().textLogPlugin);
    // These three always close the list, which holds four factories without the text-log hook and
    // five with it.
    factories.push_back([] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginWEL>()); });
    factories.push_back([] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginEvtLog>()); });
    factories.push_back([] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginBinary>()); });
    PluginMgr::SetBuiltinPlugins(std::move(factories));
}
