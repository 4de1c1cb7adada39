#pragma once
// The one place that lists the plug-ins built into the program, in the order the registry
// appends them after the plug-in libraries. The program calls it once at start-up, before the
// registry is first used.

#include "core/PluginMgr.h"

#include <functional>

// What the folders built on this one add to the built-in list: the text-log plug-in (second,
// after the text plug-in) and the source of the text plug-in's regular-expression parsed log
// (type 5). Installed at start-up, before RegisterBuiltinPlugins; either may be empty.
struct BuiltinPluginHooks {
    PluginMgr::BuiltinPluginFactory textLogPlugin;
    std::function<LogSource*()> makeRegExLog;
};

void SetBuiltinPluginHooks(BuiltinPluginHooks hooks);
const BuiltinPluginHooks& GetBuiltinPluginHooks();

void RegisterBuiltinPlugins();
