#include "formats/W3CDirectives.h"

#include "core/MmioFile.h"

#include <cstring>
#include <unordered_map>

namespace {

constexpr std::size_t kReadSize = 65536;
// Directive lines are short; a "#" line without a line end for this long is no directive block
// (a binary or unrelated file that happens to begin with "#"), and reading on would hold the
// whole file in memory.
constexpr std::size_t kMaxDirectiveLine = 1 << 20;

// The file's bytes around a position, read as far as needed.
class Window {
public:
    explicit Window(MmioFile& reader) : reader_(reader) {}

    // Moves to offset; false when the file holds no byte there.
    bool At(std::uint64_t offset)
    {
        if (offset >= start_ && offset < start_ + bytes_.size()) {
            pos_ = static_cast<std::size_t>(offset - start_);
            return true;
        }
        bytes_.clear();
        start_ = offset;
        pos_ = 0;
        return ReadMore();
    }
    // Appends the next bytes of the file, dropping those before the position; false when
    // there are none.
    bool ReadMore()
    {
        bytes_.erase(0, pos_);
        start_ += pos_;
        pos_ = 0;
        if (!reader_.Seek(start_ + bytes_.size()))
            return false;
        const std::size_t old = bytes_.size();
        bytes_.resize(old + kReadSize);
        const std::size_t n = reader_.Read(bytes_.data() + old, kReadSize);
        bytes_.resize(old + n);
        return n > 0;
    }
    // The bytes from the position on.
    const char* Data() const { return bytes_.data() + pos_; }
    std::size_t Size() const { return bytes_.size() - pos_; }

private:
    MmioFile& reader_;
    std::uint64_t start_ = 0;
    std::size_t pos_ = 0;
    std::string bytes_;
};

std::string WithoutCarriageReturns(const char* begin, const char* end)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(end - begin));
    for (const char* p = begin; p < end; ++p)
        if (*p != '\r')
            text += *p;
    return text;
}

void AppendFieldNames(const std::string& text, std::vector<std::string>& fieldNames)
{
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            fieldNames.push_back(text.substr(start, i - start));
    }
}

} // namespace

bool ReadW3CDirectives(MmioFile& reader, char lineEnd, std::uint64_t& dataOffset, std::vector<std::string>& fieldNames,
                       std::vector<W3CDirective>* directives)
{
    Window window(reader);
    std::unordered_map<std::string, std::size_t> known;
    // Editors and some servers begin a UTF-8 file with its byte order mark; the directives
    // follow it, and offsets still count from the file's first byte.
    std::uint64_t offset = 0;
    if (window.At(0) && window.Size() >= 3 && std::memcmp(window.Data(), "\xEF\xBB\xBF", 3) == 0)
        offset = 3;
    for (;;) {
        if (!window.At(offset))
            return false;
        if (window.Data()[0] != '#') {
            dataOffset = offset;
            return true;
        }
        const char* found;
        std::size_t searched = 0;
        while (!(found = static_cast<const char*>(
                     std::memchr(window.Data() + searched, lineEnd, window.Size() - searched)))) {
            searched = window.Size();
            if (searched > kMaxDirectiveLine || !window.ReadMore())
                return false;
        }
        const char* line = window.Data() + 1;
        const auto* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<std::size_t>(found - line)));
        W3CDirective directive;
        directive.name = WithoutCarriageReturns(line, colon ? colon : found);
        if (colon)
            directive.text = WithoutCarriageReturns(colon + 1, found);
        offset += static_cast<std::uint64_t>(found - window.Data()) + 1;

        if (directive.name == "Fields")
            AppendFieldNames(directive.text, fieldNames);
        if (directives) {
            const auto [it, added] = known.emplace(directive.name, directives->size());
            if (added)
                directives->push_back(std::move(directive));
            else
                (*directives)[it->second].text = std::move(directive.text);
        }
    }
}
