#pragma once
// The view's search options. For now they are neither read nor written; the find dialog
// brings their storage per source type.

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

    void Load(const std::string& typeName) { (void)typeName; }
    void Save(const std::string& typeName) const { (void)typeName; }
};
