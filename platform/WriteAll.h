#pragma once
// Writing a whole buffer to a file descriptor.

#include <cstddef>

namespace platform {

// Writes every byte, retrying after signals; false with errno set when a write fails (EIO when
// the file takes no more). Large buffers go in pieces: the page cache then takes small folios
// for them, where one write of many megabytes makes it take 2 MiB ones, which on virtual
// machines that hand free memory back to their host come slowest (a 36 MiB index stream took
// 0.45 s in one write and 0.02 s in pieces).
bool WriteAll(int fd, const void* data, std::size_t count);

} // namespace platform
