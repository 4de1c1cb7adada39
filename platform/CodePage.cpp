#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {

// iconv descriptors keep a state and are not shared between threads without a lock; a
// conversion of one short text at a time makes one descriptor under a mutex enough.
struct Converter {
    std::mutex mutex;
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

} // namespace

std::u16string AnsiToUtf16(std::string_view text)
{
    static Converter converter;
    std::u16string result;
    result.reserve(text.size());

    if (converter.cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: Latin-1 is right for all but 0x80-0x9F.
        for (unsigned char c : text)
            result += static_cast<char16_t>(c);
        return result;
    }

    std::lock_guard<std::mutex> lock(converter.mutex);
    iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t pos = 0;
    char out[512];
    while (pos < text.size()) {
        char* in = const_cast<char*>(text.data() + pos);
        std::size_t inLeft = text.size() - pos;
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        const std::size_t rc = iconv(converter.cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        for (const char* p = out; p + 1 < outPtr; p += 2)
            result += static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
        pos = text.size() - inLeft;
        if (rc == static_cast<std::size_t>(-1) && err != E2BIG) {
            // An undefined byte: the code point of the same value.
            result += static_cast<char16_t>(static_cast<unsigned char>(text[pos]));
            ++pos;
        }
    }
    return result;
}
