// Reading the lines of RarIvi files: the three line-header versions, the recovery from a
// corrupt version 10 header, names by reference, and the message with its parameters.

#include "platform/SystemError.h"
#include "vendorplugin/ByteText.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/RarIviLine.h"
#include "vendorplugin/VendorTimeText.h"

#include <algorithm>
#include <cerrno>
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

// ReadVariableFields with one check at the end, kScanLeast bytes being readable at the line
// (v is past its fixed part): positions only grow, so a field past the n bytes leaves the last
// one past them too. False, with nothing written, for an integer of unknown form or fields that
// run past the bytes; the full reading then decides.
bool ReadVariableFieldsQuick(const std::uint8_t* v, std::size_t n, std::size_t& pos, RarIviLine& line)
{
    // The values go straight into the line (a local array copied over would stall on its
    // stores), and the old ones come back when the full reading has to decide.
    std::uint32_t before[8];
    std::memcpy(before, line.context, sizeof before);
    std::fill(std::begin(line.context), std::end(line.context), 0u);
    bool unknown = false;
    std::size_t q = 0;
    const std::uint32_t indent = ScanVarInt(v, q, unknown);
    const std::uint32_t threadId = ScanVarInt(v, q, unknown);
    for (unsigned mask = v[q++]; mask != 0; mask &= mask - 1)
        line.context[__builtin_ctz(mask)] = ScanVarInt(v, q, unknown);
    if (unknown || n < q || n - q < 8) {
        std::memcpy(line.context, before, sizeof before);
        return false;
    }
    line.indent = static_cast<std::uint16_t>(indent);
    line.threadId = threadId;
    line.time = U64(v + q);
    pos = q + 8;
    return true;
}

// The "[BINARY:" block of bytes that are no text.
void AppendBinaryBlock(const std::uint8_t* data, std::size_t n, std::string& out)
{
    out += "[BINARY:";
    PrintableText(data, n, out);
    out += " - ";
    HexDump(data, n, out);
    out += "]";
}

std::string BinaryBlock(const std::uint8_t* data, std::size_t n)
{
    std::string block;
    AppendBinaryBlock(data, n, block);
    return block;
}

} // namespace

int RarIvi::ReadLineHeader(std::uint16_t version, RarIviWindow& file, std::uint32_t offset, RarIviLine& line,
                           LineInfo& info)
{
    info = LineInfo{};
    line.text.clear();
    line.fileName.clear();
    line.formatId = 0;
    if (version <= 8)
        return ReadLineHeaderV8(file, offset, line, info);
    if (version == 9)
        return ReadLineHeaderV9(file, offset, line, info);
    return ReadLineHeaderV10(file, offset, line, info);
}

