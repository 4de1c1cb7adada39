/*
 * Ties a file extension to the program through the freedesktop files in the user's folders, and
 * reads back which command an extension has. RegisterExtension writes three files: a MIME package
 * that gives the extension a type of its own, the desktop entry with the command, and
 * mimeapps.list, which names that entry as the type's default. ReadAssociatedCommand follows the
 * same chain backwards, from type to entry to command. KeyFile edits the two key files in place,
 * so foreign lines survive. NotifyAssociationsChanged rebuilds the databases from these files and
 * so belongs after the registrations. The state lies on disk; nothing is cached between calls.
 */
#include "platform/DesktopAssociation.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// Marks the types made here. SystemTypeOf relies on it to skip them, so the prefix must stay the
// same in both uses.
constexpr std::string_view kTypePrefix = "application/x-varnex-";
// Above the weight of the system's own globs, so that the extension takes our type.
constexpr int kGlobWeight = 60;

// An unset or relative HOME gives an empty string, which the callers take as having no folder.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : "";
}

// A relative value counts as unset and leads to the fallback below the home folder. Empty when
// there is no usable home folder either.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + fallback;
}

std::string DataHome()
{
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string ConfigHome()
{
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

// Splits a colon-separated search path and keeps its order, which is the order of precedence. An
// empty variable takes the fallback like an unset one, and relative items are dropped.
std::vector<std::string> FolderList(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string text = value && *value ? value : fallback;
    std::vector<std::string> folders;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ':'))
        if (!item.empty() && item[0] == '/')
            folders.push_back(item);
    return folders;
}

// Letters and digits stand for themselves (upper case as lower); every other byte as "_" and
// two hexadecimal digits, so that no extension can reach outside a name.
std::string EncodedExtension(std::string_view extension)
{
    // "Log" becomes "log" and "c++" becomes "c_2b_2b". "_" itself is written as "_5f", so two
    // extensions share a result only when they differ just in the case of ASCII letters.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : extension) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else {
            out += '_';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string XmlEscaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A glob that matches the extension literally.
std::string GlobOfExtension(std::string_view extension)
{
    // A special character goes into a bracket set of its own: "a*b" gives "*.a[*]b".
    std::string glob = "*.";
    for (char c : extension) {
        if (c == '*' || c == '?' || c == '[')
            glob += std::string("[") + c + "]";
        else
            glob += c;
    }
    return glob;
}

// Values of desktop entries and mimeapps.list escape "\" and line breaks.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes Escaped and also knows "\s" for a space. An unknown escape keeps its backslash, as does a
// backslash at the very end, so no text is lost.
std::string Unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += c;
        }
    }
    return out;
}

// Leaves content untouched when the file cannot be opened, so callers must look at the result
// before they use it.
bool ReadFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    content = ss.str();
    return true;
}

// Makes each folder of an absolute path from the top down. For "/a/b" the search starts behind the
// root slash, makes "/a", then finds no further slash and makes "/a/b" as a whole.
bool MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // An existing folder is the usual case and counts as success.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Written beside the file and renamed over it, in a folder made when missing.
bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    return MakeFolders(path.substr(0, path.rfind('/'))) && WriteFileAtomic(path, content);
}

// The lines of a key file ("[Group]" and "key=value" lines), kept as they are so that an
// edit changes only the values it means to.
struct KeyFile {
    std::vector<std::string> lines;

    // Appends to the lines already held, so it is meant for a fresh object. A carriage return
    // stays at the end of its line; Trim takes it off for comparisons.
    void Parse(const std::string& content)
    {
        std::stringstream ss(content);
        std::string line;
        while (std::getline(ss, line))
            lines.push_back(line);
    }

    static std::string Trim(std::string_view s)
    {
        const auto b = s.find_first_not_of(" \t\r");
        if (b == std::string_view::npos)
            return {};
        const auto e = s.find_last_not_of(" \t\r");
        return std::string(s.substr(b, e - b + 1));
    }

