#pragma once
// Message files: the message table (resource type 11) of a PE file (PE32 or PE32+), read as
// a data file the way the platform's loader maps one for its resources.
//
// The file comes from outside, so every offset and length in it is checked: nothing is read
// outside the file, RVA arithmetic is done in 64 bits, and every loop is bounded by what the
// file can hold.
//
// Language: the message table of the neutral language (0) is taken, else that of US English
// (0x409), else the first one listed. There is no user interface language to prefer here.

#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Reads count bytes at offset into buffer; false when they are not all there.
using ByteReader = std::function<bool(std::uint64_t offset, void* buffer, std::size_t count)>;

// Error codes of this layer (system errors are errno values here).
namespace message_error {
// The file is not a PE image (the platform's "bad executable format").
inline constexpr DWORD BadImage = 8; // ENOEXEC
// The image has no usable message table.
inline constexpr DWORD NoMessageTable = 61; // ENODATA
// The table has no message of that number.
inline constexpr DWORD MessageNotFound = 42; // ENOMSG
} // namespace message_error

struct MessageTableResource {
    WORD language = 0;
    // The resource data: MESSAGE_RESOURCE_DATA with its blocks and entries.
    std::vector<std::uint8_t> data;
};

// Reads the message table of a PE image of fileSize bytes, in the language chosen as above.
// False with error set when the image is not a PE file; true otherwise, with table.data empty
// when it has no readable message table.
bool ReadPeMessageTable(const ByteReader& read, std::uint64_t fileSize, MessageTableResource& table, DWORD& error);

// Looks message id up in one table (MESSAGE_RESOURCE_DATA). The text is the entry's text up to
// its first NUL: entries flagged as UTF-16 as they are, all others as ANSI (Windows-1252).
// False when the table does not hold the id or its entry is malformed.
bool FindMessageInTable(std::span<const std::uint8_t> table, DWORD id, std::u16string& text);

// A message file loaded as data (the stand-in for a module handle loaded as a data file).
class MessageModule {
public:
    // Loads the file at path (opened by that name). Null with error set (an errno value, or
    // message_error::BadImage) when it cannot be read or is not a PE file.
    static std::unique_ptr<MessageModule> Load(const std::string& path, DWORD& error);
    // The same from an image in memory.
    static std::unique_ptr<MessageModule> FromImage(std::span<const std::uint8_t> image, DWORD& error);

    bool HasMessageTable() const { return hasTable_; }
    WORD GetLanguage() const { return language_; }
    // False with error = NoMessageTable or MessageNotFound.
    bool FindMessage(DWORD id, std::u16string& text, DWORD& error) const;

private:
    MessageModule() = default;
    static std::unique_ptr<MessageModule> FromReader(const ByteReader& read, std::uint64_t size, DWORD& error);

    bool hasTable_ = false;
    WORD language_ = 0;
    std::vector<std::uint8_t> table_;
};
