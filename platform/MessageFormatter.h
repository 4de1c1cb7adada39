#pragma once
// The platform's message formatter: a message text from a message file or from the system's
// message table, with its escapes resolved and its inserts filled in.
//
// Escapes (after "%"):
//   1 to 99, optionally followed by !printf format! (default !s!): an insert. A "*"
//      for width or precision takes the next insert number, so %1!*.*s! takes the width from
//      insert 1, the precision from insert 2 and the text from insert 3.
//   0: ends the message (no further text, no line break).
//   n: a hard line break (CR LF), kept whatever the width option.
//   r: CR.  t: a tab.  b: a blank.  "%" followed by a blank, ".", "!" or "%": that character;
//   any other character: that character without the "%". A "%" at the very end ends the text.
// Line breaks of the text itself (CR LF, a lone LF or a lone CR) are kept with maxWidth 0;
// any other maxWidth (the platform's 0xFF) turns each into one blank and adds no line break.
//
// Inserts are texts or numbers. A text insert is always written as text, whatever the
// conversion (the platform would print the text's address under a numeric one); its width pads
// and its precision cuts. A number under %s is written in decimal, under %c as the character
// of its low 16 bits. Integer conversions d i u x X o p take the platform's sizes: 32 bits
// unless the length says h (16), hh (8), ll, I64, I, j, z, t or q (64). Floating-point
// conversions are not supported by the platform either; they write the insert as %s would.
// A missing insert (beyond those given, or of kind None) writes nothing at all.
// With ignoreInserts every insert with its format is copied unchanged.

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

class MessageModule;

namespace message_error {
// The output does not fit the room given (the platform's "insufficient buffer").
inline constexpr DWORD InsufficientBuffer = 34; // ERANGE
// An insert format without its closing "!".
inline constexpr DWORD InvalidParameter = 22; // EINVAL
} // namespace message_error

struct MessageInsert {
    enum class Kind { None, Text, Number };
    Kind kind = Kind::None;
    std::u16string_view text;
    std::uint64_t number = 0;

    static MessageInsert Text(std::u16string_view t) { return MessageInsert{Kind::Text, t, 0}; }
    static MessageInsert Number(std::uint64_t n) { return MessageInsert{Kind::Number, {}, n}; }
};

struct MessageFormatOptions {
    bool ignoreInserts = false;
    // 0: keep the text's line breaks; otherwise (0xFF) each becomes a blank.
    unsigned maxWidth = 0;
    // The most characters the result may hold (the output buffer's room less its NUL).
    std::size_t capacity = std::numeric_limits<std::size_t>::max();
};

// Formats one message text. False with error = InsufficientBuffer or InvalidParameter.
bool FormatMessageText(std::u16string_view text, std::span<const MessageInsert> inserts,
                       const MessageFormatOptions& options, std::u16string& out, DWORD& error);

// The system's message table: the platform's error texts (errno descriptions, in English).
// False for a code that has none.
bool SystemMessageText(DWORD code, std::u16string& text);

// Message id from the module (null: none) and, when fromSystem is set and the module has no
// such message, from the system's table. False with error: the module's lookup error
// (message_error::NoMessageTable, MessageNotFound) or the formatter's.
bool FormatMessageFrom(const MessageModule* module, bool fromSystem, DWORD id, std::span<const MessageInsert> inserts,
                       const MessageFormatOptions& options, std::u16string& out, DWORD& error);
