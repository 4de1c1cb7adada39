/*
 * Turns filter files of an older XML format into filter groups written in the current filter
 * language. While the reader parses, it calls the element classes' OnChildElement and OnAttribute,
 * which build sets of expressions, each the head of a linked chain. ResolveColumn then has to run
 * on every link before conversion, because the converter looks only at column names and not at
 * numbers. ConvertSet makes one text of each set, and AddFirstVersionGroup stores the texts as one
 * group and saves it. A file found in the filters folder is deleted only after that save has
 * succeeded.
 */
#include "filters/FirstVersionImport.h"

#include "core/Formatting.h"
#include "core/LogSource.h"
#include "core/MessageBox.h"
#include "core/TextConversion.h"
#include "core/XmlReader.h"
#include "filters/FilterMgr.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The position is the column number stored in the old files, so the order must not change: 0 is
// Message, 5 is Level, 14 is Ctx Attrib 8.
const char* const FirstVersionColumns[] = {
    "Message",      "Thread",       "Time",         "Topic",        "File",
    "Level",        "Subsystem",    "Ctx Attrib 1", "Ctx Attrib 2", "Ctx Attrib 3",
    "Ctx Attrib 4", "Ctx Attrib 5", "Ctx Attrib 6", "Ctx Attrib 7", "Ctx Attrib 8",
};

bool ReadBool(const char* value)
{
    // Only the first character counts: "yes" and "Y" are true, "true" and "1" are false. An empty
    // value is false, since its terminator is compared.
    return value[0] == 'y' || value[0] == 'Y';
}

bool IsExpressionElement(const char* name)
{
    return std::strcmp(name, "FilterExp") == 0 || std::strcmp(name, "FilterExp2") == 0;
}

// The numbering flag has to be set here, before any attribute arrives, because OnAttribute
// consults it when it reads the column.
std::unique_ptr<FilterExpression> NewExpression(const char* element, bool chained)
{
    auto expression = std::make_unique<FilterExpression>();
    expression->chained = chained;
    expression->olderNumbering = std::strcmp(element, "FilterExp") == 0;
    return expression;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A piece of a value: literal text, or a user variable reference already in the language's
// form (never escaped).
struct ValuePiece {
    std::string text;
    bool variable = false;
};

// First-version variables are "%name%"; the language's are "%name" and "%(name with blanks)".
std::vector<ValuePiece> SplitVariables(const std::string& text)
{
    // "a%b%c" gives the literal "a", the variable "%b" and the literal "c". Empty literals are not
    // stored, so a text that starts with a reference starts with a variable piece.
    std::vector<ValuePiece> pieces;
    std::size_t literalStart = 0;
    std::size_t scan = 0;
    while (true) {
        const std::size_t open = text.find('%', scan);
        if (open == std::string::npos)
            break;
        // A percent sign without a partner is ordinary text: "50 % done" comes back as one literal
        // piece.
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(open + 1, close - open - 1);
        const bool blank = std::any_of(name.begin(), name.end(), IsBlank);
        if (open > literalStart)
            pieces.push_back({text.substr(literalStart, open - literalStart), false});
        pieces.push_back({blank ? "%(" + name + ")" : "%" + name, true});
        // Both positions move past the closing sign, so it cannot open the next reference: in
        // "%a%b%c%" the b is literal text between two variables.
        literalStart = scan = close + 1;
    }
    if (literalStart < text.size())
        pieces.push_back({text.substr(literalStart), false});
    return pieces;
}

// ECMAScript metacharacters get a backslash, so the text matches as written.
std::string EscapeRegex(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // strchr also finds the terminator of its list, so without the second test a zero
        // character would get a backslash.
        if (std::strchr("^$\\.*+?()[]{}|", c) && c != '\0')
            out += '\\';
        out += c;
    }
    return out;
}

