#pragma once
// The event record of the platform's event logs (EVENTLOGRECORD), as legacy ".evt" files hold
// it and as the event log service hands it out, with every variable part bounded by the record.
//
// Layout (little-endian): the 56-byte fixed part below, then the source name and the computer
// name (NUL-terminated UTF-16, one after the other), and somewhere inside the record the
// insertion strings (consecutive NUL-terminated UTF-16), the user SID and the data, each found
// through its offset. The offsets come from the file: a part that does not lie inside the
// record is reported as out of range and never read.

#include "platform/WinTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct EVENTLOGRECORD {
    DWORD Length;
    DWORD Reserved; // the signature "LfLe"
    DWORD RecordNumber;
    DWORD TimeGenerated;
    DWORD TimeWritten;
    DWORD EventID;
    WORD EventType;
    WORD NumStrings;
    WORD EventCategory;
    WORD ReservedFlags;
    DWORD ClosingRecordNumber;
    DWORD StringOffset;
    DWORD UserSidLength;
    DWORD UserSidOffset;
    DWORD DataLength;
    DWORD DataOffset;
};
static_assert(sizeof(EVENTLOGRECORD) == 56);

inline constexpr DWORD EVENTLOG_SIGNATURE = 0x654C664C; // "LfLe"
inline constexpr std::size_t kEventRecordFixedSize = sizeof(EVENTLOGRECORD);

class EventRecordView {
public:
    EventRecordView() = default;
    // bytes: the record as read; fewer than 56 bytes make an empty view.
    explicit EventRecordView(std::span<const std::uint8_t> bytes);

    bool IsValid() const { return valid_; }
    // The fixed part (zero when the view is empty).
    const EVENTLOGRECORD& Fixed() const { return fixed_; }
    // The bytes that belong to the record: the smaller of what was read and its length field
    // (what was read when the length field is below the fixed part).
    std::size_t Size() const { return bytes_.size(); }

    std::u16string SourceName() const;
    std::u16string ComputerName() const;
    // The insertion strings: at most max of the number the record gives, read one after the
    // other from its string offset. A string cut by the record's end ends there, and no
    // string follows it.
    std::vector<std::u16string> Strings(std::size_t max) const;

    // The user SID and the data: empty when the record has none (length 0), nullopt when they
    // do not lie inside the record.
    std::optional<std::span<const std::uint8_t>> UserSid() const;
    std::optional<std::span<const std::uint8_t>> Data() const;

private:
    // The NUL-terminated UTF-16 text at offset; sets next past its NUL (or to the end).
    std::u16string TextAt(std::size_t offset, std::size_t& next) const;
    std::optional<std::span<const std::uint8_t>> Part(DWORD offset, DWORD length) const;

    std::span<const std::uint8_t> bytes_;
    EVENTLOGRECORD fixed_{};
    bool valid_ = false;
};
