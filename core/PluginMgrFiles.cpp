// The registry's services on files: associating the file types with the program, and finding
// the next file of a numbered series.

#include "core/PluginMgr.h"

#include "core/Formatting.h"
#include "core/MessageBox.h"
#include "platform/AsciiText.h"
#include "platform/DesktopAssociation.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <dirent.h>
#include <set>

namespace {

constexpr std::string_view kSettings = "Settings";
constexpr std::string_view kAssociationsEntry = "File Type Associations";

std::string Upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

std::string Copy(const char* text)
{
    return text ? text : "";
}

// The value of the leading decimal digits (0 when there are none).
std::uint64_t LeadingNumber(const std::string& text)
{
    // Leading zeros do not count and the first other character stops the scan: "0042a" gives 42. A
    // number too large for 64 bits wraps around.
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// The names in a folder that begin with prefix and end with suffix (letter case does not
// count), in the order of their upper-case form, as the original platform's file system
// lists them.
std::vector<std::string> ListMatchingNames(const std::string& folder, const std::string& prefix,
                                           const std::string& suffix)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    const std::string lowPrefix = LowerAsciiText(prefix);
    const std::string lowSuffix = LowerAsciiText(suffix);
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // The length test keeps prefix and suffix from overlapping: "log1.txt" (8) is refused for
        // "log1" and "1.txt" (9). It also keeps the suffix offset below from wrapping.
        if (name == "." || name == ".." || name.size() < prefix.size() + suffix.size())
            continue;
        const std::string low = LowerAsciiText(name);
        if (low.compare(0, lowPrefix.size(), lowPrefix) == 0 &&
            low.compare(low.size() - lowSuffix.size(), lowSuffix.size(), lowSuffix) == 0)
            names.push_back(name);
    }
    ::closedir(dir);
    // Upper case, not lower: the two orders differ for the signs between "Z" and "a" ("_").
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = Upper(a), ub = Upper(b);
        // Names that differ only in case fall back to byte order, so "A.log" comes before "a.log"
        // and the order is the same each time.
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

} // namespace

void RegisterFileType(std::string_view extension, std::string_view description)
{
    platform::RegisterExtension(extension, description, GetProgramPath());
}

void PluginMgr::GetFileAssociations(FileAssociationMap& associations)
{
    associations.clear();
    // Both commands are lowered before the comparison, so letter case does not make an association
    // look foreign.
    const std::string command = LowerAsciiText(platform::DesktopExecCommand(GetProgramPath()));
    for (VarnexPlugin* plugin : plugins_) {
        const int count = plugin->GetTypeCount();
        for (int t = 0; t < count; ++t) {
            if (!IsFileKind(plugin->GetTypeKind(t)))
                continue;
            const std::string extension = Copy(plugin->GetTypeExtension(t));
            const std::string name = Copy(plugin->GetTypeName(t));
            const std::string actual = platform::ReadAssociatedCommand(extension);
            associations[extension] =
                FileAssociation{extension, name, !actual.empty() && LowerAsciiText(actual) == command};
        }
    }
}

void PluginMgr::AssociateFileTypes(const std::vector<FileAssociation>& chosen)
{
    std::string choice;
    for (const FileAssociation& entry : chosen) {
        RegisterFileType(entry.extension, entry.typeName);
        // The text has the form "log;txt;", with a semicolon after each extension. HasNewFileTypes
        // builds its own text the same way and compares the two as a whole, so the two formats
        // must change together.
        choice += entry.extension + ";";
    }
    // One notice after all registrations, so that the desktop is told when the whole set is in
    // place.
    platform::NotifyAssociationsChanged();
    WriteProfileString(kSettings, kAssociationsEntry, choice);
}

bool PluginMgr::HasNewFileTypes()
{
    const std::string stored = GetProfileString(kSettings, kAssociationsEntry, "");
    FileAssociationMap associations;
    GetFileAssociations(associations);
    std::string text;
    std::size_t count = 0;
    for (const auto& [extension, association] : associations) {
        if (association.associated) {
            text += extension + ";";
            ++count;
        }
    }
    // With nothing associated the answer is true, whatever was stored before.
    if (count == 0)
        return true;
    // Both conditions are needed. Take the types "log" and "txt" with only "log" associated: a
    // stored "log;" gives false, because the user's choice still holds, and a stored "" gives
    // true. Once both are associated the answer is false whatever is stored.
    return text != stored && count != associations.size();
}

