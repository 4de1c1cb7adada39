#pragma once
// One record of an ".evtx" file as the event log sources need it, decoded from its binary XML,
// and turned into the record layout the entries read (EVENTLOGRECORD).
//
// Binary XML refers to element and attribute names and to template definitions by offsets
// into the record's chunk, and fills the templates' substitutions with typed values that
// follow each template instance. Nothing of it is trusted: every offset and size must lie
// inside the chunk (or the record), templates and values nest at most kMaxNesting deep,
// elements at most kMaxElementDepth, and a record decodes at most kMaxTokens tokens.

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct EvtxEvent {
    std::uint64_t recordId = 0;
    // FILETIME ticks: the System's TimeCreated and the record header's written time.
    std::uint64_t timeCreated = 0;
    std::uint64_t timeWritten = 0;
    DWORD eventId = 0;
    DWORD qualifiers = 0;
    DWORD level = 0;
    DWORD task = 0;
    std::uint64_t keywords = 0;
    std::u16string providerName;
    std::u16string eventSourceName;
    std::u16string computer;
    std::vector<std::uint8_t> userSid;
    // The values of EventData (or of the leaf elements of UserData) in order, as text.
    std::vector<std::u16string> strings;
    // EventData's Binary.
    std::vector<std::uint8_t> binary;
};

namespace evtx {

constexpr int kMaxNesting = 8;
constexpr int kMaxElementDepth = 64;
constexpr std::size_t kMaxTokens = 1 << 16;

// Audit keywords of the System's Keywords.
constexpr std::uint64_t kAuditSuccessKeyword = 0x20000000000000ull;
constexpr std::uint64_t kAuditFailureKeyword = 0x10000000000000ull;

// Decodes the binary XML at [begin, end) of chunk (offsets into the chunk) into event; false
// when it is malformed.
bool DecodeEvent(std::span<const std::uint8_t> chunk, std::size_t begin, std::size_t end, EvtxEvent& event);

// The text of a typed value as the event log renders it ("" for a type without a text here).
std::u16string ValueText(std::uint8_t type, std::span<const std::uint8_t> bytes);

// The record's event type: audit success 8 and failure 16 from the keywords, else error 1
// (levels 1 and 2), warning 2 (level 3) or information 4.
WORD EventTypeOf(const EvtxEvent& event);

// The record layout of the event (EVENTLOGRECORD with its variable parts), written to out.
void BuildEventRecord(const EvtxEvent& event, std::vector<std::uint8_t>& out);

} // namespace evtx
