/*
 * Holds the regular-expression menu as one flat table and finds the text of a chosen command by
 * searching that same table, so labels and inserted texts cannot drift apart. Submenus are not
 * nested data: the rows between a SubmenuBegin and its SubmenuEnd belong to the submenu, which
 * makes row order part of the meaning.
 */
#include "tools/RegexMenu.h"

const std::vector<RegexMenuItem>& RegexMenuItems()
{
    using K = RegexMenuItem;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Command numbers must stay unique, because the look-up returns the first match.
    static const std::vector<RegexMenuItem> items = {
        {K::Command, 164, ". Any single character", "."},
        {K::Command, 172, "[] Any one character in set", "[]"},
        {K::Command, 173, "[^] Any one character not in set", "[^]"},
        {K::Command, 174, "| Or", "|"},
        {K::SubmenuBegin, 0, "\\ Escape Special Character", ""},
        {K::Command, 33005, "\\d digit", "\\d"},
        {K::Command, 33007, "\\s whitespace", "\\s"},
        {K::Command, 33009, "\\w word", "\\w"},
        {K::Command, 33019, "\\b word boundary", "\\b"},
        {K::Separator},
        {K::Command, 33014, "\\D Non-digit", "\\D"},
        {K::Command, 33012, "\\S Non-whitespace", "\\S"},
        {K::Command, 33016, "\\W Non-word", "\\W"},
        {K::Command, 33020, "\\B Non-word boundary, start or end", "\\B"},
        {K::SubmenuEnd},
        {K::Separator},
        {K::Command, 32990, "? Zero or one", "?"},
        {K::Command, 165, "* Zero or more", "*"},
        {K::Command, 166, "+ One or more", "+"},
        {K::Command, 32998, "{n} Exactly n", "{n}"},
        {K::Command, 32999, "{n,} At least n", "{n,}"},
        {K::Command, 33001, "{n,m} At least n but not more than m", "{n,m}"},
        {K::Separator},
        {K::Command, 32991, "?? Zero or one, non-greedy", "??"},
        {K::Command, 32987, "*? Zero or more, non-greedy", "*?"},
        {K::Command, 32989, "+? One or more, non-greedy", "+?"},
        {K::Command, 33002, "{n,}? At least n, non-greedy", "{n,}?"},
        {K::Command, 33004, "{n,m}? At least n but not more than m, non-greedy", "{n,m}?"},
        {K::Separator},
        {K::Command, 176, "() Group expression", "()"},
        {K::Command, 32994, "(?:) Group expression, non-marking", "(?:)"},
        {K::Command, 32997, "(?#) Group comment, contents ignored", "(?#)"},
        {K::Separator},
        {K::Command, 167, "^ Beginning of entry", "^"},
        {K::Command, 168, "$ End of entry", "$"},
    };
    return items;
}

std::string GetRegexMenuToken(int command)
{
    // Only Command rows are compared, since separators and submenu rows carry command 0. For
    // example, 33005 gives the two characters \d, while 0 matches no row and ends in the empty
    // string below.
    for (const RegexMenuItem& item : RegexMenuItems())
        if (item.kind == RegexMenuItem::Command && item.command == command)
            return item.token;
    return std::string();
}
