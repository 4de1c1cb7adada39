#pragma once
// The regular-expression syntax menu that dialogs with an expression field drop down from a
// button next to the field: each item inserts its token at the field's caret.

#include <string>
#include <vector>

class wxMenu;

struct RegexSyntaxItem {
    int id;
    const char* label;
    const char* token;
    bool escaped; // in the "\ Escape Special Character" submenu
};

const std::vector<RegexSyntaxItem>& RegexSyntaxItems();
// The token of a menu item, or null.
const char* RegexSyntaxToken(int id);
// A new menu of the items, the escapes in their submenu.
wxMenu* MakeRegexSyntaxMenu();
