#pragma once
// The Tools menu's Profiler, Unmatched Pairs, Open Scopes, Statistics and Subtotals commands over the log view (the
// frame enables them by the rules of tools/ToolRules.h).

class ViewLogFile;

void OnToolsProfiler(ViewLogFile& view);
void OnToolsUnmatchedPairs(ViewLogFile& view);
void OnToolsOpenScopes(ViewLogFile& view);
void OnToolsStatistics(ViewLogFile& view);
void OnToolsSubtotals(ViewLogFile& view);
