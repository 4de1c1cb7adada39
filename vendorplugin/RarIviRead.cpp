// Reading the lines of RarIvi files: the three line-header versions, the recovery from a
// corrupt version 10 header, names by reference, and the message with its parameters.

#include "platform/SystemError.h"
#include "vendorplugin/ByteText.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/RarIviLine.h"
#include "vendorplugin/VendorTimeText.h"

#include <cstring>
#include <stdexcept>

using namespace rarivi;

namespace {

constexpr std::uint32_t kMaxSkip = 0x800000;

std::string Code()
{
    return std::to_string(GetLastError());
}

bool IsPrintable(std::uint8_t c)
{
    return c >= 0x20 && c < 0x7F;
}

// The variable part shared by versions 9 and 10: indent, thread, mask, the context values the
// mask names and the time stamp. False when it runs past the bytes.
bool ReadVariableFields(const std::uint8_t* p, std::size_t n, std::size_t& pos, RarIviLine& line)
{
    std::uint32_t indent = 0;
    if (!ReadVarInt(p, n, pos, indent) || !ReadVarInt(p, n, pos, line.threadId) || pos >= n)
        return false;
    line.indent = static_cast<std::uint16_t>(indent);
    const std::uint8_t mask = p[pos++];
    for (int bit = 0; bit < 8; ++bit) {
        line.context[bit] = 0;
        if ((mask & (1u << bit)) && !ReadVarInt(p, n, pos, line.context[bit]))
            return false;
    }
    if (n - pos < 8)
        return false;
    line.time = U64(p + pos);
    pos += 8;
    return true;
}

// The "[BINARY:" block of bytes that are no text.
std::string BinaryBlock(const std::uint8_t* data, std::size_t n)
{
    std::string block = "[BINARY:";
    PrintableText(data, n, block);
    block += " - ";
    HexDump(data, n, block);
    block += "]";
    return block;
}

} // namespace

int RarIvi::ReadLineHeader(MmioFile& stream, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    info = LineInfo{};
    line.text.clear();
    line.fileName.clear();
    line.formatId = 0;
    if (version_ <= 8)
        return ReadLineHeaderV8(stream, line, info);
    if (version_ == 9)
        return ReadLineHeaderV9(stream, line, info);
    return ReadLineHeaderV10(stream, offset, line, info);
}

int RarIvi::ReadLineHeaderV8(MmioFile& stream, RarIviLine& line, LineInfo& info)
{
    std::uint8_t b[36];
    if (stream.Read(b, sizeof b) < sizeof b)
        return 0;
    const std::uint32_t w = U32(b + 6);
    const std::uint32_t length = U16(b);
    const std::uint32_t trailer = b[15];
    // The header, the message and the trailer must fit the line.
    if (!IsValidCheckWord(w) || length < sizeof b || length + trailer > (w & 0xFFFFF))
        return -1;
    line.topicId = U16(b + 10);
    line.level = U16(b + 12);
    line.type = TypeOfCode(b[14]);
    line.line = U16(b + 16);
    line.indent = U16(b + 18);
    line.threadId = U32(b + 20);
    line.context[0] = U32(b + 24);
    std::fill(line.context + 1, line.context + 8, 0u);
    line.time = U64(b + 28);
    info.headerLength = length;
    info.trailerLength = trailer;
    info.messageLength = (w & 0xFFFFF) - trailer - length;
    return 1;
}

