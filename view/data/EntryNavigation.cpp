#include "view/data/EntryNavigation.h"

FindSettings TypeNavigationSettings(const FindSettings& view, int navigationType, TypeStep step)
{
    FindSettings s = view;
    s.text.clear();
    s.column = -1;
    s.matchCase = false;
    s.wholeWord = false;
    s.maximumIndent = -1;
    // Last Type walks up from no selection: wrapping makes it start at the bottom row.
    s.wrapSearch = step == TypeStep::Last;
    s.regularExpression = false;
    s.booleanExpression = false;
    s.entryType = navigationType;
    s.searchUp = step == TypeStep::Previous || step == TypeStep::Last;
    return s;
}

FindSettings ContextNavigationSettings(const FindSettings& view, ContextStep step, int contextColumn,
                                       const std::string& contextText, int indent, bool up)
{
    FindSettings s = view;
    s.text = contextText;
    s.column = contextColumn;
    s.matchCase = true;
    s.wholeWord = true;
    s.maximumIndent = step == ContextStep::Sibling ? indent : step == ContextStep::Parent ? indent - 1 : -1;
    s.wrapSearch = false;
    s.regularExpression = false;
    s.booleanExpression = false;
    s.searchUp = up;
    return s;
}
