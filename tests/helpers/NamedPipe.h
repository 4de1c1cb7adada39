#pragma once
// A named pipe in place of a file, for readers that must never wait for one. Opening a pipe for
// reading without O_NONBLOCK waits until a writer comes; the guard below then comes as that
// writer itself, so that such a reader makes its test fail instead of hang.

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testhelpers {

// Makes a named pipe at path; false when it cannot.
inline bool MakeNamedPipe(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs read on a thread of its own; true when it returns within a minute (a guard against the
// hang only: a busy machine may make a read slow). A read that waits in the pipe's open is let
// go (a writer opens and closes the pipe) and answers false.
inline bool ReturnsWithoutAWriter(const std::string& pipe, std::function<void()> read)
{
    std::future<void> done = std::async(std::launch::async, std::move(read));
    if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    done.get();
    return false;
}

} // namespace testhelpers