int RarIvi::ReadLineHeaderV9(MmioFile& stream, RarIviLine& line, LineInfo& info)
{
    std::uint8_t b[74];
    if (stream.Read(b, 17) < 17)
        return 0;
    const std::uint32_t length = U16(b);
    const std::uint32_t w = U32(b + 6);
    const std::uint32_t trailer = b[14];
    if (length > sizeof b || length < 17 || !IsValidCheckWord(w) || length + trailer > (w & 0xFFFFF))
        return -1;
    if (length > 17 && stream.Read(b + 17, length - 17) < length - 17)
        return 0;
    line.topicId = U16(b + 10);
    line.level = b[12];
    line.type = TypeOfCode(b[13]);
    line.line = U16(b + 15);
    std::size_t pos = 0;
    if (!ReadVariableFields(b + 17, length - 17, pos, line))
        return -1;
    info.headerLength = length;
    info.trailerLength = trailer;
    info.messageLength = (w & 0xFFFFF) - trailer - length;
    return 1;
}

int RarIvi::ReadLineHeaderV10(MmioFile& stream, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    std::uint8_t b[1206];
    if (const std::size_t got = stream.Read(b, 20); got < 20) {
        line.text =
            "[Read failed, result=" + std::to_string(got) + ", error=" + Code() + ", RarIvi::ReadLineHeaderV10]";
        line.type = kCorruptMessage;
        return 0;
    }
    const std::uint32_t length = U16(b);
    const std::uint32_t w = U32(b + 6);
    const std::uint32_t total = w & 0xFFFFF;
    if (length > sizeof b || length < 20 || !IsValidCheckWord(w) || length > total)
        return ReadCorruptLineHeaderV10(stream, offset, line, info);
    if (length > 20) {
        if (const std::size_t got = stream.Read(b + 20, length - 20); got < length - 20) {
            line.text = "[Reading rest of fields failed, result=" + std::to_string(got) + ", error=" + Code() +
                        ", RarIvi::ReadLineHeaderV10]";
            line.type = kCorruptMessage;
            return 0;
        }
    }
    line.topicId = U16(b + 10);
    line.level = b[12] & 0x7F;
    const bool namesFormat = (b[12] & 0x80) != 0;
    line.type = TypeOfCode(b[13]);
    const std::uint32_t fileReference = U32(b + 14);
    line.line = U16(b + 18);

    const std::uint8_t* p = b + 20;
    const std::size_t n = length - 20;
    std::size_t pos = 0;
    bool sound = ReadVariableFields(p, n, pos, line);
    if (sound && fileReference <= kMaxInlineName) {
        sound = n - pos >= fileReference;
        if (sound) {
            line.fileName.assign(reinterpret_cast<const char*>(p + pos), fileReference);
            pos += fileReference;
        }
    }
    std::uint32_t functionReference = 0;
    if (sound && (sound = n - pos >= 4)) {
        functionReference = U32(p + pos);
        pos += 4;
    }
    if (sound && functionReference >= 1 && functionReference <= kMaxInlineName &&
        (sound = n - pos >= functionReference)) {
        line.text.assign(reinterpret_cast<const char*>(p + pos), functionReference);
        pos += functionReference;
    }
    std::uint8_t a = 0;
    std::uint32_t formatBytes = 0;
    if (sound && namesFormat && (sound = n - pos >= 5)) {
        a = p[pos];
        formatBytes = U32(p + pos + 1);
    }
    const bool formatInLine = namesFormat && a != 0 && formatBytes != 0;
    // The format text must fit the line as well.
    if (!sound || (formatInLine && formatBytes > total - length))
        return ReadCorruptLineHeaderV10(stream, offset, line, info);

    info.headerLength = length;
    info.messageLength = total - length;
    info.fileReference = fileReference;
    info.functionReference = functionReference;
    if (formatInLine) {
        std::string format(formatBytes, '\0');
        if (stream.Read(format.data(), formatBytes) < formatBytes)
            return 0;
        {
            ScopedLock lock(section_);
            formatTexts_[offset] = std::move(format);
        }
        line.formatId = offset;
        info.headerLength += formatBytes;
        info.messageLength -= formatBytes;
    } else if (namesFormat) {
        line.formatId = formatBytes;
    }
    return 1;
}

