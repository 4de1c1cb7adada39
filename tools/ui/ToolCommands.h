#pragma once
// The Tools menu's Profiler, Unmatched Pairs, Open Scopes, Statistics, Subtotals and Histogram
// commands over the log view (the frame enables the first five by the rules of
// tools/ToolRules.h, the histogram when the source has entries and a time column).

class ViewLogFile;

void OnToolsProfiler(ViewLogFile& view);
void OnToolsUnmatchedPairs(ViewLogFile& view);
void OnToolsOpenScopes(ViewLogFile& view);
void OnToolsStatistics(ViewLogFile& view);
void OnToolsSubtotals(ViewLogFile& view);
void OnToolsHistogram(ViewLogFile& view);
