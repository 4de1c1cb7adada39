#pragma once
// The regular-expression syntax menu behind the menu buttons of the tools' input dialogs: its
// items in menu order and the text each one inserts.

#include <string>
#include <vector>

struct RegexMenuItem {
    enum Kind { Command, Separator, SubmenuBegin, SubmenuEnd };
    Kind kind = Command;
    int command = 0;
    const char* label = "";
    const char* token = "";
};

const std::vector<RegexMenuItem>& RegexMenuItems();
// The text a chosen command inserts; empty for none (the popup closed without a choice).
std::string GetRegexMenuToken(int command);
