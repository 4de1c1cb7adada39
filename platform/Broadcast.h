#pragma once
// A message that running instances of the program broadcast to each other, such as the time
// that synchronises their views. Each instance owns a Unix datagram socket in one private
// folder ($XDG_RUNTIME_DIR/Varnex, else a folder named by the user id in the temporary
// folder); a broadcast sends the message to every other socket there and removes those whose
// instance is gone. A thread of the object receives the messages and hands each to the
// handler.
//
// What arrives is outside input: the folder must be a directory of this user with no access
// for others (it is never loosened or taken over), a datagram is accepted only from a process
// of the same user (the kernel's peer credentials), only in the exact size and only with this
// message's name; an instance's own datagrams are ignored.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class Broadcast {
public:
    // Called on the receiving thread with the message's two 32-bit values.
    using Handler = std::function<void(std::uint32_t wParam, std::uint32_t lParam)>;

    // The message name travels in a field of this many bytes; longer names are cut.
    static constexpr std::size_t NameSize = 32;
    // Bytes of one datagram: the name field and the two values, little-endian.
    static constexpr std::size_t DatagramSize = NameSize + 8;

    // Listens in folder (empty: DefaultFolder()). Without a usable folder the object neither
    // receives nor sends; IsListening says which.
    Broadcast(std::string_view messageName, Handler handler, std::string folder = {});
    // Stops the receiving thread and removes the socket.
    ~Broadcast();
    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;

    bool IsListening() const { return socket_ >= 0; }
    // The folder the instances meet in, and whether it was refused as not private.
    const std::string& GetFolder() const { return folder_; }
    bool IsFolderRefused() const { return folderRefused_; }
    // The path of this instance's socket ("" when not listening).
    const std::string& GetSocketPath() const { return socketPath_; }

    // Sends the message to every other instance; answers how many sockets took it.
    int Send(std::uint32_t wParam, std::uint32_t lParam);

    // $XDG_RUNTIME_DIR/Varnex; without that variable, Varnex-<user id> in the temporary
    // folder ($TMPDIR, else /tmp).
    static std::string DefaultFolder();
    // Makes the folder (mode 0700) when missing; true when it is a directory (not a link)
    // owned by this user that no one else may enter.
    static bool PreparePrivateFolder(const std::string& folder);

    // The datagram of a message, and its values back (false unless the size and the name fit).
    static std::string Encode(std::string_view messageName, std::uint32_t wParam, std::uint32_t lParam);
    static bool Decode(std::string_view datagram, std::string_view messageName, std::uint32_t& wParam,
                       std::uint32_t& lParam);

private:
    void Receive();

    std::string name_;
    Handler handler_;
    std::string folder_;
    bool folderRefused_ = false;
    std::string socketPath_;
    int socket_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread receiver_;
};

} // namespace platform
