#pragma once
// The clipboard belongs to the display, which UI test programs share when they run side by side
// on one (VARNEX_TEST_SHARED_DISPLAY): a test that puts something on the clipboard and reads it back holds this lock (a file
// lock per display), so no other test program takes the clipboard in between.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace uitest {

class ClipboardLock {
public:
    ClipboardLock()
    {
        const char* display = std::getenv("DISPLAY");
        std::string name = "varnex-clipboard";
        for (const char* p = display ? display : ""; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        const auto path = std::filesystem::temp_directory_path() / (name + ".lock");
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ClipboardLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace uitest
