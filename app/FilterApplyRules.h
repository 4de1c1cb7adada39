#pragma once
// The decisions of applying filters from the Filter Settings pane, without windows: the key
// and text of ticked filters, the reuse of a cached result, and when the user variables
// dialog is shown.

#include <string>
#include <utility>
#include <vector>

namespace filterapply {

constexpr const char* QuickFilterKey = "Quick(ad hoc) filter";

// A text with a line feed at its end (an empty text stays empty).
std::string WithLineFeed(std::string text);

// The ticked filters, in list order, as (label, text): the key "A OR B" and the text
// "(T1) OR(T2)" followed by further " OR(Tn)".
std::pair<std::string, std::string> CombineChecked(const std::vector<std::pair<std::string, std::string>>& checked);

// A cached result is reused when it exists, was made from the same text and no user variable
// value changed since.
bool CanReuse(bool cachedExists, const std::string& cachedText, const std::string& text, bool variablesChanged);

// Whether the prompt comes before the cache is consulted (setting 2, or forced), and whether
// it comes only when the result must be computed (setting 1, not forced).
bool PromptBeforeCache(int promptSetting, bool forced);
bool PromptWhenComputing(int promptSetting, bool forced);

// Toggle Filter with nothing ticked: a selected text that is empty or only its own comment
// line ("//" + key + line feed) opens the editor instead of applying anything.
bool IsOnlyOwnComment(const std::string& key, const std::string& text);

// The first line a filter's text shows in the editor: "// label" in front when it does not
// begin with "//", and a line feed at its end.
std::string WithCommentLine(const std::string& label, std::string text);

} // namespace filterapply
