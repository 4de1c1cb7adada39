/*
 * Calls the rules behind applying a filter with literal values, so no window or log source is
 * needed. One group of rules joins ticked filters and tidies editor text, another decides whether
 * a cached result will do and when to ask the user. The last test splits a pane's height through a
 * static function. The tests share no state and can run in any order.
 */
#include "app/FilterApplyRules.h"
#include "app/PaneFilters.h"

#include <gtest/gtest.h>

using namespace filterapply;

TEST(FilterApplyRules, TickedFiltersJoinWithOr)
{
    EXPECT_EQ(CombineChecked({}), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(CombineChecked({{"A", "T1"}}), std::make_pair(std::string("A"), std::string("T1\n")));
    EXPECT_EQ(CombineChecked({{"A", "T1\n"}, {"B", "T2\n"}}),
              std::make_pair(std::string("A OR B"), std::string("(T1\n) OR(T2\n)\n")));
    // A single filter keeps its text bare, while two or more are each put in parentheses. A line
    // feed is added where the text lacks one, not doubled, so "T1" and "T1\n" join alike.
    EXPECT_EQ(CombineChecked({{"A", "T1"}, {"B", "T2"}, {"C", "T3"}}),
              std::make_pair(std::string("A OR B OR C"), std::string("(T1\n) OR(T2\n) OR(T3\n)\n")));
}

TEST(FilterApplyRules, ReuseAndPromptDecisions)
{
    struct Reuse {
        bool exists;
        std::string cached;
        std::string text;
        bool changed;
        bool reuse;
    };
    // Reuse needs an existing result, equal text and no change since. Rows two to four each break
    // one of these.
    for (const Reuse& c : std::vector<Reuse>{{true, "a\n", "a\n", false, true},
                                             {true, "a\n", "b\n", false, false},
                                             {true, "a\n", "a\n", true, false},
                                             {false, "", "", false, false}})
        EXPECT_EQ(CanReuse(c.exists, c.cached, c.text, c.changed), c.reuse) << c.text << c.changed;

    // Setting 1 "First Use", 2 "Always", 3 "Never", 0 anything else; forced is Shift+F4.
    struct Prompt {
        int setting;
        bool forced;
        bool before;
        bool computing;
    };
    // Unforced, 1 asks when computing and 2 before the cache. Forcing asks before the cache alone,
    // even for 3.
    for (const Prompt& c : std::vector<Prompt>{{1, false, false, true},
                                               {2, false, true, false},
                                               {3, false, false, false},
                                               {0, false, false, false},
                                               {1, true, true, false},
                                               {3, true, true, false}}) {
        EXPECT_EQ(PromptBeforeCache(c.setting, c.forced), c.before) << c.setting << c.forced;
        EXPECT_EQ(PromptWhenComputing(c.setting, c.forced), c.computing) << c.setting << c.forced;
    }
}

TEST(FilterApplyRules, EditorTextRules)
{
    EXPECT_TRUE(IsOnlyOwnComment("Quick(ad hoc) filter", "//Quick(ad hoc) filter\n"));
    EXPECT_TRUE(IsOnlyOwnComment("x", ""));
    EXPECT_FALSE(IsOnlyOwnComment("Quick(ad hoc) filter", "// Quick(ad hoc) filter\n$a eq 1\n"));
    EXPECT_EQ(WithCommentLine("Errors", "$Level eq 2"), "// Errors\n$Level eq 2\n");
    EXPECT_EQ(WithCommentLine("Errors", "//mine\n$Level eq 2\n"), "//mine\n$Level eq 2\n");
    EXPECT_EQ(WithCommentLine("New", ""), "// New\n");
    EXPECT_EQ(WithLineFeed(""), "");
}

TEST(FilterApplyRules, PaneLayoutGivesTheEditorAThirdBelowTheToolbar)
{
    int editor = 0;
    int tabs = 0;
    // The toolbar leaves 300 - 26 = 274. A third, rounded down, is 91 for the editor, and the tabs
    // get the remaining 183.
    PaneFilters::SplitHeights(300, 26, editor, tabs);
    EXPECT_EQ(editor, 91);
    EXPECT_EQ(tabs, 183);
}
