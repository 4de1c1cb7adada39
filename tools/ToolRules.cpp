#include "tools/ToolRules.h"

bool ToolRuleA(const ToolFacts& f)
{
    return f.entryCount != 0 && !f.indexRunning;
}

bool ToolRuleB(const ToolFacts& f)
{
    return ToolRuleA(f) && !f.filterActive;
}

bool ToolRuleC(const ToolFacts& f)
{
    return ToolRuleB(f) && f.contextColumn >= 0;
}