    // Index of the group's header line, or npos.
    std::size_t FindGroup(std::string_view group) const
    {
        // The first header with this name counts; a second group of the same name further down is
        // not looked at.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (Trim(lines[i]) == "[" + std::string(group) + "]")
                return i;
        return std::string::npos;
    }

    // The raw value of key in group, or false.
    bool Get(std::string_view group, std::string_view key, std::string& value) const
    {
        // Value is written only on success, so a caller's empty string stays empty when the group
        // or key is missing.
        const std::size_t g = FindGroup(group);
        if (g == std::string::npos)
            return false;
        for (std::size_t i = g + 1; i < lines.size(); ++i) {
            const std::string t = Trim(lines[i]);
            if (!t.empty() && t[0] == '[')
                break;
            const auto eq = t.find('=');
            // The whole text before the first "=" must equal the key, so neither "#Name=x" nor
            // "Name[de]=x" matches "Name". Later "=" signs belong to the value.
            if (eq != std::string::npos && Trim(std::string_view(t).substr(0, eq)) == key) {
                value = Trim(std::string_view(t).substr(eq + 1));
                return true;
            }
        }
        return false;
    }

    // Replaces the key's first line in the group, or adds one. The value is stored raw; escaping
    // is the caller's part.
    void Set(std::string_view group, std::string_view key, const std::string& value)
    {
        std::size_t g = FindGroup(group);
        if (g == std::string::npos) {
            // A new group at the end of the file is set apart by one blank line, unless the file
            // is empty or already ends in one.
            if (!lines.empty() && !Trim(lines.back()).empty())
                lines.emplace_back();
            lines.push_back("[" + std::string(group) + "]");
            lines.push_back(std::string(key) + "=" + value);
            return;
        }
        std::size_t end = g + 1;
        for (; end < lines.size(); ++end) {
            const std::string t = Trim(lines[end]);
            if (!t.empty() && t[0] == '[')
                break;
            const auto eq = t.find('=');
            if (eq != std::string::npos && Trim(std::string_view(t).substr(0, eq)) == key) {
                lines[end] = std::string(key) + "=" + value;
                return;
            }
        }
        // After the group's last non-blank line.
        while (end > g + 1 && Trim(lines[end - 1]).empty())
            --end;
        // With "[A]", "x=1", "" and "[B]", a new key of A is searched up to index 3, steps back
        // over the blank line and goes in at index 2, so the blank line still separates the
        // groups.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), std::string(key) + "=" + value);
    }

    std::string Text() const
    {
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        return out;
    }
};

