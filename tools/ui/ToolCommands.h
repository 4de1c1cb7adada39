#pragma once
// The Tools menu's Profiler, Unmatched Pairs and Open Scopes commands over the log view, and
// the facts of their enabling rules.

#include "tools/ToolRules.h"

class ViewLogFile;

// The view's facts for the enabling rules.
ToolFacts GetToolFacts(ViewLogFile& view);

void OnToolsProfiler(ViewLogFile& view);
void OnToolsUnmatchedPairs(ViewLogFile& view);
void OnToolsOpenScopes(ViewLogFile& view);
