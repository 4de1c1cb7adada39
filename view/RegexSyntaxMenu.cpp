/*
 * Holds one table of regular-expression tokens and serves it in two ways. MakeRegexSyntaxMenu
 * turns the table into a menu, and RegexSyntaxToken later translates the id of a chosen item back
 * into the text to insert. Both read the same table, so an item added there appears in the menu
 * and is found by its id without further changes.
 */
#include "view/RegexSyntaxMenu.h"

#include "controls/CommandId.h"

#include <wx/menu.h>

const std::vector<RegexSyntaxItem>& RegexSyntaxItems()
{
    // Table order is menu order. Ids must be unique, as the lookup stops at the first match. The
    // table is built on the first call and lives until the program ends, so references and token
    // pointers taken from it stay valid.
    static const std::vector<RegexSyntaxItem> items = {
        {164, ". Any single character", ".", false},
        {172, "[] Any one character in set", "[]", false},
        {173, "[^] Any one character not in set", "[^]", false},
        {174, "| Or", "|", false},
        {CommandId(33005), "\\d digit", "\\d", true},
        {CommandId(33007), "\\s whitespace", "\\s", true},
        {CommandId(33009), "\\w word", "\\w", true},
        {CommandId(33019), "\\b word boundary", "\\b", true},
        {CommandId(33014), "\\D Non-digit", "\\D", true},
        {CommandId(33012), "\\S Non-whitespace", "\\S", true},
        {CommandId(33016), "\\W Non-word", "\\W", true},
        {CommandId(33020), "\\B Non-word boundary, start or end", "\\B", true},
        {CommandId(32990), "? Zero or one", "?", false},
        {165, "* Zero or more", "*", false},
        {166, "+ One or more", "+", false},
        {CommandId(32998), "{n} Exactly n", "{n}", false},
        {CommandId(32999), "{n,} At least n", "{n,}", false},
        {CommandId(33001), "{n,m} At least n but not more than m", "{n,m}", false},
        {CommandId(32991), "?? Zero or one, non-greedy", "??", false},
        {CommandId(32987), "*? Zero or more, non-greedy", "*?", false},
        {CommandId(32989), "+? One or more, non-greedy", "+?", false},
        {CommandId(33002), "{n,}? At least n, non-greedy", "{n,}?", false},
        {CommandId(33004), "{n,m}? At least n but not more than m, non-greedy", "{n,m}?", false},
        {176, "() Group expression", "()", false},
        {CommandId(32994), "(?:) Group expression, non-marking", "(?:)", false},
        {CommandId(32997), "(?#) Group comment, contents ignored", "(?#)", false},
        {167, "^ Beginning of entry", "^", false},
        {168, "$ End of entry", "$", false},
    };
    return items;
}

const char* RegexSyntaxToken(int id)
{
    for (const RegexSyntaxItem& item : RegexSyntaxItems())
        if (item.id == id)
            return item.token;
    return nullptr;
}

wxMenu* MakeRegexSyntaxMenu()
{
    auto* menu = new wxMenu;
    wxMenu* escapes = nullptr;
    for (const RegexSyntaxItem& item : RegexSyntaxItems()) {
        // Labels hold no mnemonics: "&" is not among them, so they show as written.
        if (!item.escaped) {
            menu->Append(item.id, wxString::FromUTF8(item.label));
            continue;
        }
        // The submenu is made at the first escaped item and takes its place there: after the four
        // entries from "." to "|" and before "?". Later escaped items join it wherever they stand
        // in the table. The parent menu owns it once appended.
        if (!escapes) {
            escapes = new wxMenu;
            menu->AppendSubMenu(escapes, "\\ Escape Special Character");
        }
        escapes->Append(item.id, wxString::FromUTF8(item.label));
    }
    return menu;
}
