// Fuzzes the message file reader and the message formatter. The first byte chooses what the
// rest is: a PE image, a bare message table, or a message text with its inserts.

#include "platform/MessageFormatter.h"
#include "platform/MessageModule.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

const std::vector<MessageInsert>& Inserts()
{
    // Texts that read as counts too, for the widths and precisions taken from inserts.
    static const std::u16string texts[] = {u"alpha", u"12", u"-3", u"", u"\u00e9\u20ac", u"99999999", u"2000000000"};
    static std::vector<MessageInsert> inserts = [] {
        std::vector<MessageInsert> v;
        for (const auto& t : texts)
            v.push_back(MessageInsert::Text(t));
        v.push_back(MessageInsert::Number(0xFFFFFFFFFFFFFFFFull));
        v.push_back(MessageInsert::Number(42));
        v.push_back(MessageInsert{});
        return v;
    }();
    return inserts;
}

void FormatAll(std::u16string_view text, std::uint8_t flags)
{
    MessageFormatOptions options;
    options.ignoreInserts = flags & 1;
    options.maxWidth = (flags & 2) ? 0xFF : 0;
    options.capacity = (flags & 4) ? 64 : 32766;
    std::u16string out;
    DWORD error = 0;
    FormatMessageText(text, Inserts(), options, out, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    const std::uint8_t flags = data[0] >> 2;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::u16string text;
    DWORD error = 0;

    if (mode == 0) {
        auto module = MessageModule::FromImage(rest, error);
        if (!module)
            return 0;
        std::u16string out;
        for (DWORD id : {0u, 1u, 2u, 3u, 100u, 1000u, 0x40000001u, 0xC0000010u, 0xFFFFFFFFu}) {
            MessageFormatOptions options;
            options.maxWidth = 0xFF;
            options.capacity = 4096;
            FormatMessageFrom(module.get(), (flags & 1) != 0, id, Inserts(), options, out, error);
        }
    } else if (mode == 1) {
        // Ids around the table's first blocks, plus a few fixed ones.
        std::vector<DWORD> ids{0, 1, 0xFFFFFFFFu};
        for (std::size_t b = 0; b < 4 && 4 + b * 12 + 8 <= rest.size(); ++b) {
            const std::uint8_t* p = rest.data() + 4 + b * 12;
            const DWORD low = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
            for (DWORD k = 0; k < 3; ++k)
                ids.push_back(low + k);
        }
        for (DWORD id : ids)
            if (FindMessageInTable(rest, id, text))
                FormatAll(text, flags);
    } else {
        for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
            text += static_cast<char16_t>(rest[i] | (rest[i + 1] << 8));
        FormatAll(text, flags);
    }
    return 0;
}
