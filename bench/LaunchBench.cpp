// The program started as a user starts it, next to glogg (a peer log viewer, when installed)
// started the same way, runs alternated: the time from launch until the main window is mapped
// with a one-line log, and with the generated 1 GiB text log (first open: no saved index) the
// program's time until it is fully indexed (its index saved) against glogg's time until its
// process tree is idle (the CPU-idle method: no more than one clock tick of CPU in a second),
// each program's idle time, and its memory then (PSS summed over the program and every process
// it starts).
// Each program runs in a home folder of its own inside the data folder. Needs a display (run
// it under xvfb-run -a); VARNEX_LAUNCH_PROGRAM names another build of the program to measure.
//
//   LaunchBench [data folder] [runs] [mapped|idle]   (both measures when the last is left out)

#include "BenchCommon.h"
#include "ProcessTree.h"
#include "TxtLogGenerator.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>

namespace {

using benchcommon::Clock;
using benchcommon::Median;
using benchcommon::Seconds;
using benchprocess::LoadAverage;
using benchprocess::PrintRuns;
using benchprocess::Stop;
using benchprocess::TreePss;
using benchprocess::WaitForIdle;

struct Program {
    std::string name;
    std::string path;
    // A mapped top-level window whose title holds this is the main window.
    std::string title;
    std::string home;
};

pid_t Launch(const Program& program, const std::string& log)
{
    return benchprocess::Launch(program.path, program.home, log);
}

// The title's bytes in whatever 8-bit encoding it was set (Qt sets UTF-8).
std::string WindowTitle(Display* display, Window window)
{
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value)
        return "";
    const std::string text(reinterpret_cast<const char*>(name.value), name.format == 8 ? name.nitems : 0);
    XFree(name.value);
    return text;
}

// Waits until a top-level window whose title holds the text is mapped; seconds from start to
// its mapping (a program may name its window only after mapping it), -1 after a minute.
double WaitForMappedWindow(Display* display, const std::string& title, Clock::time_point start)
{
    const int fd = ConnectionNumber(display);
    std::map<Window, double> mapped;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                mapped.emplace(event.xmap.window, Seconds(start));
        }
        for (const auto& [window, at] : mapped) {
            const std::string text = WindowTitle(display, window);
            if (text.find(title) == std::string::npos)
                continue;
            if (std::getenv("VARNEX_LAUNCH_VERBOSE")) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(display, window, &attributes);
                std::printf("    mapped at %.3f s: \"%s\" %dx%d\n", at, text.c_str(), attributes.width,
                            attributes.height);
            }
            return at;
        }
        if (Seconds(start) > 60)
            return -1;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 5000};
        ::select(fd + 1, &read, nullptr, nullptr, &wait);
    }
}

// Seconds from start until a file of that name lies in a folder below the folder (a stream of
// the program's store: it appears by a rename once written whole), -1 after two minutes.
double WaitForStream(const std::string& folder, const std::string& name, Clock::time_point start)
{
    for (;;) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (std::filesystem::exists(it->path() / name, error))
                return Seconds(start);
        if (Seconds(start) > 120)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A window that went before its title was read is no fault of the measurement.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = benchcommon::DataFolder(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string part = argc > 3 ? argv[3] : "";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "LaunchBench needs a display (run it under xvfb-run -a)\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const char* other = std::getenv("VARNEX_LAUNCH_PROGRAM");
    std::vector<Program> programs;
    programs.push_back(
        {"varnex", other && *other ? other : VARNEX_PROGRAM_PATH, "Varnex", folder + "/launch-home/varnex"});
    const std::string glogg = benchprocess::FindOnPath("glogg");
    if (glogg.empty())
        std::printf("glogg is not installed (apt-get install glogg): the program alone is measured\n");
    else
        programs.push_back({"glogg", glogg, "glogg", folder + "/launch-home/glogg"});
    for (const Program& p : programs)
        std::filesystem::create_directories(p.home + "/run");
    std::printf("program %s\nload average at start: %s\n", programs[0].path.c_str(), LoadAverage().c_str());

    const std::string small = folder + "/one-line.txt";
    {
        std::ofstream out(small);
        out << "2024-05-01 10:00:00.000 INFO one line of a log\n";
    }
    const std::string big = folder + "/txtlog-1g-v2.txt";
    if (!benchcommon::EnsureLog(big, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    benchcommon::WarmPageCache(big);

    // A first start of each makes its settings and warms the page cache with its libraries.
    for (const Program& p : programs) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = Launch(p, small);
        WaitForMappedWindow(display, p.title, start);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Stop(pid);
    }

    std::map<std::string, std::vector<double>> mapped, indexed, idle, memory;
    for (int run = 0; run < runs && part != "idle"; ++run) {
        for (const Program& p : programs) {
            const Clock::time_point start = Clock::now();
            const pid_t pid = Launch(p, small);
            mapped[p.name].push_back(WaitForMappedWindow(display, p.title, start));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Stop(pid);
        }
    }
    if (part != "idle") {
        std::printf("one-line log, launch to the main window mapped (%d runs each, alternated), seconds:\n", runs);
        for (const Program& p : programs)
            PrintRuns(p.name.c_str(), mapped[p.name], "s");
        if (programs.size() > 1)
            std::printf("  ratio %.2fx (goal: at most 1.0x)\n", Median(mapped["varnex"]) / Median(mapped["glogg"]));
    }

    const int bigRuns = std::max(1, std::min(runs, 5));
    for (int run = 0; run < bigRuns && part != "mapped"; ++run) {
        for (const Program& p : programs) {
            // A first open: no index saved by an earlier run.
            std::filesystem::remove_all(p.home + "/.local/share/Varnex/streams");
            const Clock::time_point start = Clock::now();
            const pid_t pid = Launch(p, big);
            if (p.name == "varnex")
                indexed[p.name].push_back(WaitForStream(p.home + "/.local/share/Varnex/streams", "VarnexIndex", start));
            idle[p.name].push_back(WaitForIdle(pid, start));
            memory[p.name].push_back(TreePss(pid));
            Stop(pid);
        }
    }
    if (part != "mapped") {
        std::printf("1 GiB text log, first open (%d runs each, alternated), seconds:\n", bigRuns);
        PrintRuns("varnex, launch to indexed", indexed["varnex"], "s");
        for (const Program& p : programs)
            PrintRuns((p.name + ", launch to idle").c_str(), idle[p.name], "s");
        if (programs.size() > 1) {
            std::printf("  ratio indexed/glogg idle %.2fx (goal: at most 0.5x)\n",
                        Median(indexed["varnex"]) / Median(idle["glogg"]));
            std::printf("  ratio idle/glogg idle %.2fx\n", Median(idle["varnex"]) / Median(idle["glogg"]));
        }
        std::printf("  memory then (PSS of the process and all it started):\n");
        for (const Program& p : programs)
            PrintRuns(p.name.c_str(), memory[p.name], "MB");
        if (programs.size() > 1)
            std::printf("  ratio %.2fx (goal: at most 1.3x)\n", Median(memory["varnex"]) / Median(memory["glogg"]));
    }
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    XCloseDisplay(display);
    return 0;
}
