#pragma once
// What the process writes to standard error while a capture lives (the toolkit's criticals and
// warnings go there), for a test that fails on them. The text is passed on to the real
// standard error when the capture ends.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace uitest {

class ConsoleCapture {
public:
    ConsoleCapture()
    {
        std::fflush(stderr);
        char name[] = "/tmp/varnex-console-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return;
        path_ = name;
        saved_ = dup(STDERR_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~ConsoleCapture()
    {
        const std::string all = Text();
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            if (!all.empty())
                (void)!write(saved_, all.data(), all.size());
            close(saved_);
        }
        if (!path_.empty())
            unlink(path_.c_str());
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string Text() const
    {
        std::fflush(stderr);
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The toolkit's complaints written so far.
    std::vector<std::string> ToolkitLines() const
    {
        std::vector<std::string> found;
        std::istringstream lines(Text());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("CRITICAL") != std::string::npos || line.find("WARNING") != std::string::npos ||
                line.find("-Gtk-") != std::string::npos || line.find("GLib-GObject") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

private:
    std::string path_;
    int saved_ = -1;
};

} // namespace uitest
