/*
 * Turns a stored tool and the facts about the open log into a running process. Prepare only
 * computes the program, argument vector, folder and display texts; Invoke calls it, spawns the
 * result and watches the child briefly through WaitForExit. The child has to be collected exactly
 * once, either by that watch or by a detached thread that takes over when the tool outlives it.
 */
#include "app/ExternalTool.h"

#include "core/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Without parentheses first where one name begins another ("%FileName" before "%File").
struct Macro {
    const char* text;
    // A pointer to member lets one constant table serve whichever values object is passed in.
    std::string ToolMacroValues::*value;
};
// With "%File" tried first and a file of "/a/b.log", "%FileName" would turn into "/a/b.logName".
const Macro Macros[] = {
    {"%FileName", &ToolMacroValues::fileName},
    {"%(FileName)", &ToolMacroValues::fileName},
    {"%File", &ToolMacroValues::file},
    {"%(File)", &ToolMacroValues::file},
    {"%Path", &ToolMacroValues::path},
    {"%(Path)", &ToolMacroValues::path},
    {"%Extension", &ToolMacroValues::extension},
    {"%(Extension)", &ToolMacroValues::extension},
    {"%FirstTimeStamp", &ToolMacroValues::firstTimeStamp},
    {"%(FirstTimeStamp)", &ToolMacroValues::firstTimeStamp},
    {"%LastTimeStamp", &ToolMacroValues::lastTimeStamp},
    {"%(LastTimeStamp)", &ToolMacroValues::lastTimeStamp},
    {"%FirstEntryNbr", &ToolMacroValues::firstEntryNbr},
    {"%(FirstEntryNbr)", &ToolMacroValues::firstEntryNbr},
    {"%LastEntryNbr", &ToolMacroValues::lastEntryNbr},
    {"%(LastEntryNbr)", &ToolMacroValues::lastEntryNbr},
};

// The macro must not be empty, since an empty one is found at every position.
void ReplaceAll(std::string& text, std::string_view macro, const std::string& value)
{
    std::size_t at = 0;
    while ((at = text.find(macro, at)) != std::string::npos) {
        text.replace(at, macro.size(), value);
        // Skips the inserted text. Without this, a value that contains its own macro, such as
        // "/x/%Path" for "%Path", would be replaced without end.
        at += value.size();
    }
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file that exists but is no program: a document for the desktop to open.
bool IsDocument(const std::string& path)
{
    struct stat info {};
    // A path that does not exist gives false, so a bare program name goes on to be looked up on
    // PATH.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) != 0;
}

std::string JoinWords(const std::vector<std::string>& words, std::size_t from)
{
    // For display only: words are joined without quoting, so an argument with blanks looks like
    // several. A start index past the end gives "".
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from)
            text += ' ';
        text += words[i];
    }
    return text;
}

// Waits up to ms for the child to end; its exit code, or -1 while it still runs.
int WaitForExit(pid_t pid, int ms)
{
    // The descriptor becomes readable when the child ends, so poll returns at once instead of
    // sleeping out the whole limit. A negative result selects the polling loop below.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd wait{pidfd, POLLIN, 0};
        while (::poll(&wait, 1, ms) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
    } else {
        // Kernels without process descriptors: look a few times within the limit.
        for (int waited = 0; waited < ms; waited += 20) {
            // With a limit of 500 ms and steps of 20 ms this looks 25 times.
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ::usleep(20000);
        }
    }
    // Polling the descriptor does not collect the child; waitpid does, and WNOHANG keeps it from
    // blocking when the limit ran out. A child killed by signal 9 is reported as 128 + 9 = 137.
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Collected children yield zero or more, so a negative number is free to mean that the caller
    // still has to collect this one.
    return -1;
}

} // namespace

ToolMacroValues MakeToolMacroValues(const std::string& sourcePath, const std::string& recentFolder,
                                    const std::string& firstTimeStamp, const std::string& lastTimeStamp,
                                    unsigned firstEntry, unsigned lastEntry)
{
    ToolMacroValues values;
    values.file = sourcePath;
    // Both separators count, so Windows paths split too. "/var/log/app.1.log" gives the path
    // "/var/log", the file name "app.1.log" and the extension "log".
    const std::size_t separator = sourcePath.find_last_of("\\/");
    if (separator == std::string::npos) {
        values.fileName = sourcePath;
    } else {
        values.fileName = sourcePath.substr(separator + 1);
        values.path = sourcePath.substr(0, separator);
    }
    if (values.path.empty())
        values.path = recentFolder;
    // Searched in the file name rather than the whole path, so a dot in a folder name is not taken
    // for an extension: "/a.d/log" has none.
    const std::size_t dot = values.fileName.rfind('.');
    if (dot != std::string::npos)
        values.extension = values.fileName.substr(dot + 1);
    values.firstTimeStamp = firstTimeStamp;
    values.lastTimeStamp = lastTimeStamp;
    values.firstEntryNbr = std::to_string(firstEntry);
    values.lastEntryNbr = std::to_string(lastEntry);
    return values;
}

