#pragma once
// The one place that lists the plug-ins built into the program, in the order the registry
// appends them after the plug-in libraries. The program calls it once at start-up, before the
// registry is first used.

void RegisterBuiltinPlugins();
