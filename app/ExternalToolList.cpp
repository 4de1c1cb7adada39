/*
 * Holds the tools in memory, copies them to and from the settings, and finds installed programs to
 * fill the list the first time. A tool's position ties everything together: index i is stored
 * under "Tool i+1" and answers to menu command FirstCommand + i. Load, SetTools and Add each keep
 * the list within MaxTools. Seeding gathers the vendor tools first, then the general ones, and
 * saves the list before it records the version.
 */
#include "app/ExternalToolList.h"

#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/WindowsPath.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* ToolsSection = "User Tools";
constexpr const char* VendorCommandKey = "Software\\Classes\\QORV.TraceConfig\\shell\\open\\command";

std::string ToolSection(std::size_t index)
{
    return std::string(ToolsSection) + "\\Tool " + std::to_string(index + 1);
}

bool IsProgram(const std::string& path)
{
    struct stat info {};
    // An empty path fails in stat and gives false; SeedVendorTools relies on this when a lookup
    // found nothing.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first program in the folder whose name begins with prefix, in byte order of the names.
std::string FindInFolder(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir returns names in no particular order, so without sorting the choice between several
    // matches could vary.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (IsProgram(path))
            return path;
    }
    // Also reached when the folder could not be opened, since no names were collected then.
    return {};
}

} // namespace

void ExternalToolList::Load()
{
    tools_.clear();
    // The stored number is not taken as it stands: 50 is read as 12 and a negative one as 0.
    const int count = std::clamp(GetProfileInt(ToolsSection, "Count", 0), 0, ExternalTool::MaxTools);
    for (int i = 0; i < count; ++i) {
        const std::string section = ToolSection(static_cast<std::size_t>(i));
        tools_.emplace_back(GetProfileString(section, "Label"), GetProfileString(section, "Command"),
                            GetProfileString(section, "Arguments"), GetProfileString(section, "Initial Directory"));
    }
}

void ExternalToolList::Save() const
{
    WriteProfileInt(ToolsSection, "Count", static_cast<int>(tools_.size()));
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        const std::string section = ToolSection(i);
        WriteProfileString(section, "Label", tools_[i].label);
        WriteProfileString(section, "Command", tools_[i].command);
        WriteProfileString(section, "Arguments", tools_[i].arguments);
        WriteProfileString(section, "Initial Directory", tools_[i].initialDirectory);
    }
    // Tools deleted since the last save.
    if (RegistryKey key = RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath(ToolsSection), true)) {
        // With three tools left, this removes "Tool 4" to "Tool 12". The upper limit holds because
        // no list is longer than MaxTools.
        for (std::size_t i = tools_.size(); i < static_cast<std::size_t>(ExternalTool::MaxTools); ++i)
            key.DeleteSubKey("Tool " + std::to_string(i + 1));
    }
}

void ExternalToolList::SetTools(std::vector<ExternalTool> tools)
{
    // Surplus tools are dropped from the end without notice, whereas Add reports a full list.
    if (tools.size() > static_cast<std::size_t>(ExternalTool::MaxTools))
        tools.resize(ExternalTool::MaxTools);
    tools_ = std::move(tools);
}

bool ExternalToolList::Add(ExternalTool tool)
{
    if (tools_.size() >= static_cast<std::size_t>(ExternalTool::MaxTools))
        return false;
    tools_.push_back(std::move(tool));
    return true;
}

const ExternalTool* ExternalToolList::FindByCommand(int command) const
{
    // Command 115 gives index 2, the third tool. The returned pointer refers into the list and is
    // valid only until the list is next changed or loaded.
    const int index = command - ExternalTool::FirstCommand;
    if (index < 0 || index >= static_cast<int>(tools_.size()))
        return nullptr;
    return &tools_[static_cast<std::size_t>(index)];
}

