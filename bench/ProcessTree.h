#pragma once
// What the benchmarks that measure whole programs share: the processes a program started, their
// CPU ticks and memory (PSS), the load average, and a peer program started in a home of its own.

#include "BenchCommon.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace benchprocess {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using benchcommon::LoadAverage;

inline std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return folder + "/" + name;
    return "";
}

// The fields of /proc/PID/stat after the command's name (the state first); false when the
// process is gone.
inline bool StatFields(pid_t pid, std::istringstream& fields)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size())
        return false;
    fields.str(line.substr(close + 2));
    return true;
}

// The process and every process below it.
inline std::set<pid_t> ProcessTree(pid_t root)
{
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            std::istringstream fields;
            if (!StatFields(pid, fields))
                continue;
            char state;
            pid_t parent = 0;
            fields >> state >> parent;
            parents[pid] = parent;
        }
        ::closedir(proc);
    }
    std::set<pid_t> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if (tree.count(parent) && tree.insert(pid).second)
                grew = true;
    }
    return tree;
}

// User and system clock ticks of the whole tree.
inline long TreeTicks(pid_t root)
{
    long ticks = 0;
    for (pid_t pid : ProcessTree(root)) {
        std::istringstream fields;
        if (!StatFields(pid, fields))
            continue;
        std::string skip;
        for (int i = 0; i < 11; ++i)
            fields >> skip;
        long user = 0, system = 0;
        fields >> user >> system;
        ticks += user + system;
    }
    return ticks;
}

// PSS of the whole tree in MB.
inline double TreePss(pid_t root)
{
    long kib = 0;
    for (pid_t pid : ProcessTree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line))
            if (line.rfind("Pss:", 0) == 0)
                kib += std::stol(line.substr(4));
    }
    return kib / 1024.0;
}

// Seconds from start until the tree went idle (at most one tick of CPU in a second; the time
// of its last busy sample), -1 after two minutes.
inline double WaitForIdle(pid_t pid, Clock::time_point start)
{
    std::vector<std::pair<double, long>> samples;
    for (;;) {
        const double now = Since(start);
        samples.emplace_back(now, TreeTicks(pid));
        if (now > 120)
            return -1;
        std::size_t back = samples.size();
        while (back > 0 && samples[back - 1].first > now - 1.0)
            --back;
        if (back > 0 && now > 1.5 && samples.back().second - samples[back - 1].second <= 1) {
            std::size_t last = samples.size() - 1;
            while (last > 0 && samples[last - 1].second == samples.back().second)
                --last;
            return samples[last].first;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Starts the program with one argument, in a home folder of its own and a process group of its
// own; its output goes nowhere.
inline pid_t Launch(const std::string& program, const std::string& home, const std::string& argument)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// Ends the program's process group: politely, then after three seconds for good.
inline void Stop(pid_t pid)
{
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

inline void PrintRuns(const char* label, std::vector<double> runs, const char* unit)
{
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  %-26s median %8.3f %s  (", label, sorted[sorted.size() / 2], unit);
    for (std::size_t i = 0; i < runs.size(); ++i)
        std::printf("%s%.3f", i ? " " : "", runs[i]);
    std::printf(")\n");
}

} // namespace benchprocess