int RarIvi::ReadCorruptLineHeaderV10(MmioFile& stream, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    for (std::uint32_t i = 1;;) {
        std::uint8_t b[20];
        if (!stream.Seek(std::uint64_t{offset} + i)) {
            line.text = "[EOF reached while seeking corrupted line header, skippedBytes=" + std::to_string(i) + "]";
            line.type = kCorruptMessage;
            return -1;
        }
        if (stream.Read(b, sizeof b) < sizeof b) {
            line.text = "[EOF reached while reading corrupted line header, skippedBytes=" + std::to_string(i) + "]";
            line.type = kCorruptMessage;
            return -1;
        }
        ++i;
        if (i >= kMaxSkip) {
            line.text = "[Max bytes reached while attempting to skip corrupted line header, skippedBytes=" +
                        std::to_string(kMaxSkip) + ", RarIvi::ReadCorruptLineHeaderV10]";
            line.type = kCorruptMessage;
            return -1;
        }
        const std::uint32_t w = U32(b + 6);
        if (IsValidCheckWord(w) && IsValidCheckWord(U32(b + 2)) && (w & 0xFFFFF) != 0xFFFFF) {
            line.Clear();
            info = LineInfo{};
            info.headerLength = i - 1;
            return 1;
        }
    }
}

bool RarIvi::ResolveName(std::uint32_t reference, std::unordered_map<std::uint32_t, std::string>& cache, bool file,
                         RarIviLine& line)
{
    const char* kind = file ? "file name" : "function name";
    if (const auto it = cache.find(reference); it != cache.end()) {
        (file ? line.fileName : line.text) = it->second;
        return true;
    }
    if (!stream_.Seek(reference)) {
        line.text = std::string("[Seeking to ") + kind + " line failed, error=" + Code() + ", RarIvi::GetLineHeader]";
        line.type = kCorruptMessage;
        return false;
    }
    RarIviLine named(this);
    LineInfo namedInfo;
    if (ReadLineHeader(stream_, reference, named, namedInfo) != 1) {
        line.text =
            std::string("[Reading ") + kind + " line header failed, error=" + Code() + ", RarIvi::GetLineHeader]";
        line.type = kCorruptMessage;
        return false;
    }
    // A name stands in the line that a reference names; a reference on is no name.
    if (file) {
        if (namedInfo.fileReference > kMaxInlineName) {
            line.text = "[FILE NAME BAD FILE FORMAT]";
            line.fileName.clear();
        } else {
            line.fileName = named.fileName;
            cache[reference] = named.fileName;
        }
    } else if (namedInfo.functionReference > kMaxInlineName) {
        line.text = "[FUNCTION NAME BAD FILE FORMAT]";
    } else {
        line.text = named.text;
        cache[reference] = named.text;
    }
    return true;
}

bool RarIvi::GetLineHeader(std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    line.text.clear();
    if (!stream_.Seek(offset) || ReadLineHeader(stream_, offset, line, info) != 1)
        return false;
    if (info.fileReference > kMaxInlineName && !ResolveName(info.fileReference, fileNameCache_, true, line))
        return false;
    if (functionNames_ || line.type == 4 || line.type == 5) {
        if (info.functionReference > kMaxInlineName &&
            !ResolveName(info.functionReference, functionNameCache_, false, line))
            return false;
        if (info.functionReference != 0 && (info.messageLength != 0 || line.formatId != 0))
            line.text += ": ";
    }
    if (!stream_.Seek(std::uint64_t{offset} + info.headerLength)) {
        line.text = "[Seeking to next message offset failed, error=" + Code() + ", RarIvi::GetLineHeader]";
        line.type = kCorruptMessage;
        return false;
    }
    return true;
}

