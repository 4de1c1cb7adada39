#pragma once
// The import of the first version's filter sets ("*.Flt.xml"): every set becomes one filter of
// the filter language in a new group named after its file. The pane runs the import each time
// it loads the groups; the first version's last file, named in its registry key, is offered
// once per user.
//
// The first-version model (FilterExpression, FilterSet, XmlFilterDoc) lives only for this
// import. UI thread only (it shows message boxes and adds groups to FilterMgr).

#include "core/XmlElement.h"

#include <memory>
#include <string>
#include <vector>

class FilterMgr;
class LogSource;

// One condition of a set. The followers of a chain are all required (AND).
class FilterExpression final : public XmlElement {
public:
    FilterExpression() = default;
    FilterExpression(const FilterExpression& other);
    ~FilterExpression();
    FilterExpression& operator=(const FilterExpression&) = delete;

    // "text", "column", "columnName" and the Boolean flags; others are ignored.
    bool OnAttribute(const char* name, const char* value) override;
    // "FilterExp" or "FilterExp2": a further expression at the end of this chain.
    XmlElement* OnChildElement(const char* name) override;

    // Fills an empty column name from the column number, as the source names its columns.
    void ResolveColumn(LogSource* source);

    std::string text;
    int column = 0;
    std::string columnName;
    bool matchCase = false;
    bool matchWholeWord = false;
    bool exclusive = false;
    bool regularExpression = false;
    bool enabled = true;
    bool chained = false;
    bool olderNumbering = false;
    std::unique_ptr<FilterExpression> next;

private:
    // "regexp" clears "matchwholeword" in whichever order they come.
    bool m_regexSeen = false;
    // The chain's last link as far as known (appending stays linear).
    FilterExpression* m_tail = nullptr;
};

class FilterSet final : public XmlElement {
public:
    // "desc" and "expanded"; others are ignored.
    bool OnAttribute(const char* name, const char* value) override;
    // "FilterExp" or "FilterExp2" appends an expression.
    XmlElement* OnChildElement(const char* name) override;

    std::string description;
    bool expanded = false;
    std::vector<std::unique_ptr<FilterExpression>> expressions;
};

// The root of a "*.Flt.xml" file: takes no attributes, "FilterSet" children and a nested
// "FilterDoc" as itself.
class XmlFilterDoc : public XmlElement {
public:
    XmlElement* OnChildElement(const char* name) override;

    std::vector<std::unique_ptr<FilterSet>> sets;
};

namespace firstversion {

// The column names of the vendor's log types by first-version column number.
const char* ColumnName(int column);

// Parses the file's bytes into the document; throws XmlParserError when the reader or a
// handler refuses something.
void ParseFilterDoc(const std::string& bytes, XmlFilterDoc& doc);

// The filter-language text of one expression with its chain.
std::string ConvertFirstVersionExpression(const FilterExpression& expression);
// The value part: first-version variables rewritten, then quoted as the flags ask.
std::string ConvertFirstVersionValue(const std::string& text, bool wholeWord, bool alwaysQuote);
// The whole filter text of a set.
std::string ConvertSet(const FilterSet& set);
// The group label a file's path gives ("My Filters.Flt.xml" gives "My Filters").
std::string GroupLabel(const std::string& path);
// The filter label a set's description gives (cut before the first "%").
std::string FilterLabel(const std::string& description);

// Adds the group with one filter per set and writes its file. True when the group was saved.
bool AddFirstVersionGroup(FilterMgr& filters, const std::string& path,
                          const std::vector<std::unique_ptr<FilterSet>>& sets);
// Imports one file, resolving column numbers against the source. True when it was read and its
// group saved; errors are shown in message boxes.
bool ImportFirstVersionFile(FilterMgr& filters, const std::string& path, LogSource* source);
// The first-version files of the filters folder (deleted once their group is saved), then the
// one-time offer of the registry's last filter set.
void ImportFirstVersionFilters(FilterMgr& filters, LogSource* source);

inline constexpr const char* ImportVersionSetting = "Filters Import Version";
inline constexpr const char* FirstVersionKey = "Software\\Brackwell\\Varnex\\Filter Settings";
inline constexpr const char* LastFilterSetValue = "Last Filter Set";

} // namespace firstversion