// The language's string escapes: a backslash stays single unless it would start an escape
// (or end the string), a double quote and line ends are escaped. The literal then reads back
// as exactly the text.
std::string EscapeStringLiteral(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            // At the end of the text next is zero, which strchr finds as the list's terminator, so
            // a final backslash is doubled and cannot escape the closing quote. Inside the text,
            // C:\new becomes C:\\new because \n is an escape, while C:\dir stays as it is.
            out += std::strchr("rnt\"\\", next) ? "\\\\" : "\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

// A bare word the grammar would read as a keyword or a Boolean literal (or part of one).
bool ReadsAsKeyword(const std::string& word)
{
    // Compares beginnings, without regard to case: "order" counts because of "or", and "Notify"
    // because of "not". A hit only makes ConvertOne choose the longer explicit form.
    std::string lower = word;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* keyword : {"and", "or", "not", "true", "false"})
        if (lower.compare(0, std::strlen(keyword), keyword) == 0)
            return true;
    return false;
}

bool StaysBare(const std::string& text)
{
    // A single character is quoted even when it is an identifier.
    return text.size() >= 2 && IsIdentifier(text.c_str());
}

// A disabled expression is a comment to the end of its line.
std::string OneLine(std::string text)
{
    // Values have their line ends escaped already, but a column name is written as it stands. A
    // line end left in it would put the rest of the expression outside the comment, as live filter
    // text.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The file's elements

FilterExpression::FilterExpression(const FilterExpression& other)
    : text(other.text), column(other.column), columnName(other.columnName), matchCase(other.matchCase),
      matchWholeWord(other.matchWholeWord), exclusive(other.exclusive), regularExpression(other.regularExpression),
      enabled(other.enabled), chained(other.chained), olderNumbering(other.olderNumbering),
      m_regexSeen(other.m_regexSeen)
{
    // A chain may be long: copied link by link, not by recursion.
    FilterExpression* tail = this;
    for (const FilterExpression* from = other.next.get(); from; from = from->next.get()) {
        // A field added to the class has to be copied here as well as in the initializer list, or
        // the followers lose it. m_tail is left out because it would point into the other object's
        // chain.
        tail->next = std::make_unique<FilterExpression>();
        tail = tail->next.get();
        tail->text = from->text;
        tail->column = from->column;
        tail->columnName = from->columnName;
        tail->matchCase = from->matchCase;
        tail->matchWholeWord = from->matchWholeWord;
        tail->exclusive = from->exclusive;
        tail->regularExpression = from->regularExpression;
        tail->enabled = from->enabled;
        tail->chained = from->chained;
        tail->olderNumbering = from->olderNumbering;
        tail->m_regexSeen = from->m_regexSeen;
    }
}

// The move assignment detaches the next link before it destroys the current one, so each link dies
// with an empty next pointer.
FilterExpression::~FilterExpression()
{
    // Unlinked one by one, so a long chain does not recurse through its destructors.
    for (std::unique_ptr<FilterExpression> link = std::move(next); link;)
        link = std::move(link->next);
}

bool FilterExpression::OnAttribute(const char* name, const char* value)
{
    if (std::strcmp(name, "text") == 0) {
        text = value;
    } else if (std::strcmp(name, "enabled") == 0) {
        enabled = ReadBool(value);
    } else if (std::strcmp(name, "exclusive") == 0) {
        exclusive = ReadBool(value);
    } else if (std::strcmp(name, "matchcase") == 0) {
        matchCase = ReadBool(value);
    } else if (std::strcmp(name, "matchwholeword") == 0) {
        // A regular expression overrides whole word in either attribute order: m_regexSeen blocks
        // a whole word flag that comes later, and the regexp branch clears one that came earlier.
        matchWholeWord = ReadBool(value) && !m_regexSeen;
    } else if (std::strcmp(name, "regexp") == 0) {
        regularExpression = ReadBool(value);
        m_regexSeen = regularExpression;
        if (regularExpression)
            matchWholeWord = false;
    } else if (std::strcmp(name, "column") == 0) {
        const long number = std::strtol(value, nullptr, 10);
        // long can be wider than int, so the number is clamped before the cast. Text that is no
        // number gives column 0.
        column = int(std::clamp<long>(number, INT_MIN, INT_MAX));
        if (olderNumbering) {
            // The older files numbered the level, subsystem and thread columns differently.
            static const int renumbered[] = {0, 1, 2, 3, 7, 4, 5, 6};
            // The range test keeps the index inside the eight entries. Numbers 0 to 3 would map to
            // themselves, and those from 8 up are kept: an old 5 becomes 4, an old 9 stays 9.
            if (column >= 4 && column <= 7)
                column = renumbered[column];
        }
    } else if (std::strcmp(name, "columnName") == 0) {
        columnName = value;
    }
    // Unknown attributes are passed over with the same result as known ones.
    return true;
}

XmlElement* FilterExpression::OnChildElement(const char* name)
{
    if (!IsExpressionElement(name))
        return nullptr;
    if (!m_tail)
        m_tail = this;
    // Nested elements end up in one flat chain. If A contains B and D, and B contains C, then C
    // was appended through B, so A's tail still points at B when D arrives. Walking on to C first
    // gives A, B, C, D; without the walk, D would replace C and destroy it.
    while (m_tail->next)
        m_tail = m_tail->next.get();
    m_tail->next = NewExpression(name, true);
    return m_tail->next.get();
}

void FilterExpression::ResolveColumn(LogSource* source)
{
    // A name given in the file takes precedence over the number.
    if (!columnName.empty())
        return;
    const char* type = source ? source->GetTypeName() : nullptr;
    const std::string typeName = type ? type : "";
    const char* name = nullptr;
    if (typeName == "QORV.qorvlog" || typeName == "QORV.Rarivi") {
        name = firstversion::ColumnName(column);
    } else if (source && column >= 0 && column < source->GetColumnCount()) {
        name = source->GetColumnName(column);
        // An empty name keeps a column that exists but has no name apart from one that does not
        // exist, which is labelled by its number below.
        if (!name)
            name = "";
    }
    // Without a source, or with a number out of range, column 42 becomes "[UNKNOWN 42]", so the
    // number stays visible in the converted filter.
    columnName = name ? std::string(name) : "[UNKNOWN " + std::to_string(column) + "]";
}

bool FilterSet::OnAttribute(const char* name, const char* value)
{
    if (std::strcmp(name, "desc") == 0)
        description = value;
    else if (std::strcmp(name, "expanded") == 0)
        expanded = ReadBool(value);
    return true;
}

XmlElement* FilterSet::OnChildElement(const char* name)
{
    if (!IsExpressionElement(name))
        return nullptr;
    // The set holds only the heads of chains; followers are added through the head's own
    // OnChildElement.
    expressions.push_back(NewExpression(name, false));
    return expressions.back().get();
}

XmlElement* XmlFilterDoc::OnChildElement(const char* name)
{
    // The document handles its root element itself, so the sets below the root arrive at this same
    // method.
    if (std::strcmp(name, "FilterDoc") == 0)
        return this;
    if (std::strcmp(name, "FilterSet") != 0)
        return nullptr;
    // The sets are held by pointer, so the address given to the reader stays valid when the vector
    // grows.
    sets.push_back(std::make_unique<FilterSet>());
    return sets.back().get();
}

// ---------------------------------------------------------------------------------------------
// Conversion

const char* firstversion::ColumnName(int column)
{
    if (column < 0 || column >= int(std::size(FirstVersionColumns)))
        return nullptr;
    return FirstVersionColumns[column];
}

// Lets XmlParserError through to the caller; doc may then hold the sets read before the error.
void firstversion::ParseFilterDoc(const std::string& bytes, XmlFilterDoc& doc)
{
    XmlReader reader;
    reader.Parse(bytes.data(), bytes.size(), &doc);
}

std::string firstversion::ConvertFirstVersionValue(const std::string& text, bool wholeWord, bool alwaysQuote)
{
    const std::vector<ValuePiece> pieces = SplitVariables(text);
    std::string converted;
    // The regex escape applies to literal pieces only. It would put backslashes before the
    // brackets of "%(a b)", which would then no longer be a variable reference.
    for (const ValuePiece& piece : pieces)
        converted += (piece.variable || !wholeWord) ? piece.text : EscapeRegex(piece.text);
    // The regex escape comes first and the string escape last, so that reading the literal undoes
    // them in reverse. The text a.b becomes "\ba\.b\b", quotes included.
    if (wholeWord)
        return "\"" + EscapeStringLiteral("\\b" + converted + "\\b") + "\"";
    if (!alwaysQuote && StaysBare(converted))
        return converted;
    return "\"" + EscapeStringLiteral(converted) + "\"";
}

namespace {

// One expression without its chain.
std::string ConvertOne(const FilterExpression& expression)
{
    std::string out;
    // A bare word that the grammar would take for a keyword keeps its meaning in the explicit
    // form.
    const bool explicitForm = expression.columnName != "Message" || expression.matchWholeWord ||
                              expression.regularExpression ||
                              (!expression.matchCase && StaysBare(expression.text) && ReadsAsKeyword(expression.text));
    if (explicitForm) {
        // A name that is no identifier needs the bracketed form, as in $(Ctx Attrib 1).
        const std::string& name = expression.columnName;
        if (!name.empty() && IsIdentifier(name.c_str()))
            out += "$" + name;
        else
            out += "$(" + name + ")";
        // Whole word uses the regex operators too, since its value is converted to a pattern
        // between \b marks.
        if (expression.regularExpression || expression.matchWholeWord)
            out += expression.matchCase ? " =~ " : " iregex_search ";
        else
            out += expression.matchCase ? " ~ " : " icontains ";
    }
    // The operand of an explicit form is quoted in every case, so the text "order" gives $Message
    // icontains "order" and the keyword is not seen.
    out += firstversion::ConvertFirstVersionValue(expression.text, expression.matchWholeWord,
                                                  explicitForm || expression.matchCase);
    return out;
}

} // namespace

std::string firstversion::ConvertFirstVersionExpression(const FilterExpression& expression)
{
    if (!expression.next)
        return ConvertOne(expression);
    // Every follower once: written inside each other, a chain would double its text with every
    // link, and the repeats do not change what it means.
    std::string out = "(" + ConvertOne(expression);
    // A chain A, B, C gives (A AND B AND C). The brackets keep it together when ConvertSet joins
    // it to others with OR. ConvertSet takes the enabled and exclusive flags from the head alone.
    for (const FilterExpression* follower = expression.next.get(); follower; follower = follower->next.get())
        out += " AND " + ConvertOne(*follower);
    return out + ")";
}

std::string firstversion::ConvertSet(const FilterSet& set)
{
    std::vector<const FilterExpression*> included;
    std::vector<const FilterExpression*> excluded;
    for (const auto& expression : set.expressions)
        (expression->exclusive ? excluded : included).push_back(expression.get());

    std::string text;
    // Tells whether a live expression stands before the current one, since only then may the next
    // begin with OR. With A disabled and B enabled, the text is a comment line for A and then a
    // plain B. With A and C enabled and B disabled, it is A, the comment line "//OR B", and "OR
    // C".
    bool enabledWritten = false;
    for (std::size_t i = 0; i < included.size(); ++i) {
        const FilterExpression& e = *included[i];
        const std::string converted = ConvertFirstVersionExpression(e);
        if (i == 0)
            text += e.enabled ? converted : "\n//" + OneLine(converted);
        else if (!e.enabled)
            text += "\n//OR " + OneLine(converted);
        else
            text += (enabledWritten ? "\nOR " : "\n") + converted;
        enabledWritten = enabledWritten || e.enabled;
    }

    // Has to be known before the loop, because the opening bracket is written ahead of the first
    // expression.
    const bool anyExcludedEnabled =
        std::any_of(excluded.begin(), excluded.end(), [](const FilterExpression* e) { return e->enabled; });
    if (!excluded.empty()) {
        // With none of them enabled there is nothing to exclude: only their comment lines stay.
        if (anyExcludedEnabled)
            text += "\nAND NOT (";
        // The bracket starts an OR list of its own, so what was written for the included
        // expressions no longer counts.
        enabledWritten = false;
        for (std::size_t i = 0; i < excluded.size(); ++i) {
            const FilterExpression& e = *excluded[i];
            const std::string converted = ConvertFirstVersionExpression(e);
            if (i == 0 && !anyExcludedEnabled)
                text += "\n//\t" + OneLine(converted);
            else if (i == 0)
                text += e.enabled ? converted : "\n//\t" + OneLine(converted);
            else if (!e.enabled)
                text += "\n//\tOR " + OneLine(converted);
            else
                text += (enabledWritten ? "\n\tOR " : "\n\t") + converted;
            enabledWritten = enabledWritten || e.enabled;
        }
        // With several expressions the last line may be a comment, which would swallow the
        // bracket, so it goes on a new line. A single expression is enabled here and leaves no
        // comment line.
        if (anyExcludedEnabled)
            text += excluded.size() == 1 ? ")" : "\n)";
    }
    return text + "\n";
}

std::string firstversion::GroupLabel(const std::string& path)
{
    // Accepts both separators, since the path may come from the registry as well as from the local
    // folder.
    const std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot: "Disk.Flt.xml" gives "Disk", and ".Flt.xml" gives an empty label,
    // which AddFirstVersionGroup replaces.
    return name.substr(0, name.find('.'));
}

std::string firstversion::FilterLabel(const std::string& description)
{
    // "Errors %1" gives "Errors " with its blank; a description without a percent sign is kept
    // whole.
    return description.substr(0, description.find('%'));
}

// ---------------------------------------------------------------------------------------------
// The import

bool firstversion::AddFirstVersionGroup(FilterMgr& filters, const std::string& path,
                                        const std::vector<std::unique_ptr<FilterSet>>& sets)
{
    std::string label = GroupLabel(path);
    if (label.empty())
        label = "[Unnamed Group]";
    const int id = filters.AddGroup(label);
    for (const auto& set : sets)
        filters.AddFilter(id, FilterLabel(set->description), ConvertSet(*set));
    // The group is looked up by its id after the filters have been added. A false result makes the
    // folder import keep the old file.
    FilterMgr::FilterGroupInfo* group = filters.FindGroup(id);
    if (!group || !filters.SaveGroup(*group))
        return false;
    group->modified = false;
    return true;
}

bool firstversion::ImportFirstVersionFile(FilterMgr& filters, const std::string& path, LogSource* source)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        ShowMessageBox("Error opening filter file: " + path + "\n" + Win32ErrorText(GetLastError()), MB_ICONERROR);
        return false;
    }
    XmlFilterDoc doc;
    try {
        // Parsing is finished before any group is added, so a malformed file leaves the filters as
        // they were.
        ParseFilterDoc(bytes, doc);
    } catch (const XmlParserError& e) {
        ShowMessageBox(e.GetMessage(), MB_ICONERROR);
        return false;
    }
    // Followers are resolved too, as ConvertOne writes the column name of every link.
    for (const auto& set : doc.sets)
        for (const auto& expression : set->expressions)
            for (FilterExpression* e = expression.get(); e; e = e->next.get())
                e->ResolveColumn(source);
    return AddFirstVersionGroup(filters, path, doc.sets);
}