bool RarIvi::GetEntry(std::uint32_t n, RarIviLine& line)
{
    ScopedLock lock(section_);
    line.entryNumber = n;
    if (n >= lineOffsets_.size()) {
        line.Clear();
        FormatMsgPrefix(line);
        return true;
    }
    LineInfo info;
    auto fail = [&](std::string text) {
        if (!text.empty())
            line.text += text;
        line.type = kCorruptMessage;
        line.text = CodePageToUtf8(line.text);
        FormatMsgPrefix(line);
        return false;
    };
    try {
        if (!GetLineHeader(lineOffsets_[n], line, info))
            return fail("");
    } catch (const std::exception& e) {
        line.text = std::string("[Corrupt line header error=") + e.what() + ", RarIvi::GetEntry]";
        return fail("");
    } catch (...) {
        line.text = "[Corrupt line header, RarIvi::GetEntry]";
        return fail("");
    }
    const std::uint32_t m = info.messageLength;
    if (line.formatId != 0) {
        if (const auto it = formatTexts_.find(line.formatId); it != formatTexts_.end())
            line.text += it->second;
        if (m != 0) {
            // The parameters are followed by one zero byte, so every text in them ends.
            parameters_.assign(m + 1, 0);
            const std::size_t got = stream_.Read(parameters_.data(), m);
            if (got < m)
                return fail(got == 0
                                ? "[EOF reached while reading parameter values.]"
                                : "[Reading parameter values failed, result=" + std::to_string(got) +
                                      ", msgLength=" + std::to_string(m) + ", error=" + Code() + ", RarIvi::GetEntry]");
            const std::uint8_t* p = parameters_.data();
            std::string& text = line.text;
            std::size_t pos = 0;
            for (std::size_t o = text.find("{}"); o != std::string::npos;) {
                if (p[pos] != 0 && !IsPrintable(p[pos])) {
                    text.replace(o, 2, BinaryBlock(p + pos, m - pos + 1));
                    pos = m;
                    break;
                }
                const std::size_t length = std::strlen(reinterpret_cast<const char*>(p + pos));
                text.replace(o, 2, reinterpret_cast<const char*>(p + pos), length);
                pos += length;
                if (pos + 1 <= m)
                    ++pos;
                o = text.find("{}", o + length);
            }
            if (pos < m) {
                if (IsPrintable(p[pos]))
                    text += reinterpret_cast<const char*>(p + pos);
                else
                    text += BinaryBlock(p + pos, m - pos + 1);
            }
        }
    } else if (m != 0) {
        const std::size_t before = line.text.size();
        line.text.resize(before + m);
        const std::size_t got = stream_.Read(line.text.data() + before, m);
        if (got < m) {
            line.text.resize(before);
            return fail(got == 0 ? "[EOF reached while reading raw message.  RarIvi::GetEntry]"
                                 : "[Reading raw message failed, result=" + std::to_string(got) + ", msgLength=" +
                                       std::to_string(m) + ", error=" + Code() + ", RarIvi::GetEntry]");
        }
    }
    if (const std::uint32_t t = info.trailerLength; t != 0) {
        char name[256];
        const std::size_t got = stream_.Read(name, t);
        if (got < t)
            return fail(got == 0 ? "[EOF reached while reading post file name.]"
                                 : "[Reading post file name failed, result=" + std::to_string(got) + ", msgLength=" +
                                       std::to_string(m) + ", error=" + Code() + ", RarIvi::GetEntry]");
        line.fileName.assign(name, strnlen(name, t));
    }
    line.text = CodePageToUtf8(line.text);
    line.fileName = CodePageToUtf8(line.fileName.substr(0, line.fileName.find('\0')));
    FormatMsgPrefix(line);
    return true;
}

void RarIvi::FormatMsgPrefix(RarIviLine& line)
{
    const int type = line.type >= 0 && line.type < kTypeCount ? line.type : kUnknown;
    std::string prefix = TypePrefix(type);
    if (type == 0 || type == 1)
        prefix += PrefixDateTime(line.time, TimeZoneBias()) + "] ";
    line.text.insert(0, prefix);
    if (type == 3)
        line.text += std::to_string(line.context[0]);
}
