/*
 * Resolves paths written with backslashes and loose letter case against the real directories, and
 * fills in environment variables. The two public functions work separately: mapping a path does
 * not expand the references in it. Mapping splits the path into names, then walks down from the
 * root or the current folder, asking the file system at each step for the real spelling. A lone
 * file name is tried in the system folders before it is treated as relative.
 */
#include "platform/WindowsPath.h"

#include "platform/AsciiText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <vector>

extern char** environ;

namespace {

std::optional<std::string> GetEnvironment(const std::string& name)
{
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    // getenv compares exactly, so other spellings need this scan of the environment; the first
    // match wins.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq != std::string_view::npos && EqualsNoCaseAscii(entry.substr(0, eq), name))
            return std::string(entry.substr(eq + 1));
    }
    return std::nullopt;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name: exactly, else without regard to case.
std::optional<std::string> MatchEntry(const std::string& folder, const std::string& name)
{
    // An empty folder stands for the current one, in step with Join, which then answers the bare
    // name.
    const std::string base = folder.empty() ? "." : folder;
    if (Exists(base + "/" + name))
        return name;
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        // readdir gives entries in no set order; keeping the lowest name makes the choice
        // independent of it.
        if (EqualsNoCaseAscii(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Walks the components below start, matching each; the first that matches nothing ends the
// matching and the rest is appended as it stands.
std::string MapComponents(std::string start, const std::vector<std::string>& components)
{
    std::string path = std::move(start);
    bool matching = true;
    for (const std::string& c : components) {
        if (matching) {
            if (auto real = MatchEntry(path, c)) {
                path = Join(path, *real);
                continue;
            }
            // Once a name is missing, nothing below it can exist, so the folders are no longer
            // searched.
            matching = false;
        }
        path = Join(path, c);
    }
    return path;
}

std::vector<std::string> Split(std::string_view path)
{
    std::vector<std::string> components;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                components.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        components.push_back(std::move(current));
    return components;
}

bool IsAbsolute(std::string_view path)
{
    return !path.empty() && (path.front() == '\\' || path.front() == '/');
}

} // namespace

std::string ExpandEnvironmentStrings(std::string_view text)
{
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('%', i);
        if (open == std::string_view::npos) {
            result.append(text.substr(i));
            break;
        }
        result.append(text.substr(i, open - i));
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result.append(text.substr(open));
            break;
        }
        const std::string name(text.substr(open + 1, close - open - 1));
        std::optional<std::string> value;
        // "%%" encloses no name and is kept as both signs.
        if (!name.empty())
            value = GetEnvironment(name);
        if (value) {
            // The value goes in as it is; percent signs inside it are not expanded again.
            result += *value;
            i = close + 1;
        } else {
            // Not a reference: kept as it stands, closing "%" included.
            result.append(text.substr(open, close - open + 1));
            i = close + 1;
        }
    }
    return result;
}

std::string MapWindowsPath(std::string_view path)
{
    const std::vector<std::string> components = Split(path);
    // A path of separators alone, or an empty one, has no names to match and comes back unchanged.
    if (components.empty())
        return std::string(path);

    if (components.size() == 1 && !IsAbsolute(path)) {
        if (auto root = GetEnvironment("SystemRoot")) {
            // The root comes from this machine's environment, yet is matched the same way.
            std::vector<std::string> folder = Split(*root);
            const std::string start = IsAbsolute(*root) ? "/" : "";
            folder.push_back("System32");
            // The first pass looks in System32 and the second, with that name popped, in the root
            // itself: /win/System32, then /win. A file found in neither falls through to the
            // relative lookup below.
            for (int pass = 0; pass < 2; ++pass) {
                const std::string base = MapComponents(start, folder);
                if (auto real = MatchEntry(base, components[0]))
                    return Join(base, *real);
                folder.pop_back();
            }
        }
    }
    return MapComponents(IsAbsolute(path) ? "/" : "", components);
}