std::string ParseRegisteredCommand(const std::string& command)
{
    std::string text = command;
    // For "C:\Tools\cfg.exe" "%1", the argument is cut off, the last "exe" then ends at position
    // 17, and the 16 characters after the leading quote are C:\Tools\cfg.exe.
    const std::size_t argument = text.rfind(" \"%1\"");
    if (argument != std::string::npos)
        text.erase(argument);
    std::size_t end = 0;
    if (const std::size_t lower = text.rfind("exe"); lower != std::string::npos)
        end = lower + 3;
    else if (const std::size_t upper = text.rfind("EXE"); upper != std::string::npos)
        end = upper + 3;
    // Without an "exe" the end is 0, and end - 1 would wrap round to mean the whole rest of the
    // text; the check returns "" instead.
    if (!text.empty() && text[0] == '"')
        return end > 1 ? text.substr(1, end - 1) : std::string();
    return text.substr(0, end);
}

std::string FindProgram(const std::string& prefix, const std::string& folder)
{
    // A given folder is searched alone, with no fallback to PATH.
    if (!folder.empty())
        return FindInFolder(folder, prefix);
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    std::size_t begin = 0;
    // The last entry moves begin to one past the size, which ends the loop; an empty PATH makes
    // one pass over an empty entry.
    while (begin <= list.size()) {
        std::size_t end = list.find(':', begin);
        if (end == std::string::npos)
            end = list.size();
        const std::string dir = list.substr(begin, end - begin);
        // Empty entries, which shells take as the current folder, are skipped. An earlier folder
        // wins whatever the names in later ones.
        if (!dir.empty()) {
            const std::string found = FindInFolder(dir, prefix);
            if (!found.empty())
                return found;
        }
        begin = end + 1;
    }
    return {};
}

// Tries the registered path, then its mapped form, then PATH, and moves on only while the
// candidate is not an executable file.
void SeedVendorTools(ExternalToolList& tools)
{
    std::string path;
    if (RegistryKey key = RegistryKey::Open(RegistryHive::LocalMachine, VendorCommandKey)) {
        std::string command;
        if (key.QueryString("", command))
            path = ParseRegisteredCommand(command);
    }
    // A path from an exported machine hive may name a file of the original platform.
    if (!path.empty() && !IsProgram(path))
        path = MapWindowsPath(path);
    if (!IsProgram(path))
        path = FindProgram("qorvtraceconfig");
    if (IsProgram(path))
        tools.Add(ExternalTool("QORV Tracing Configuration", path));

    std::string mintrop;
    // An empty path has to be kept out, because an empty folder makes FindProgram search PATH. For
    // "/opt/qorv/qorvtraceconfig" the folder is "/opt/qorv", so a neighbouring program is
    // preferred to one elsewhere.
    if (!path.empty())
        mintrop = FindProgram("mintrop", path.substr(0, std::min(path.find_last_of('/'), path.size())));
    if (mintrop.empty())
        mintrop = FindProgram("mintrop");
    if (IsProgram(mintrop)) {
        // For "/var/log/app.log" the last argument becomes "/var/log/mintrop_app.log".
        tools.Add(ExternalTool("QORV Mintrop", mintrop,
                               "--log \"%(File)\" --from %(FirstTimeStamp) --to %(LastTimeStamp) --out "
                               "\"%(Path)/mintrop_%(FileName)\"",
                               "%(Path)"));
    }
}

// The stored tools should be loaded into the list beforehand, because Save writes the whole list
// over what the settings hold.
bool SeedExternalTools(ExternalToolList& tools)
{
    if (GetProfileInt("Framework", "Default Tools Version", 0) >= DefaultToolsVersion)
        return false;
    SeedVendorTools(tools);
    // The help entry is tried only if this one still fitted.
    if (tools.Add(ExternalTool("&Open Log Folder", "%(Path)", "", "%(Path)")))
        tools.Add(ExternalTool("Event Log Online Help", EventLogHelpAddress));
    tools.Save();
    // Stored last, so that an interruption before this point leaves the seeding due at the next
    // start.
    WriteProfileInt("Framework", "Default Tools Version", DefaultToolsVersion);
    return true;
}
