#pragma once
// The view's search options. The flags and the column are kept per source type in the section
// "Sources\<type>\Find Settings"; the text, the entry type and the indent limit are not stored.

#include <string>

struct FindSettings {
    std::string text;
    bool matchCase = false;
    bool wholeWord = false;
    bool searchUp = false;
    // -1: search by entry type.
    int column = 0;
    int entryType = -1;
    // When not -1, only entries indented at most this far match.
    int maximumIndent = -1;
    bool wrapSearch = true;
    bool regularExpression = false;
    bool booleanExpression = false;

    // Both do nothing with an empty type name.
    void Load(const std::string& typeName);
    void Save(const std::string& typeName) const;
};