int RarIvi::ReadLineHeaderV8(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    constexpr std::size_t kSize = 36;
    std::size_t got;
    const std::uint8_t* b = file.Bytes(offset, kSize, got);
    if (got < kSize)
        return 0;
    const std::uint32_t w = U32(b + 6);
    const std::uint32_t length = U16(b);
    const std::uint32_t trailer = b[15];
    // The header, the message and the trailer must fit the line.
    if (!IsValidCheckWord(w) || length < kSize || length + trailer > (w & 0xFFFFF))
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

int RarIvi::ReadLineHeaderV9(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    constexpr std::uint32_t kFixed = 17;
    constexpr std::uint32_t kMaxLength = 74;
    std::size_t got;
    const std::uint8_t* b = file.Bytes(offset, kFixed, got);
    if (got < kFixed)
        return 0;
    const std::uint32_t length = U16(b);
    const std::uint32_t w = U32(b + 6);
    const std::uint32_t trailer = b[14];
    if (length > kMaxLength || length < kFixed || !IsValidCheckWord(w) || length + trailer > (w & 0xFFFFF))
        return -1;
    if (length > kFixed && ((b = file.Bytes(offset, length, got)), got < length))
        return 0;
    line.topicId = U16(b + 10);
    line.level = b[12];
    line.type = TypeOfCode(b[13]);
    line.line = U16(b + 15);
    std::size_t pos = 0;
    if (!ReadVariableFields(b + kFixed, length - kFixed, pos, line))
        return -1;
    info.headerLength = length;
    info.trailerLength = trailer;
    info.messageLength = (w & 0xFFFFF) - trailer - length;
    return 1;
}

int RarIvi::ReadLineHeaderV10(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    constexpr std::uint32_t kFixed = 20;
    constexpr std::uint32_t kMaxLength = 1206;
    std::size_t got;
    const std::uint8_t* b = file.Bytes(offset, kFixed, got);
    if (got < kFixed) {
        line.text =
            "[Read failed, result=" + std::to_string(got) + ", error=" + Code() + ", RarIvi::ReadLineHeaderV10]";
        line.type = kCorruptMessage;
        return 0;
    }
    const std::uint32_t length = U16(b);
    const std::uint32_t w = U32(b + 6);
    const std::uint32_t total = w & 0xFFFFF;
    if (length > kMaxLength || length < kFixed || !IsValidCheckWord(w) || length > total)
        return ReadCorruptLineHeaderV10(file, offset, line, info);
    if (length > kFixed && ((b = file.Bytes(offset, length, got)), got < length)) {
        // What a read of the rest of the fields alone would have answered.
        const std::size_t rest = got > kFixed ? got - kFixed : 0;
        line.text = "[Reading rest of fields failed, result=" + std::to_string(rest) + ", error=" + Code() +
                    ", RarIvi::ReadLineHeaderV10]";
        line.type = kCorruptMessage;
        return 0;
    }
    line.topicId = U16(b + 10);
    line.level = b[12] & 0x7F;
    const bool namesFormat = (b[12] & 0x80) != 0;
    line.type = TypeOfCode(b[13]);
    const std::uint32_t fileReference = U32(b + 14);
    line.line = U16(b + 18);

    const std::uint8_t* p = b + kFixed;
    const std::size_t n = length - kFixed;
    std::size_t pos = 0;
    std::size_t held = 0;
    file.Held(offset, held);
    bool sound =
        (held >= kScanLeast && ReadVariableFieldsQuick(p, n, pos, line)) || ReadVariableFields(p, n, pos, line);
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
        return ReadCorruptLineHeaderV10(file, offset, line, info);

    info.headerLength = length;
    info.messageLength = total - length;
    info.fileReference = fileReference;
    info.functionReference = functionReference;
    if (formatInLine) {
        const std::uint8_t* format = file.Bytes(std::uint64_t{offset} + length, formatBytes, got);
        if (got < formatBytes)
            return 0;
        {
            ScopedLock lock(section_);
            formatTexts_.Set(offset, std::string_view(reinterpret_cast<const char*>(format), formatBytes));
        }
        line.formatId = offset;
        info.headerLength += formatBytes;
        info.messageLength -= formatBytes;
    } else if (namesFormat) {
        line.formatId = formatBytes;
    }
    return 1;
}

int RarIvi::ReadCorruptLineHeaderV10(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    for (std::uint32_t i = 1;;) {
        constexpr std::size_t kSize = 20;
        if (!file.IsOpen()) {
            line.text = "[EOF reached while seeking corrupted line header, skippedBytes=" + std::to_string(i) + "]";
            line.type = kCorruptMessage;
            return -1;
        }
        std::size_t got;
        const std::uint8_t* b = file.Bytes(std::uint64_t{offset} + i, kSize, got);
        if (got < kSize) {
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

bool RarIvi::ResolveName(std::uint32_t reference, RarIviTextMap& cache, bool file, RarIviLine& line, bool& plain)
{
    if (RarIviTextMap::Text name; cache.Find(reference, name)) {
        // Cleared and appended: a shorter path than the replace that assigning a view takes.
        std::string& to = file ? line.fileName : line.text;
        to.clear();
        to.append(name.text);
        plain = name.ascii && (file || !name.brace);
        return true;
    }
    plain = false;
    return ReadName(reference, cache, file, line);
}

// A name not in the cache yet: read from the line that the reference names.
bool RarIvi::ReadName(std::uint32_t reference, RarIviTextMap& cache, bool file, RarIviLine& line)
{
    const char* kind = file ? "file name" : "function name";
    if (!stream_.IsOpen()) {
        line.text = std::string("[Seeking to ") + kind + " line failed, error=" + Code() + ", RarIvi::GetLineHeader]";
        line.type = kCorruptMessage;
        return false;
    }
    RarIviLine named(this);
    LineInfo namedInfo;
    errno = 0;
    if (ReadLineHeader(version_, stream_, reference, named, namedInfo) != 1) {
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
            cache.Set(reference, named.fileName);
        }
    } else if (namedInfo.functionReference > kMaxInlineName) {
        line.text = "[FUNCTION NAME BAD FILE FORMAT]";
    } else {
        line.text = named.text;
        cache.Set(reference, named.text);
    }
    return true;
}

bool RarIvi::GetLineHeader(std::uint32_t offset, RarIviLine& line, LineInfo& info)
{
    line.text.clear();
    // The error codes in the texts are those of the reads that failed.
    errno = 0;
    if (!stream_.IsOpen() || ReadLineHeader(version_, stream_, offset, line, info) != 1)
        return false;
    if (info.fileReference > kMaxInlineName &&
        !ResolveName(info.fileReference, fileNameCache_, true, line, info.fileAscii))
        return false;
    // A function name in the line is looked at when the entry is read.
    info.textPlain = line.text.empty();
    if (functionNames_ || line.type == 4 || line.type == 5) {
        if (info.functionReference > kMaxInlineName &&
            !ResolveName(info.functionReference, functionNameCache_, false, line, info.textPlain))
            return false;
        if (info.functionReference != 0 && (info.messageLength != 0 || line.formatId != 0))
            line.text += ": ";
    }
    if (!stream_.IsOpen()) {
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
    // A read that fails part way shows only what this line gave, whatever was read before.
    line.Clear();
    if (n >= lineOffsets_.Size()) {
        FormatMsgPrefix(line);
        return true;
    }
    LineInfo info;
    auto fail = [&](std::string text) {
        if (!text.empty())
            line.text += text;
        line.type = kCorruptMessage;
        ToUtf8(line.text);
        FormatMsgPrefix(line);
        return false;
    };
    try {
        if (!GetLineHeader(static_cast<std::uint32_t>(lineOffsets_[n]), line, info))
            return fail("");
    } catch (const std::exception& e) {
        line.text = std::string("[Corrupt line header error=") + e.what() + ", RarIvi::GetEntry]";
        return fail("");
    } catch (...) {
        line.text = "[Corrupt line header, RarIvi::GetEntry]";
        return fail("");
    }
    const std::uint32_t m = info.messageLength;
    const std::uint64_t data = lineOffsets_[n] + info.headerLength;
    std::size_t got = 0;
    // Whether the text is known to need no conversion.
    bool ascii = false;
    if (line.formatId != 0) {
        // An unknown format text reads as an empty one.
        RarIviTextMap::Text format;
        formatTexts_.Find(line.formatId, format);
        // With no '{' before the format text, only the format text's own "{}" can be replaced, so
        // it is copied piece by piece with the parameters in place of them.
        const bool formatOnly = m != 0 && (info.textPlain || line.text.find('{') == std::string::npos);
        ascii = info.textPlain && format.ascii;
        if (!formatOnly)
            line.text += format.text;
        if (m != 0) {
            const std::uint8_t* bytes = stream_.Bytes(data, m, got);
            if (got < m && formatOnly)
                line.text += format.text;
            if (got < m)
                return fail(got == 0
                                ? "[EOF reached while reading parameter values.]"
                                : "[Reading parameter values failed, result=" + std::to_string(got) +
                                      ", msgLength=" + std::to_string(m) + ", error=" + Code() + ", RarIvi::GetEntry]");
            std::string& text = line.text;
            if (formatOnly) {
                // Straight from the window: a parameter ends at a zero byte or where the
                // parameters end, as at the zero byte that follows them.
                auto first = [&](std::size_t i) { return i < m ? bytes[i] : std::uint8_t{0}; };
                auto length = [&](std::size_t i) { return strnlen(reinterpret_cast<const char*>(bytes + i), m - i); };
                auto binary = [&](std::size_t i) {
                    parameters_.assign(bytes + i, bytes + m);
                    parameters_.push_back(0);
                    AppendBinaryBlock(parameters_.data(), parameters_.size(), text);
                };
                // The parameters' bytes hold all that comes of them (a binary block is ASCII).
                ascii = ascii && !AnyHighByte({reinterpret_cast<const char*>(bytes), m}, false);
                const std::string_view f = format.text;
                std::size_t pos = 0;
                std::size_t from = 0;
                for (const std::uint32_t o : format.holes) {
                    text.append(f.data() + from, o - from);
                    from = o + 2;
                    if (first(pos) != 0 && !IsPrintable(first(pos))) {
                        binary(pos);
                        pos = m;
                        break;
                    }
                    const std::size_t size = length(pos);
                    text.append(reinterpret_cast<const char*>(bytes + pos), size);
                    pos += size;
                    if (pos + 1 <= m)
                        ++pos;
                }
                text.append(f.data() + from, f.size() - from);
                if (pos < m) {
                    if (IsPrintable(bytes[pos]))
                        text.append(reinterpret_cast<const char*>(bytes + pos), length(pos));
                    else
                        binary(pos);
                }
            } else {
                ascii = false;
                // The parameters are followed by one zero byte, so every text in them ends.
                parameters_.resize(m + 1);
                std::memcpy(parameters_.data(), bytes, m);
                parameters_[m] = 0;
                const std::uint8_t* p = parameters_.data();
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
        }
    } else if (m != 0) {
        const std::uint8_t* bytes = stream_.Bytes(data, m, got);
        if (got < m)
            return fail(got == 0 ? "[EOF reached while reading raw message.  RarIvi::GetEntry]"
                                 : "[Reading raw message failed, result=" + std::to_string(got) + ", msgLength=" +
                                       std::to_string(m) + ", error=" + Code() + ", RarIvi::GetEntry]");
        line.text.append(reinterpret_cast<const char*>(bytes), m);
        ascii = info.textPlain && !AnyHighByte({reinterpret_cast<const char*>(bytes), m}, false);
    } else {
        ascii = info.textPlain;
    }
    if (const std::uint32_t t = info.trailerLength; t != 0) {
        const auto* name = reinterpret_cast<const char*>(stream_.Bytes(data + m, t, got));
        if (got < t)
            return fail(got == 0 ? "[EOF reached while reading post file name.]"
                                 : "[Reading post file name failed, result=" + std::to_string(got) + ", msgLength=" +
                                       std::to_string(m) + ", error=" + Code() + ", RarIvi::GetEntry]");
        line.fileName.assign(name, strnlen(name, t));
        info.fileAscii = false;
    }
    if (!ascii)
        ToUtf8(line.text);
    if (!info.fileAscii)
        NameToUtf8(line.fileName);
    FormatMsgPrefix(line);
    return true;
}

void RarIvi::FormatMsgPrefix(RarIviLine& line)
{
    const int type = line.type >= 0 && line.type < kTypeCount ? line.type : kUnknown;
    if (type == 0 || type == 1)
        line.text.insert(0, TypePrefix(type) + PrefixDateTime(line.time, TimeZoneBias()) + "] ");
    else if (const char* prefix = TypePrefix(type); *prefix != '\0')
        line.text.insert(0, prefix);
    if (type == 3)
        line.text += std::to_string(line.context[0]);
}
