/*
 * Plain string and boolean decisions without shared state, so a caller can join filter texts, test
 * a cached result and time the prompt in whatever order it needs.
 */
#include "app/FilterApplyRules.h"

namespace filterapply {

std::string WithLineFeed(std::string text)
{
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

std::pair<std::string, std::string> CombineChecked(const std::vector<std::pair<std::string, std::string>>& checked)
{
    std::string key;
    std::string text;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        const std::string& label = checked[i].first;
        const std::string t = WithLineFeed(checked[i].second);
        if (i == 0) {
            key = label;
            text = t;
        } else {
            key += " OR " + label;
            // Parentheses appear from the second filter on: "x" alone gives "x\n", and "x", "y",
            // "z" give "(x\n) OR(y\n) OR(z\n)" before the final line feed.
            text = i == 1 ? "(" + text + ") OR(" + t + ")" : text + " OR(" + t + ")";
        }
    }
    return {key, WithLineFeed(text)};
}

bool CanReuse(bool cachedExists, const std::string& cachedText, const std::string& text, bool variablesChanged)
{
    return cachedExists && cachedText == text && !variablesChanged;
}

bool PromptBeforeCache(int promptSetting, bool forced)
{
    return forced || promptSetting == 2;
}

bool PromptWhenComputing(int promptSetting, bool forced)
{
    // Excludes PromptBeforeCache for the same arguments, so one run never prompts twice.
    return !forced && promptSetting == 1;
}

bool IsOnlyOwnComment(const std::string& key, const std::string& text)
{
    return text.empty() || text == "//" + key + "\n";
}

std::string WithCommentLine(const std::string& label, std::string text)
{
    // Empty text fails this test too and becomes just the "// label" line.
    if (text.compare(0, 2, "//") != 0)
        text = "// " + label + "\n" + text;
    return WithLineFeed(text);
}

} // namespace filterapply
