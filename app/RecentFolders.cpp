#include "app/RecentFolders.h"

#include "platform/DebugOut.h"
#include "platform/Profile.h"

#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Values longer than this count as not set, as a fixed buffer of 260 characters would.
constexpr std::size_t MaxVariableLength = 259;

bool ReadVariable(const char* name, std::string& value)
{
    const char* text = std::getenv(name);
    if (!text)
        return false;
    value = text;
    return value.size() <= MaxVariableLength;
}

bool FolderExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void AddSlash(std::string& folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
}

} // namespace

std::string GetDefaultEnvDirectory(const std::tm& today)
{
    std::string base;
    if (!ReadVariable("VARNEX_LOG_ROOT", base) && !ReadVariable("QORV_TRACE_ROOT", base)) {
        std::string temp;
        if (!ReadVariable("TEMP", temp)) {
            platform::DebugOut("AppVarnex::GetDefaultEnvDirectory: %Temp% does not exist\n");
            return {};
        }
        base = temp;
        AddSlash(base);
        base += "qorv_tracing/";
        if (!FolderExists(base)) {
            platform::DebugOut("AppVarnex::GetDefaultEnvDirectory: directory does not exist, user defaultDir=\"" +
                               base + "\"\n");
            std::string systemRoot;
            if (!ReadVariable("SystemRoot", systemRoot)) {
                platform::DebugOut("AppVarnex::GetDefaultEnvDirectory: %SystemRoot% does not exist\n");
                return {};
            }
            base = systemRoot;
            AddSlash(base);
            base += "Temp/qorv_tracing/";
            if (!FolderExists(base)) {
                platform::DebugOut("AppVarnex::GetDefaultEnvDirectory: directory does not exist, system defaultDir=\"" +
                                   base + "\"\n");
                return {};
            }
        }
    }
    if (!base.empty())
        AddSlash(base);

    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    const std::string dated = base + date + "/";
    if (FolderExists(dated))
        return dated;
    platform::DebugOut("AppVarnex::GetDefaultEnvDirectory: extended directory does not exist, extendedPath=\"" + dated +
                       "\"");
    return base;
}

std::string GetDefaultEnvDirectory()
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return GetDefaultEnvDirectory(today);
}

std::string GetRecentDirectory(bool shiftDown)
{
    std::string folder;
    if (!shiftDown)
        folder = GetProfileString("Settings", "Recent Directory", "");
    if (folder.empty()) {
        const std::string fallback = GetDefaultEnvDirectory();
        if (FolderExists(fallback))
            folder = fallback;
    }
    return folder;
}

std::string GetRecentDirectory()
{
    return GetRecentDirectory(wxGetKeyState(WXK_SHIFT));
}

void SetRecentDirectory(const std::string& folder)
{
    WriteProfileString("Settings", "Recent Directory", folder == GetDefaultEnvDirectory() ? std::string() : folder);
}
