/*
 * Asks the xdg-user-dir tool for the documents folder and falls back to a folder under HOME when
 * the answer is of no use. GetDocumentsFolder builds a key from the environment, answers from a
 * static cache under a mutex while that key is unchanged, and otherwise runs the tool, reads its
 * output through a pipe and tidies the first line.
 */
#include "platform/DocumentsFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the tool and answers its first line of output, or "" when it cannot.
std::string RunXdgUserDir()
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0)
        posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
    char program[] = "xdg-user-dir";
    char argument[] = "DOCUMENTS";
    char* argv[] = {program, argument, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    // The parent's own write end has to close before the read loop, or read would never report the
    // end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (devNull >= 0)
        ::close(devNull);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                // Past the limit the output is dropped but still read, so the tool cannot block on
                // a full pipe.
                if (output.size() < 65536)
                    output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    ::close(pipeFds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const std::size_t end = output.find('\n');
    if (end != std::string::npos)
        output.resize(end);
    return output;
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps the root folder: "//" becomes "/", not an empty string.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string GetDocumentsFolder()
{
    const char* homeVariable = std::getenv("HOME");
    const std::string home = WithoutTrailingSlashes(homeVariable ? homeVariable : "");
    const char* configVariable = std::getenv("XDG_CONFIG_HOME");
    const std::string key = home + '\n' + (configVariable ? configVariable : "");

    // The tool is asked once for each home and configuration folder.
    static std::mutex mutex;
    static std::string cachedKey;
    static std::string cachedFolder;
    std::lock_guard lock(mutex);
    // An empty folder is never served from the cache, so the tool is asked again on the next call.
    if (!cachedFolder.empty() && key == cachedKey)
        return cachedFolder;

    std::string folder = WithoutTrailingSlashes(RunXdgUserDir());
    // home has lost its trailing slashes too, so the comparison also holds when HOME is written
    // with one.
    if (folder.empty() || folder.front() != '/' || folder == home)
        folder = home.empty() ? std::string() : home + "/Documents";
    cachedKey = key;
    cachedFolder = folder;
    return folder;
}
