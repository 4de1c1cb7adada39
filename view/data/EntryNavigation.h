#pragma once
// The search settings of the navigation commands: by entry type (first, previous, next, last
// entry of the navigation type) and along one context (the next or previous sibling, sibling
// or child, or parent: the context column's text as a case-sensitive whole word, limited by
// the indent level). The fields a command does not name keep the view's values.

#include "view/data/FindSettings.h"

#include <string>

enum class TypeStep { First, Previous, Next, Last };
enum class ContextStep { Sibling, SiblingOrChild, Parent };

FindSettings TypeNavigationSettings(const FindSettings& view, int navigationType, TypeStep step);
FindSettings ContextNavigationSettings(const FindSettings& view, ContextStep step, int contextColumn,
                                       const std::string& contextText, int indent, bool up);