std::string ExpandToolMacros(std::string text, const ToolMacroValues& values)
{
    // Each pass works on the text that the earlier passes left, so the table's order is part of
    // the result.
    for (const Macro& macro : Macros)
        ReplaceAll(text, macro.text, values.*macro.value);
    return text;
}

std::string ExpandPathMacro(std::string text, const std::string& folder)
{
    ReplaceAll(text, "%Path", folder);
    ReplaceAll(text, "%(Path)", folder);
    return text;
}

// Quotes switch the splitting off and on and may sit inside a word: a"b c"d becomes the single
// word ab cd. There is no escape for a literal quote.
std::vector<ToolWord> SplitToolArguments(std::string_view text)
{
    std::vector<ToolWord> words;
    ToolWord word;
    bool inWord = false;
    bool inQuotes = false;
    for (const char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            // Set even though no character is added, so that "" still produces a word, an empty
            // one marked as quoted.
            inWord = true;
            word.quoted = true;
        } else if (!inQuotes && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(std::move(word));
            // A fresh word is needed after the move, or the quoted flag would carry over to the
            // next one.
            word = ToolWord();
            inWord = false;
        } else {
            word.text += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it. An unclosed quote also ends here, with its
    // blanks kept.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

ToolLaunch ExternalTool::Prepare(const ToolMacroValues& values) const
{
    ToolLaunch launch;
    launch.directory = ExpandPathMacro(initialDirectory, values.path);
    if (launch.directory.empty())
        launch.directory = values.path;
    // The command is not split into words, so a program path with blanks needs no quotes.
    const std::string target = ExpandPathMacro(command, values.path);
    launch.commandText = target;

    if (target.find("://") != std::string::npos || IsDirectory(target) || IsDocument(target)) {
        launch.program = "xdg-open";
        // The argument template is not used in this case; the target is the sole argument.
        launch.argv = {"xdg-open", target};
    } else {
        launch.program = target;
        launch.argv.push_back(target);
        for (const ToolWord& word : SplitToolArguments(arguments)) {
            std::string expanded = ExpandToolMacros(word.text, values);
            // An unquoted word that expands to nothing is no argument; "" stays one.
            if (!expanded.empty() || word.quoted)
                launch.argv.push_back(std::move(expanded));
        }
    }
    launch.argumentText = JoinWords(launch.argv, 1);
    return launch;
}

bool ExternalTool::Invoke(const ToolMacroValues& values, int exitWatchMs) const
{
    if (command.empty())
        return false;
    const ToolLaunch launch = Prepare(values);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child alone; this process keeps its own.
    if (!launch.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
    std::vector<char*> argv;
    // The pointers refer to the strings in launch.argv, so launch must stay alive and unchanged
    // until the spawn call returns.
    for (const std::string& arg : launch.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The spawn call finds the end of the vector by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself. A command can be non-empty and still expand to
    // nothing, for example "%Path" without a folder; ENOENT sends that to the same error box.
    const int failed = launch.program.empty()
                           ? ENOENT
                           : ::posix_spawnp(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        ShowMessageBox("Error invoking command: " + launch.commandText + "\nArguments:" + launch.argumentText +
                           "\nDirectory:" + launch.directory + "\n",
                       MB_OK | MB_ICONERROR);
        return false;
    }

    const int code = WaitForExit(pid, exitWatchMs);
    if (code < 0) {
        // Still running: no longer watched, but collected when it ends.
        std::thread([pid] {
            // This wait lasts as long as the tool runs, which would block the caller if done on
            // its thread. The pid is captured by value because Invoke returns meanwhile.
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } else if (code != 0) {
        // Room enough for "0x", eight digits and the terminator. A tool ended by signal 11 has
        // code 139 and shows as 0x8b.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(code));
        ShowMessageBox(std::string("exit code=") + hex + "\n\nCommand: " + launch.commandText +
                           "\n\nArguments: " + launch.argumentText + "\n\nDirectory: " + launch.directory + "\n\n",
                       MB_OK | MB_ICONWARNING);
    }
    return true;
}