// Drops empty items, so the usual closing semicolon adds none: "a;b;" gives two items.
std::vector<std::string> SplitList(const std::string& value)
{
    std::vector<std::string> items;
    std::stringstream ss(value);
    std::string item;
    while (std::getline(ss, item, ';'))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// The files that may name a type's default application, in the order the desktop asks them.
std::vector<std::string> MimeAppsLists()
{
    std::vector<std::string> files;
    if (!ConfigHome().empty())
        files.push_back(ConfigHome() + "/mimeapps.list");
    for (const std::string& f : FolderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        files.push_back(f + "/mimeapps.list");
    if (!DataHome().empty())
        files.push_back(DataHome() + "/applications/mimeapps.list");
    for (const std::string& f : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        files.push_back(f + "/applications/mimeapps.list");
    return files;
}

std::vector<std::string> ApplicationFolders()
{
    // The user's folder comes first, so an entry there hides one of the same id in the system's
    // folders.
    std::vector<std::string> folders;
    if (!DataHome().empty())
        folders.push_back(DataHome() + "/applications");
    for (const std::string& f : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(f + "/applications");
    return folders;
}

bool ValidDesktopId(const std::string& id)
{
    // The id comes from a file and is appended to a folder path, so a slash or a dot name, which
    // could lead out of that folder, is refused.
    return !id.empty() && id.find('/') == std::string::npos && id != "." && id != "..";
}

// The type the system gives files with the extension, from the globs of the system's MIME
// database (not our own packages): the heaviest match.
std::string SystemTypeOf(std::string_view extension)
{
    const std::string glob = "*." + std::string(extension);
    std::string best;
    // Below any real weight, so that a glob of weight 0 can still win.
    int bestWeight = -1;
    for (const std::string& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> fields;
            std::stringstream ss(line);
            std::string f;
            while (std::getline(ss, f, ':'))
                fields.push_back(f);
            // Fields are weight, type, glob and optional flags, as in "50:text/x-log:*.log". Types
            // with our prefix are skipped because, after an earlier registration, our heavier glob
            // would win here and the new type would name itself as its parent.
            if (fields.size() < 3 || fields[1].rfind(kTypePrefix, 0) == 0)
                continue;
            // Globs match without regard to case unless the flags hold "cs".
            const bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            const bool match = caseSensitive ? fields[2] == glob : strcasecmp(fields[2].c_str(), glob.c_str()) == 0;
            const int weight = std::atoi(fields[0].c_str());
            // The strict comparison keeps the first of equal weights, so an earlier data folder
            // wins a tie.
            if (match && weight > bestWeight) {
                best = fields[1];
                bestWeight = weight;
            }
        }
    }
    return best;
}

std::string PackageXml(std::string_view extension, std::string_view description)
{
    const std::string parent = SystemTypeOf(extension);
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      << "  <mime-type type=\"" << AssociationMimeType(extension) << "\">\n"
      << "    <comment>" << XmlEscaped(description) << "</comment>\n";
    // As a subclass of the system's type, files keep what the desktop knows of that type, such as
    // the other applications that open it. Without a known type the line is left out.
    if (!parent.empty())
        x << "    <sub-class-of type=\"" << XmlEscaped(parent) << "\"/>\n";
    x << "    <icon name=\"varnex\"/>\n"
      << "    <glob pattern=\"" << XmlEscaped(GlobOfExtension(extension)) << "\" weight=\"" << kGlobWeight << "\"/>\n"
      << "  </mime-type>\n"
      << "</mime-info>\n";
    return x.str();
}

// Runs a tool found through PATH and waits for it to end. A tool that is missing or fails is
// passed over in silence, since its exit status is not used.
void RunIfInstalled(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call; the list must end with a
    // null pointer.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Collecting the child keeps it from staying behind as a zombie; a signal that interrupts
        // the wait only starts it again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

std::string AssociationMimeType(std::string_view extension)
{
    return std::string(kTypePrefix) + EncodedExtension(extension);
}

std::string DesktopExecCommand(const std::string& programPath)
{
    // Inside double quotes " ` $ and \ take a backslash; a literal % is doubled.
    std::string command = "\"";
    // "/opt/a$b/100%" becomes "/opt/a\$b/100%%" within the quotes. This is the quoting of the
    // command only; writing it to a desktop entry needs Escaped on top, which doubles the
    // backslash again.
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            command += '\\';
        if (c == '%')
            command += '%';
        command += c;
    }
    return command + "\" %f";
}

// Returns the command with the file's escapes undone, in the form DesktopExecCommand builds, so
// the two can be compared directly. Empty when no default is found.
std::string ReadAssociatedCommand(std::string_view extension)
{
    const std::string type = AssociationMimeType(extension);
    for (const std::string& list : MimeAppsLists()) {
        std::string content;
        if (!ReadFile(list, content))
            continue;
        KeyFile file;
        file.Parse(content);
        std::string value;
        if (!file.Get("Default Applications", type, value))
            continue;
        for (const std::string& id : SplitList(Unescaped(value))) {
            if (!ValidDesktopId(id))
                continue;
            for (const std::string& folder : ApplicationFolders()) {
                std::string entry;
                // An id without a readable entry belongs to an application that is not installed,
                // so the next folder or id is tried. The first entry that can be read settles the
                // answer, even when it has no Exec line.
                if (!ReadFile(folder + "/" + id, entry))
                    continue;
                KeyFile desktop;
                desktop.Parse(entry);
                std::string exec;
                return desktop.Get("Desktop Entry", "Exec", exec) ? Unescaped(exec) : std::string();
            }
        }
        // This list names a default for the type, so later lists are not asked even if none of its
        // applications was found.
        return {};
    }
    return {};
}

bool RegisterExtension(std::string_view extension, std::string_view description, const std::string& programPath)
{
    // Checked before the first write, so a missing folder does not leave a registration half done.
    if (DataHome().empty() || ConfigHome().empty())
        return false;
    const std::string type = AssociationMimeType(extension);
    bool ok = WriteFileAtomically(DataHome() + "/mime/packages/varnex-" + EncodedExtension(extension) + ".xml",
                                  PackageXml(extension, description));

    // The desktop entry: the program's command and every type registered so far.
    const std::string desktopPath = DataHome() + "/applications/" + std::string(kDesktopFileId);
    KeyFile desktop;
    std::string content;
    // Without an earlier entry the object stays empty and the Set calls below build the group from
    // nothing.
    if (ReadFile(desktopPath, content))
        desktop.Parse(content);
    std::string types;
    desktop.Get("Desktop Entry", "MimeType", types);
    std::vector<std::string> typeList = SplitList(types);
    bool listed = false;
    for (const std::string& t : typeList)
        listed = listed || t == type;
    // Registering the same extension again must not list its type twice.
    if (!listed)
        typeList.push_back(type);
    std::string typeText;
    for (const std::string& t : typeList)
        typeText += t + ";";
    desktop.Set("Desktop Entry", "Type", "Application");
    desktop.Set("Desktop Entry", "Name", "Varnex");
    desktop.Set("Desktop Entry", "Comment", "Log viewer");
    // All registered types share this one entry, so a new program path takes effect for the
    // extensions registered earlier too.
    desktop.Set("Desktop Entry", "Exec", Escaped(DesktopExecCommand(programPath)));
    desktop.Set("Desktop Entry", "Icon", "varnex");
    desktop.Set("Desktop Entry", "Terminal", "false");
    desktop.Set("Desktop Entry", "MimeType", typeText);
    // The write stands before "&& ok" so that it is tried even after an earlier failure; the
    // result is true only if all three files were written.
    ok = WriteFileAtomically(desktopPath, desktop.Text()) && ok;

    // The program as the type's default application.
    const std::string listPath = ConfigHome() + "/mimeapps.list";
    KeyFile list;
    if (ReadFile(listPath, content))
        list.Parse(content);
    // Replaces whatever default the type had. The added associations below are extended instead,
    // so applications listed there stay.
    list.Set("Default Applications", type, std::string(kDesktopFileId) + ";");
    std::string added;
    list.Get("Added Associations", type, added);
    std::vector<std::string> apps = SplitList(added);
    bool present = false;
    for (const std::string& a : apps)
        present = present || a == kDesktopFileId;
    // The stored value may lack its closing semicolon: "a.desktop" gets one before our id is
    // appended, while "a.desktop;" and an empty value do not.
    if (!present)
        list.Set("Added Associations", type,
                 added + (added.empty() || added.back() == ';' ? "" : ";") + std::string(kDesktopFileId) + ";");
    ok = WriteFileAtomically(listPath, list.Text()) && ok;
    return ok;
}

// Waits for both tools in turn. One call after several registrations is enough, since each tool
// works on the whole folder.
void NotifyAssociationsChanged()
{
    if (DataHome().empty())
        return;
    RunIfInstalled({"update-mime-database", DataHome() + "/mime"});
    RunIfInstalled({"update-desktop-database", DataHome() + "/applications"});
}

} // namespace platform
