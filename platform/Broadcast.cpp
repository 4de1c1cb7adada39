/*
 * Exchanges small fixed-size datagrams between processes of one user through Unix sockets that lie
 * side by side in a folder. The constructor checks the folder, binds a socket and starts a thread
 * in Receive, which filters what arrives and calls the handler; Send lists the folder and writes
 * one datagram to the other sockets. Encode and Decode are two halves of one format and must
 * change together. A socket_ of -1 marks an object whose setup failed, and Send and the destructor
 * then do nothing. The destructor ends the thread through a pipe before it closes the descriptors.
 */
#include "platform/Broadcast.h"

#include "platform/DebugOut.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view SocketSuffix = ".sock";

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero that the memset supplies, so a path
    // exactly as long as sun_path is refused too.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

void PutLe32(std::string& out, std::uint32_t value)
{
    // Shifting the value gives the same bytes on every machine: 0x12345678 goes out as 78 56 34
    // 12.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLe32(std::string_view in)
{
    std::uint32_t value = 0;
    // Starts at the last byte, the highest. The cast keeps a byte such as 0xF0 from being
    // sign-extended over the bits already gathered.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[i]);
    return value;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::string Broadcast::Encode(std::string_view messageName, std::uint32_t wParam, std::uint32_t lParam)
{
    // Cutting and zero-padding the name puts the values at fixed offsets, 32 and 36. A name of 32
    // bytes or more leaves no terminating zero in the field.
    std::string datagram(messageName.substr(0, NameSize));
    datagram.resize(NameSize, '\0');
    PutLe32(datagram, wParam);
    PutLe32(datagram, lParam);
    return datagram;
}

bool Broadcast::Decode(std::string_view datagram, std::string_view messageName, std::uint32_t& wParam,
                       std::uint32_t& lParam)
{
    if (datagram.size() != DatagramSize)
        return false;
    // Encoding the expected name cuts and pads it as the sender did, so a name over 32 bytes still
    // matches. On a mismatch wParam and lParam stay untouched.
    const std::string expected = Encode(messageName, 0, 0);
    if (datagram.substr(0, NameSize) != std::string_view(expected).substr(0, NameSize))
        return false;
    wParam = GetLe32(datagram.substr(NameSize, 4));
    lParam = GetLe32(datagram.substr(NameSize + 4, 4));
    return true;
}

std::string Broadcast::DefaultFolder()
{
    // The desktop's rules ignore a relative path in these variables.
    const auto absolute = [](const char* variable) {
        const char* value = std::getenv(variable);
        std::string path = value && value[0] == '/' ? value : "";
        if (!path.empty() && path.back() != '/')
            path += '/';
        return path;
    };
    const std::string runtime = absolute("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        return runtime + "Varnex";
    // A session without a runtime folder (no login manager, a shell of su): the instances
    // meet in a folder of this user's in the temporary folder, which everyone may write, so
    // it is checked as strictly as the other.
    std::string temp = absolute("TMPDIR");
    if (temp.empty())
        temp = "/tmp/";
    return temp + "Varnex-" + std::to_string(::geteuid());
}

bool Broadcast::PreparePrivateFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    // EEXIST only tells that something has this name; the lstat below decides whether it will do.
    // mkdir makes the last folder of the path only, so its parent must exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    // Someone else's folder, a link or a folder others may enter is never used: another user
    // could then read our messages or plant sockets of their own.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

Broadcast::Broadcast(std::string_view messageName, Handler handler, std::string folder)
    : name_(messageName), handler_(std::move(handler)), folder_(folder.empty() ? DefaultFolder() : std::move(folder))
{
    if (!PreparePrivateFolder(folder_)) {
        folderRefused_ = true;
        DebugOut("Broadcast: no private folder \"" + folder_ + "\"; instances are not synchronised\n");
        return;
    }
    static std::atomic<unsigned> counter{0};
    // The process id separates instances and the counter separates objects within one process, as
    // in "4711-0.sock" and "4711-1.sock".
    socketPath_ =
        folder_ + "/" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + std::string(SocketSuffix);
    sockaddr_un address;
    int pipeEnds[2] = {-1, -1};
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    bool ok = fd >= 0 && FillAddress(socketPath_, address);
    // bind fails on a path that exists, and an ended process that had the same id may have left
    // one, so the path is cleared first.
    if (ok) {
        ::unlink(socketPath_.c_str());
        // The pipe comes last in the chain, so a failure at any step leaves no pipe ends to close
        // below.
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0 && ::pipe2(pipeEnds, O_CLOEXEC) == 0;
    }
    if (!ok) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(socketPath_.c_str());
        }
        socketPath_.clear();
        return;
    }
    // The thread reads these members without a lock, so they are set before it starts and not
    // changed while it runs.
    socket_ = fd;
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    receiver_ = std::thread([this] { Receive(); });
}

Broadcast::~Broadcast()
{
    if (socket_ < 0)
        return;
    const char stop = 1;
    while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    // Waits for a running handler to return, and keeps Receive from polling a closed descriptor.
    // The object must therefore not be destroyed from inside its own handler, where the thread
    // would join itself.
    receiver_.join();
    ::close(socket_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    ::unlink(socketPath_.c_str());
}

void Broadcast::Receive()
{
    // One byte more than a message, so that a longer datagram shows as too long.
    char buffer[DatagramSize + 1];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
        pollfd waits[2] = {{socket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The pipe is looked at before the socket, so a stop wins over messages still queued.
        if (waits[1].revents != 0)
            return;
        if (waits[0].revents == 0)
            continue;

        sockaddr_un from{};
        iovec data{buffer, sizeof buffer};
        // Built anew in each round because recvmsg overwrites the lengths in it.
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // Without MSG_DONTWAIT a datagram that is gone after poll would block the thread here,
        // where the wake pipe cannot reach it.
        const ssize_t received = ::recvmsg(socket_, &message, MSG_DONTWAIT);
        if (received < 0)
            continue;

        const ucred* sender = nullptr;
        for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
            if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_CREDENTIALS &&
                part->cmsg_len == CMSG_LEN(sizeof(ucred)))
                sender = reinterpret_cast<const ucred*>(CMSG_DATA(part));
        }
        if (!sender || sender->uid != ::geteuid() || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
            continue;
        // Our own datagram (it names our socket as its sender).
        const std::size_t pathBytes = message.msg_namelen > offsetof(sockaddr_un, sun_path)
                                          ? message.msg_namelen - offsetof(sockaddr_un, sun_path)
                                          : 0;
        // The sender's path need not end in a zero, so the search stops at the length the kernel
        // gave. An unbound sender yields an empty path.
        const std::string fromPath(from.sun_path, ::strnlen(from.sun_path, pathBytes));
        if (fromPath == socketPath_)
            continue;
        std::uint32_t wParam = 0;
        std::uint32_t lParam = 0;
        if (!Decode(std::string_view(buffer, static_cast<std::size_t>(received)), name_, wParam, lParam))
            continue;
        // Runs on this thread: while the handler works, further datagrams wait in the socket's
        // queue.
        if (handler_)
            handler_(wParam, lParam);
    }
}

int Broadcast::Send(std::uint32_t wParam, std::uint32_t lParam)
{
    if (socket_ < 0)
        return 0;
    const std::string datagram = Encode(name_, wParam, lParam);
    // The names are gathered first, so that removing dead sockets below does not change the folder
    // while it is being read.
    std::vector<std::string> peers;
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (EndsWith(name, SocketSuffix))
                peers.push_back(folder_ + "/" + name);
        }
        ::closedir(dir);
    }
    int delivered = 0;
    for (const std::string& peer : peers) {
        if (peer == socketPath_)
            continue;
        sockaddr_un address;
        if (!FillAddress(peer, address))
            continue;
        // A peer whose queue is full is passed over instead of holding up the caller; it is
        // neither counted nor tried again.
        const ssize_t sent = ::sendto(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (sent == static_cast<ssize_t>(datagram.size())) {
            ++delivered;
            continue;
        }
        // Nobody listens there any more: the socket of an instance that ended without removing it.
        struct stat info {};
        if (errno == ECONNREFUSED && ::lstat(peer.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            ::unlink(peer.c_str());
    }
    return delivered;
}

} // namespace platform