// Narrower than the Open filter: only TypeKindFile counts here, not every kind that IsFileKind
// accepts.
std::string PluginMgr::GetExtensionList()
{
    std::set<std::string> extensions;
    for (VarnexPlugin* plugin : plugins_) {
        const int count = plugin->GetTypeCount();
        for (int t = 0; t < count; ++t)
            if (plugin->GetTypeKind(t) == TypeKindFile)
                extensions.insert(Copy(plugin->GetTypeExtension(t)));
    }
    std::string list;
    for (const std::string& extension : extensions)
        list += (list.empty() ? "" : ";") + extension;
    return list;
}

std::string PluginMgr::FindNextFileInSeries(const std::string& mask)
{
    // This also covers the null source, whose kind is -1.
    if (currentKind_ != TypeKindFile)
        return {};
    boost::regex expression;
    try {
        expression.assign(mask, boost::regex::ECMAScript);
    } catch (const boost::regex_error& e) {
        const int code = RegexErrorCode(e.code());
        ShowMessageBox(std::string(e.what()) + ": " + mask + "\nError parsing file series mask.  " +
                           std::to_string(code) + ", " + RegexErrorText(code),
                       MB_OK | MB_ICONERROR);
        return {};
    }
    // The number is read from the group only if the mask has exactly one. With none or several,
    // the loop at the end accepts no name and the result is empty.
    const bool oneGroup = expression.mark_count() == 1;

    // The path split around the number: head, the number, tail.
    const std::string path = Copy(currentSource_->GetPath());
    std::string head, tail;
    std::uint64_t number = 0;
    boost::smatch match;
    bool found = false;
    // Boost can throw during matching when an expression becomes too costly; that is treated as no
    // match.
    try {
        found = boost::regex_search(path, match, expression);
    } catch (const std::exception&) {
        found = false;
    }
    if (found && oneGroup && match[1].matched) {
        // The head ends where the whole match begins, not where the group does. For
        // "/logs/app7.log" and the mask "app([0-9]+)" the head is "/logs/", the number 7 and the
        // tail ".log".
        head = std::string(path.cbegin(), match[0].first);
        number = LeadingNumber(match.str(1));
        tail = std::string(match[1].second, path.cend());
    }
    if (head.empty())
        head = path;
    // Without a match the path is split at its last dot and number stays 0. So "/logs/app.log"
    // gives "/logs/app" and ".log", and the file looked for is the one numbered 1, such as
    // "app1.log".
    if (tail.empty() && !head.empty()) {
        const std::size_t dot = head.rfind('.');
        if (dot != std::string::npos) {
            tail = head.substr(dot);
            head.erase(dot);
        }
    }

    // Search head*tail in head's folder; a pattern whose wildcard falls into a folder's name
    // finds nothing.
    const std::size_t slash = head.rfind('/');
    // Keeps the slash, so that the result is spelled like the current path; it is empty for a path
    // without a folder, and the result is then relative too.
    const std::string folderPrefix = slash == std::string::npos ? std::string() : head.substr(0, slash + 1);
    if (tail.find('/') != std::string::npos)
        return {};
    // A slash at position 0 needs its own case, as cutting before it would leave an empty folder
    // name instead of the root.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : head.substr(0, slash);
    std::string result;
    // The loop runs to the end, so the last fitting name in the order wins: after number 7,
    // "app08.log" and "app8.log" both fit and "app8.log" is returned.
    for (const std::string& name : ListMatchingNames(folder, head.substr(folderPrefix.size()), tail)) {
        try {
            boost::smatch m;
            // The mask is applied to the bare name here, without its folder. Numbers are compared
            // by value, so "app099.log" is followed by "app100.log" although the width of the
            // number could have changed.
            if (boost::regex_search(name, m, expression) && oneGroup && m[1].matched &&
                LeadingNumber(m.str(1)) == number + 1)
                result = folderPrefix + name;
        } catch (const std::exception&) {
            // A name the expression cannot be matched against is skipped.
        }
    }
    return result;
}