void firstversion::ImportFirstVersionFilters(FilterMgr& filters, LogSource* source)
{
    // File names are appended directly, so the folder has to end with a separator.
    const std::string folder = filters.GetFiltersFolder();
    for (const std::string& name : FilterMgr::ListFolderFiles(folder, ".Flt.xml")) {
        // Kept until its group is safely written, so a failed import loses nothing.
        if (ImportFirstVersionFile(filters, folder + name, source))
            ::unlink((folder + name).c_str());
    }

    // The folder above is searched on every call; the question about the last used file below is
    // asked once at most.
    if (GetProfileInt(FilterMgr::SettingsSection, ImportVersionSetting, 0) >= 1)
        return;
    // Stored before the question, so neither a refusal nor a failed import brings it up again.
    WriteProfileInt(FilterMgr::SettingsSection, ImportVersionSetting, 1);
    std::string path;
    const RegistryKey key = RegistryKey::Open(HKEY_CURRENT_USER, FirstVersionKey);
    if (!key || !key.QueryString(LastFilterSetValue, path))
        path.clear();
    // The first version kept the path in 260 bytes of UTF-16 with its terminator.
    if (Utf8ToWide(path).size() > 129)
        path.clear();
    // The limit above is 260 bytes, or 130 UTF-16 units, less one for the terminator: 129. A
    // missing key or value also leaves the path empty, and then nothing is asked. This file is not
    // deleted after the import, unlike those in the filters folder.
    if (!path.empty() && ShowMessageBox("Import your Varnex v1 filter sets?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        ImportFirstVersionFile(filters, path, source);
}
