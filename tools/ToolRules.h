#pragma once
// When the Tools menu's commands are enabled.

struct ToolFacts {
    unsigned entryCount = 0;
    // The view's index thread has both its id and its handle.
    bool indexRunning = false;
    bool filterActive = false;
    int contextColumn = -1;
};

// Subtotals and Statistics: entries, and no indexing.
bool ToolRuleA(const ToolFacts& facts);
// Profiler and Unmatched Pairs: rule A and no active filter result set.
bool ToolRuleB(const ToolFacts& facts);
// Open Scopes: rule B and a context column.
bool ToolRuleC(const ToolFacts& facts);
