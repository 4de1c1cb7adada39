// Reading one line of a vendor log into an entry, and following the metadata chain.

#include "platform/DebugOut.h"
#include "vendorplugin/Aes256Cipher.h"
#include "vendorplugin/ByteText.h"
#include "vendorplugin/DecryptionKey.h"
#include "vendorplugin/QORVBody.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/QORVLogEntry.h"
#include "vendorplugin/VendorTimeText.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace qorv;

namespace {

// The top bit of a 32-bit string field tells a reference from a length. Without it the field gives
// the length of a string stored in the line itself; with it the low 31 bits are a file offset, so
// 0x80000400 refers to offset 1024. In major 2 that is the offset of a line, in major 3 that of
// another string's size word.
constexpr std::uint32_t kReference = 0x80000000u;

// Gives the routine name that goes into the text of a failed metadata read. The mask keeps the
// index inside the four names whatever byte comes in.
const char* MetadataRoutine(std::uint8_t typeByte)
{
    static const char* const kNames[4] = {"QORVLog::ReadAddPropertyLine", "QORVLog::ReadAddTopicLineV2",
                                          "QORVLog::ReadContextIdV2", "QORVLog::ReadAddSecurityContext"};
    return kNames[typeByte & 3];
}

// The flag byte's fields of a message line.
struct MessageFlags {
    // Size in bytes of the block of message parameters; the block itself comes later in the line.
    std::uint32_t parameterLength = 0;
    std::uint64_t threadId = 0;
    std::uint32_t sequence = 0;
    bool encrypted = false;
    // File offset of the security context line, which is also its key in securityContexts_. Filled
    // only for encrypted lines of major 2.
    std::uint32_t securityContext = 0;
};

// The first byte sets the width of what follows, so the order of reads is fixed. With flags 0x95,
// bits 0 and 1 give a one-byte parameter length, bits 2 and 3 a four-byte thread id, bits 4 and 5
// a 16-bit sequence number, 0x40 is clear and 0x80 marks the line as encrypted.
MessageFlags ReadFlags(BodyReader& r, bool major2)
{
    static constexpr std::size_t kParameterWidth[4] = {0, 1, 2, 4};
    // Code 3 stands for no stored thread id and takes no bytes.
    static constexpr std::size_t kThreadWidth[4] = {2, 4, 8, 0};
    MessageFlags f;
    const std::uint8_t flags = r.U8();
    r.Skip(1);
    f.parameterLength = static_cast<std::uint32_t>(r.Take(kParameterWidth[flags & 3]));
    f.threadId = r.Take(kThreadWidth[(flags >> 2) & 3]);
    switch ((flags >> 4) & 3) {
    case 0:
        f.sequence = r.U8();
        break;
    case 1:
        f.sequence = r.U16();
        break;
    case 2: {
        // A 24-bit number stored as its high byte and then 16 bits: 1 and 2 give 65538. The high
        // byte is read in a statement of its own because C++ does not fix the order in which the
        // operands of | are evaluated.
        const std::uint32_t high = r.U8();
        f.sequence = high << 16 | r.U16();
        break;
    }
    default:
        f.sequence = r.U32();
        break;
    }
    if (flags & 0x40)
        r.Skip(1);
    f.encrypted = (flags & 0x80) != 0;
    // An encrypted line carries eight more bytes in both majors, and they must be consumed even
    // where they are not used, or the time after them would be read from the wrong place.
    if (f.encrypted) {
        if (major2)
            f.securityContext = r.U32();
        else
            r.Skip(4);
        r.Skip(4);
    }
    return f;
}

// The flag byte's fields and the start of the fixed part that both majors share: time, topic,
// level with the exception flag, and one byte not interpreted.
MessageFlags ReadMessageHead(BodyReader& r, QORVLogEntry& e, bool major2)
{
    const MessageFlags flags = ReadFlags(r, major2);
    e.threadId = flags.threadId;
    e.sequence = flags.sequence;
    e.encrypted = flags.encrypted;
    e.time = NanosToFileTime(r.U64());
    e.topicId = r.U32();
    // The byte holds two things: 0x83 means level 3 with the exception flag set.
    const std::uint8_t level = r.U8();
    e.level = level & 0x7F;
    e.exception = (level & 0x80) != 0;
    r.Skip(1);
    return flags;
}

// Every "{}" of the text replaced by what the callback appends.
template <class Append>
void ReplacePlaceholders(std::string& text, std::string& out, Append append)
{
    // One pass from left to right, so a "{}" inside an appended value is not replaced again. The
    // output must be a different string from the text, since it is cleared first; the callers swap
    // the two afterwards.
    out.clear();
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("{}", from)) != std::string::npos; from = at + 2) {
        out.append(text, from, at - from);
        append(out);
    }
    out.append(text, from, std::string::npos);
}

std::string HexText(std::uint64_t value)
{
    // The longest result is "0x", 16 digits and the end mark, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Needs at least 16 bytes. The first three groups are printed as numbers, the last eight bytes in
// stored order; 36 characters and the end mark fit the buffer.
std::string UuidText(std::string_view b)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", U32(p), U16(p + 4), U16(p + 6),
                  p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return text;
}

} // namespace

// Reads the line at offset into the entry. Failures turn the entry into a corrupt message whose
// text tells what went wrong, so a viewer still has something to show. False comes back when the
// position or the line header is bad or decoding throws an unexpected exception; a short body or a
// LineTextError only changes the entry. The caller clears the entry beforehand.
bool QORVLog::GetEntry(QORVLogEntry& e, std::uint32_t offset, std::uint32_t mask)
{
    e.lineOffset = offset;
    bool ok = false;
    std::uint8_t raw[kLineHeaderSize];
    LineHeader h;
    int result = 0;
    if (!reader_.Seek(offset)) {
        e.type = CorruptMessage;
        e.text.clear();
    } else if ((result = ParseLineHeader(raw, reader_.Read(raw, sizeof raw), h)) != 1) {
        e.type = CorruptMessage;
        e.text = "[Reading line header failed, result=" + std::to_string(result) + ", error=" + reader_.GetError() +
                 ", QORVLog::GetEntry]";
    } else {
        ok = true;
        e.type = TypeOfByte(h.typeByte);
        // Type bytes 0 to 3 are metadata. A byte that is neither metadata nor a message leaves the
        // entry with its type alone, and its body is not read.
        if (h.typeByte <= 3 || IsMessageByte(h.typeByte)) {
            // The stored length counts the line header too.
            const std::uint32_t size = h.length - kLineHeaderSize;
            // The buffer only grows, so bytes of an earlier, longer line can lie beyond size; the
            // decoders get size separately and must keep to it.
            if (bodyBuffer_.size() < size)
                bodyBuffer_.resize(size);
            if (reader_.Read(bodyBuffer_.data(), size) < size) {
                e.type = CorruptMessage;
                if (h.typeByte <= 3)
                    e.text = "[Read failed, error=" + reader_.GetError() + "\n" + MetadataRoutine(h.typeByte) + "]";
                else
                    e.text = std::string("[") + (major_ == 2 ? "QORVLog::ReadMsgLineV2" : "QORVLog::ReadMsgLineV3") +
                             ": Read failed, error=" + reader_.GetError() + "]";
            } else {
                try {
                    // The whole body is in memory by now, so the decoders may move the reader to
                    // follow references without losing their place.
                    DecodeLine(e, h.typeByte, bodyBuffer_.data(), size, mask, false);
                } catch (LineTextError& fault) {
                    // A LineTextError carries finished text for the viewer, so it replaces
                    // whatever was composed so far.
                    e.text = std::move(fault.text);
                    e.type = CorruptMessage;
                } catch (const std::exception& fault) {
                    e.text = std::string("[Corrupt message, error=") + fault.what() + ", QORVLog::GetEntry]";
                    e.type = CorruptMessage;
                    ok = false;
                } catch (...) {
                    e.text = "[Corrupt message, QORVLog::GetEntry]";
                    e.type = CorruptMessage;
                    ok = false;
                }
            }
        }
    }
    // Comes last so that the prefix stands before the final text, including the text of a corrupt
    // line.
    if (mask & WantPrefix)
        ApplyPrefix(e);
    return ok;
}

// The nested flag matters only to major 2, whose references lead to whole lines; major 3
// references lead straight to a string.
void QORVLog::DecodeLine(QORVLogEntry& e, std::uint8_t typeByte, const std::uint8_t* body, std::uint32_t size,
                         std::uint32_t mask, bool nested)
{
    if (typeByte <= 3)
        DecodeMetadata(e, body, size);
    else if (major_ == 2)
        DecodeMessageV2(e, body, size, mask, nested);
    else
        DecodeMessageV3(e, body, size, mask);
}

// Fills the entry's text and also registers what the line defines, so reading such a line for
// display repeats the registration. The caller sets e.type, which selects the layout, and
// e.lineOffset. Strings are read before anything is registered, so a line whose reading throws
// leaves the tables as they were.
void QORVLog::DecodeMetadata(QORVLogEntry& e, const std::uint8_t* body, std::uint32_t size)
{
    BodyReader r(body, size, e.lineOffset + static_cast<std::uint32_t>(kLineHeaderSize));
    e.time = NanosToFileTime(r.U64());
    e.sequence = r.U32();
    r.Skip(4 + 1); // the link, read by the chain walk; one byte not interpreted
    // A 32-bit length followed by the bytes. The result is a view into the body and must be copied
    // before the buffer is used again.
    auto text = [&r] { return r.Bytes(r.U32()); };
    switch (e.type) {
    case AddProperty: {
        const std::string_view key = text();
        const std::string_view value = text();
        e.text.assign(key).append("=\"").append(value).append("\"");
        break;
    }
    case AddTopic: {
        const std::uint32_t id = r.U32();
        const std::string_view subsystem = text();
        const std::string_view topic = text();
        // An entry already in the table wins. The chain runs from newer lines to older ones, so
        // for an id defined twice the walk in Open keeps the newer definition.
        topics_.emplace(id, std::make_pair(std::string(subsystem), std::string(topic)));
        e.topicId = id;
        e.text = std::to_string(id) + ": ";
        e.text.append(subsystem).append("\\").append(topic);
        break;
    }
    case AddContext: {
        const std::uint8_t id = r.U8();
        const std::string_view name = text();
        const std::uint8_t type = r.U8();
        std::string label(text());
        const std::string_view format = text();
        // Put in quotes so that the context column differs from the fixed column of the same name.
        if (label == "Message")
            label = "\"Message\"";
        // The id is the position in the list and ids can arrive in any order: if id 3 comes first,
        // blank fields 0 to 2 are made as well. One byte of id limits the list to 256 fields.
        while (contextFields_.size() <= id)
            contextFields_.push_back(std::make_unique<QORVContextField>());
        QORVContextField& field = *contextFields_[id];
        // The field object is changed in place, so its cached values stay with it when the
        // definition is read again.
        field.name = name;
        field.type = type;
        field.label = label;
        field.format = format;
        e.text = std::to_string(id) + ": ";
        e.text.append(name).append(" - ").append(label).append(" (type=").append(ContextTypeText(type));
        e.text.append(", format=\"").append(format).append("\")");
        break;
    }
    // The record is stored under its line's file offset, because an encrypted message names its
    // context by that offset.
    case AddSecurityContext: {
        SecurityContext context;
        context.category = text();
        context.keyName = text();
        context.cipherName = text();
        const std::string_view iv = text();
        context.vector.assign(iv.begin(), iv.end());
        e.text = "category=" + context.category + ", key=" + context.keyName + ", cipher=" + context.cipherName +
                 ", iv(" + std::to_string(iv.size()) + " bytes)=\"";
        HexDump(context.vector.data(), context.vector.size(), e.text);
        e.text += '"';
        // A new record restarts the chain; its cipher is made from the key when first needed.
        securityContexts_[e.lineOffset] = std::move(context);
        break;
    }
    default:
        break;
    }
}

// Each value is an id byte followed by data whose size depends on the field's type. Values that
// are not wanted must still be walked, since the rest of the line begins right after them; with
// read false they are parsed and dropped. The context definitions must be known first, as an
// unknown id gives no way to tell how many bytes to pass.
void QORVLog::ReadContextValues(BodyReader& r, QORVLogEntry& e, unsigned count, bool read, bool nested)
{
    const char* routine = read ? "QORVLog::ReadContextFields" : "QORVLog::SkipContextFields";
    for (unsigned i = 0; i < count; ++i) {
        if (r.AtEnd())
            throw LineTextError{"[Invalid number of context fields=" + std::to_string(count) + ", " + routine + "]"};
        const std::uint8_t id = r.U8();
        if (id >= contextFields_.size())
            throw LineTextError{"[Invalid context field ID=" + std::to_string(id) + ", " + routine + "]"};
        QORVContextField& field = *contextFields_[id];
        // After this check the default case below can only mean type 5, a string.
        if (field.type > 6)
            throw LineTextError{std::string("[Invalid context field type=") + static_cast<char>(field.type) + ", " +
                                routine + "]"};
        std::string value;
        switch (field.type) {
        case 0:
            value = std::to_string(static_cast<std::int32_t>(r.U32()));
            break;
        case 1:
            value = std::to_string(r.U32());
            break;
        case 2:
            value = std::to_string(static_cast<std::int64_t>(r.U64()));
            break;
        case 3:
            value = std::to_string(r.U64());
            break;
        case 4:
            value = HexText(r.U64());
            break;
        case 6:
            value = UuidText(r.Bytes(16));
            break;
        default:
            // Major 3 strings share the size word format of the other strings in the line. Major 2
            // uses a plain 32-bit length or the offset of an earlier line.
            if (major_ != 2) {
                ReadSizeString(r, field.Values(), "[INVALID CONTEXT FIELD VALUE SIZE, QORVLog::ReadContextFields]",
                               value);
                break;
            }
            // A reference means the value of the same field id in the earlier line. It stays empty
            // when the value is not wanted or when this is itself a nested read.
            if (const std::uint32_t w = r.U32(); !(w & kReference)) {
                if (!r.Has(w))
                    throw LineTextError{std::string("[INVALID CONTEXT FIELD VALUE SIZE, ") + routine + "]"};
                value = r.Bytes(w);
            } else if (read && !nested) {
                const std::uint32_t ref = w & ~kReference;
                // Each field has its own cache because the key is a line offset, and one line can
                // hold a different string for each field.
                StringCache& cache = field.Values();
                if (const std::string* hit = cache.Find(ref)) {
                    value = *hit;
                } else if (ReadNestedLine(ref, e.lineOffset, WantContextValues)) {
                    if (const std::string* v = nestedEntry_->FindContextValue(id)) {
                        value = *v;
                        KeepString(cache, ref, value);
                    }
                }
            }
            break;
        }
        if (read) {
            // The value is moved into the list just below, so the thread name has to be copied
            // first. A name already set is kept.
            if (id == 0 && field.type == 5 && e.threadName.empty())
                e.threadName = value;
            e.contextValues.emplace_back(id, std::move(value));
        }
    }
}

// With the last indexed line at 5000, a string at 4200 is kept, while one at 5000 or 5100 is not.
// Nothing is kept while the index is empty, as during the metadata walk in Open.
void QORVLog::KeepString(StringCache& cache, std::uint32_t offset, std::string_view value)
{
    if (!lineOffsets_.Empty() && offset < lineOffsets_.Back() && !cache.Find(offset, false))
        cache.Put(offset, value);
}

// The context field definitions stay; only their cached values go. ClearState removes the fields
// too.
void QORVLog::ForgetStrings()
{
    functionNameCache_.Clear();
    fileNameCache_.Clear();
    messageCache_.Clear();
    substitutionValueCache_.Clear();
    for (const auto& field : contextFields_)
        field->valueCache.reset();
}

// Reads one major 3 string, either stored here or referred to. Strings are cached by the offset of
// their size word, which is also what a reference contains: "hello" stored at 900 is kept under
// 900, and a later word 0x80000384 finds it without touching the file.
void QORVLog::ReadSizeString(BodyReader& r, StringCache& cache, const char* invalidText, std::string& out)
{
    if (!r.Has(4))
        throw LineTextError{invalidText};
    // Taken before U32 moves the reader past the word.
    const std::uint32_t wordOffset = r.FileOffset();
    const std::uint32_t w = r.U32();
    if (!(w & kReference)) {
        // Only the low 16 bits are the length, so a string has at most 65535 bytes.
        const std::size_t length = w & 0xFFFF;
        if (!r.Has(length))
            throw LineTextError{invalidText};
        const std::string_view bytes = r.Bytes(length);
        KeepString(cache, wordOffset, bytes);
        out.assign(bytes);
        return;
    }
    const std::uint32_t ref = w & ~kReference;
    if (const std::string* hit = cache.Find(ref)) {
        out.assign(*hit);
        return;
    }
    // Anything that goes wrong from here on leaves the string empty and does not make the line
    // corrupt.
    out.clear();
    std::uint8_t word[4];
    // The sum is made in 64 bits and compared with the full file size. A word that is itself a
    // reference is not followed, so a lookup takes one step and cannot loop.
    if (ref + std::uint64_t{4} <= fullFileSize_ && reader_.Seek(ref) && reader_.Read(word, 4) == 4 &&
        !(U32(word) & kReference)) {
        out.resize(U32(word) & 0xFFFF);
        if (reader_.Read(out.data(), out.size()) != out.size())
            out.clear();
    }
    // An empty result is kept as well, so a reference that cannot be resolved is not read from the
    // file each time.
    KeepString(cache, ref, out);
}

// Decodes an earlier message line into nestedEntry_, where the caller picks up the one string it
// needs. The next call overwrites that entry, so the string must be copied out. The parameter
// below is the offset of the referring line.
bool QORVLog::ReadNestedLine(std::uint32_t offset, std::uint32_t below, std::uint32_t mask)
{
    // Only an earlier line counts, so references cannot loop.
    if (offset >= below || !reader_.Seek(offset))
        return false;
    std::uint8_t raw[kLineHeaderSize];
    LineHeader h;
    if (ParseLineHeader(raw, reader_.Read(raw, sizeof raw), h) != 1 || !IsMessageByte(h.typeByte))
        return false;
    const std::uint32_t size = h.length - kLineHeaderSize;
    // A buffer of its own is needed: the outer line's decoder still holds views into bodyBuffer_.
    if (nestedBuffer_.size() < size)
        nestedBuffer_.resize(size);
    if (reader_.Read(nestedBuffer_.data(), size) < size)
        return false;
    QORVLogEntry& nested = *nestedEntry_;
    nested.Clear();
    nested.lineOffset = offset;
    nested.type = TypeOfByte(h.typeByte);
    try {
        // The last argument stops the decoder from following references and from composing a text,
        // so nested reads go one level deep.
        DecodeMessageV2(nested, nestedBuffer_.data(), size, mask, true);
    } catch (...) {
        return false;
    }
    return true;
}

// The fixed part holds three string fields for function, file and message, but their bytes come
// later. After the context values and the parameter block follow the stored strings in that same
// order, and a string given by reference has no bytes there. Each stored string must therefore be
// consumed even if the mask does not ask for it. A nested read stops once the raw strings are set.
void QORVLog::DecodeMessageV2(QORVLogEntry& e, const std::uint8_t* body, std::uint32_t size, std::uint32_t mask,
                              bool nested)
{
    BodyReader r(body, size, e.lineOffset + static_cast<std::uint32_t>(kLineHeaderSize));
    const MessageFlags flags = ReadMessageHead(r, e, true);
    const std::uint32_t functionField = r.U32();
    const std::uint32_t fileField = r.U32();
    e.line = r.U16();
    const std::uint32_t messageField = r.U32();
    e.indent = r.U8();
    r.Skip(1);
    const unsigned contextCount = r.U8();

    // Lines for created and destroyed objects show the object's address, which is context field 1
    // when that field is named "ThisPointer".
    const bool thisPointer = (e.type == Created || e.type == Destroyed) && contextFields_.size() > 1 &&
                             contextFields_[1]->name == "ThisPointer" && (mask & WantMessage);
    // The message column needs the "this" value too, though it reads no other context value.
    ReadContextValues(r, e, contextCount, (mask & WantContextValues) || thisPointer, nested);
    const std::string_view block = r.Bytes(flags.parameterLength);

    // A reference names an earlier message line whose string of the same kind is meant.
    auto referenced = [&](StringCache& cache, std::uint32_t field, std::uint32_t kind,
                          std::string QORVLogEntry::*member) {
        // Looks in the cache first, then reads the earlier line with a mask for just this kind of
        // string. Failure gives an empty string, and the cache key is the line's offset.
        const std::uint32_t ref = field & ~kReference;
        if (const std::string* hit = cache.Find(ref))
            return *hit;
        if (!ReadNestedLine(ref, e.lineOffset, kind))
            return std::string();
        std::string value = (*nestedEntry_).*member;
        KeepString(cache, ref, value);
        return value;
    };

    // A bad length has to end the decoding, because the file name and message would otherwise be
    // read from the wrong bytes.
    if (!(functionField & kReference)) {
        if (functionField >= 1024 || !r.Has(functionField))
            throw LineTextError{"[INVALID FUNCTION NAME SIZE, QORVLog::ReadMsgLineV2]"};
        e.functionName = r.Bytes(functionField);
    } else if ((mask & WantFunctionName) && !nested) {
        e.functionName = referenced(functionNameCache_, functionField, WantFunctionName, &QORVLogEntry::functionName);
    }

    if (!(fileField & kReference)) {
        if (fileField > 1024) {
            // Its bytes are not stepped over: what follows is read from here.
            e.fileName = "[INVALID FILE NAME SIZE]";
        } else {
            if (!r.Has(fileField))
                throw LineTextError{"[INVALID FILE NAME SIZE, QORVLog::ReadMsgLineV2]"};
            const std::string_view name = r.Bytes(fileField);
            if (mask & WantFileName) {
                e.fileName = name;
                // Kept under the offset of this line, since that is what later lines of major 2
                // refer to.
                KeepString(fileNameCache_, e.lineOffset, name);
            }
        }
    } else if ((mask & WantFileName) && !nested) {
        e.fileName = referenced(fileNameCache_, fileField, WantFileName, &QORVLogEntry::fileName);
    }

    if (!(messageField & kReference)) {
        // Only the low 16 bits give the message length.
        const std::size_t length = messageField & 0xFFFF;
        if (!r.Has(length))
            throw LineTextError{"[INVALID MESSAGE SIZE, QORVLog::ReadMsgLineV2]"};
        e.messageRaw = r.Bytes(length);
    } else if ((mask & WantMessage) && !nested) {
        e.messageRaw = referenced(messageCache_, messageField, WantMessage, &QORVLogEntry::messageRaw);
    }
    if (nested)
        return;

    // Joins the parts with separators only where something precedes and follows: function "Run"
    // and message "made" give "Run: made", and a "this" value adds ", this=" and the value. With
    // no message the result is "Run: this=" and the value.
    std::string& text = e.text;
    text.clear();
    bool functionInText = false;
    bool followed = false;
    // An empty name is not put in: the text would begin with ": ".
    if ((mask & WantFunctionName) && functionNames_ && !e.functionName.empty()) {
        text = e.functionName;
        functionInText = true;
    }
    if ((mask & WantMessage) && !e.messageRaw.empty()) {
        if (functionInText)
            text += ": ";
        text += e.messageRaw;
        followed = true;
    }
    if (thisPointer) {
        text += functionInText && !followed ? ": this=" : ", this=";
        if (const std::string* value = e.FindContextValue(1))
            text += *value;
        followed = true;
    }
    // Here only the function name is in the text so far; the separator is added if a message
    // exists or parameters are still to come.
    if (functionInText && !followed && (!e.messageRaw.empty() || !block.empty()))
        text += ": ";

    if ((mask & WantSubstitution) && messageParameterSubstitution_) {
        if (e.encrypted)
            DecryptV2(e, flags.securityContext, block);
        else
            SubstituteV2(e, block);
    }
}

// The block holds values separated by zero bytes, which fill the placeholders in order: "a={}
// b={}" with the values 1 and 2 becomes "a=1 b=2".
void QORVLog::SubstituteV2(QORVLogEntry& e, std::string_view block)
{
    std::string& text = e.text;
    if (block.empty()) {
        // Without parameters just one placeholder at the very end is removed: "done {}" becomes
        // "done ", and placeholders elsewhere remain.
        if (text.ends_with("{}"))
            text.resize(text.size() - 2);
        return;
    }
    // With no placeholder to fill, the whole block goes after the text.
    if (text.find("{}") == std::string::npos) {
        text.append(block);
        return;
    }
    std::size_t next = 0;
    ReplacePlaceholders(text, substitutionOut_, [&](std::string& out) {
        // Once the values run out, the remaining placeholders are dropped.
        if (next >= block.size())
            return;
        std::size_t end = block.find('\0', next);
        if (end == std::string_view::npos)
            end = block.size();
        out.append(block.substr(next, end - next));
        // The position never passes the end of the block, which the substr call after the loop
        // needs, as substr throws beyond the size.
        next = end < block.size() ? end + 1 : end;
    });
    // Values left over are appended together with the zero bytes between them.
    substitutionOut_.append(block.substr(next));
    text.swap(substitutionOut_);
}

// Appends the block in hexadecimal before and after decryption, as a quoted pair in brackets. On
// failure the error text replaces the whole message text.
void QORVLog::DecryptV2(QORVLogEntry& e, std::uint32_t contextOffset, std::string_view block)
{
    // A context not read so far has no cipher: the text stays as composed.
    const auto it = securityContexts_.find(contextOffset);
    if (it == securityContexts_.end())
        return;
    SecurityContext& context = it->second;
    try {
        // The cipher is made once and kept with the context. If that fails it stays unset, so the
        // next encrypted line tries again and a key configured meanwhile is picked up.
        if (!context.cipher) {
            const SecretText key = ReadDecryptionKey();
            if (key.Empty())
                throw std::runtime_error("no decryption key is configured");
            context.cipher = std::make_shared<Aes256Cipher>(key.Get());
        }
        // Decrypt changes the bytes in place, so it works on a copy; the block is only a view into
        // the line.
        std::vector<std::uint8_t> copy(block.begin(), block.end());
        std::string before;
        std::string after;
        HexDump(copy.data(), copy.size(), before);
        context.cipher->Decrypt(copy.data(), copy.size(), context.vector.data(), context.vector.size());
        HexDump(copy.data(), copy.size(), after);
        e.text += "[\"" + before + "\"/\"" + after + "\"]";
    } catch (const std::exception& fault) {
        e.text = fault.what();
    }
}

// In contrast to major 2, each string's size word stands directly before its bytes. The parameter
// block comes first, then function, file and message, then the context values and last the
// substitution values. Each part is read whatever the mask says, because the next one starts where
// it ends.
void QORVLog::DecodeMessageV3(QORVLogEntry& e, const std::uint8_t* body, std::uint32_t size, std::uint32_t mask)
{
    BodyReader r(body, size, e.lineOffset + static_cast<std::uint32_t>(kLineHeaderSize));
    const MessageFlags flags = ReadMessageHead(r, e, false);
    e.line = r.U16();
    e.indent = r.U8();
    const unsigned substitutionCount = r.U16();
    const unsigned contextCount = r.U8();

    const std::string_view block = r.Bytes(flags.parameterLength);
    ReadSizeString(r, functionNameCache_, "[INVALID FUNCTION NAME SIZE, QORVLog::ReadMsgLineV3]", e.functionName);
    ReadSizeString(r, fileNameCache_, "[INVALID FILE NAME SIZE, QORVLog::ReadMsgLineV3]", e.fileName);
    // The name had to be read to get past it; it is cleared so that the entry holds only what was
    // asked for.
    if (!(mask & WantFileName))
        e.fileName.clear();
    ReadSizeString(r, messageCache_, "[INVALID MESSAGE SIZE, QORVLog::ReadMsgLineV3]", e.messageRaw);

    std::string& text = e.text;
    text.clear();
    bool functionInText = false;
    if ((mask & WantFunctionName) && functionNames_ && !e.functionName.empty()) {
        text = e.functionName;
        functionInText = true;
    }
    if (mask & WantMessage) {
        // The separator is added only if a message or parameters follow, so a bare function name
        // stands alone.
        if (functionInText && (!e.messageRaw.empty() || !block.empty()))
            text += ": ";
        // With no block there is nothing to fill a leading "{}", and the message is left out.
        if (!(block.empty() && e.messageRaw.starts_with("{}")))
            text += e.messageRaw;
    }

    ReadContextValues(r, e, contextCount, (mask & WantContextValues) != 0, false);
    // The value strings are kept between lines, so their storage is reused.
    substitutionValues_.resize(substitutionCount);
    // Read even when substitution is switched off; a value with an invalid size still makes the
    // line corrupt.
    for (std::string& value : substitutionValues_)
        ReadSizeString(r, substitutionValueCache_, "[INVALID SUBST MSG VALUE SIZE, QORVLog::ReadMsgLineV3]", value);

    if ((mask & WantSubstitution) && messageParameterSubstitution_) {
        if (!e.encrypted) {
            SubstituteV3(e, block, substitutionValues_);
        } else if (!block.empty()) {
            // Nothing of a major 3 block is decrypted: placeholders show as "*".
            ReplacePlaceholders(text, substitutionOut_, [](std::string& out) { out += '*'; });
            text.swap(substitutionOut_);
            // One more star follows the text, so "login {}" shows as "login **". A line with an
            // empty block keeps its text unchanged.
            text += '*';
        }
    }
}

// The block holds templates separated by zero bytes, one for each placeholder, and a byte 0xFF in
// a template marks where the next value goes. Text "open {}", the template "file ", 0xFF, " size
// ", 0xFF and the values "a.txt" and "12" give "open file a.txt size 12". Values are counted
// across all templates, not afresh in each.
void QORVLog::SubstituteV3(QORVLogEntry& e, std::string_view block, const std::vector<std::string>& values)
{
    std::size_t next = 0;      // in the block
    std::size_t nextValue = 0; // in the values
    // The next template with its values put in; false when the block is used up.
    auto appendTemplate = [&](std::string& out) {
        if (next >= block.size())
            return false;
        std::size_t end = block.find('\0', next);
        if (end == std::string_view::npos)
            end = block.size();
        for (std::size_t i = next; i < end;) {
            // The search can run past this template into the next or find nothing; taking the
            // smaller position limits it to the current one.
            const std::size_t mark = std::min(block.find('\xFF', i), end);
            out.append(block.substr(i, mark - i));
            // A mark without a value left is dropped.
            if (mark < end && nextValue < values.size())
                out += values[nextValue++];
            i = mark + 1;
        }
        next = end < block.size() ? end + 1 : end;
        return true;
    };
    std::string& text = e.text;
    ReplacePlaceholders(text, substitutionOut_, appendTemplate);
    // Adds the next unused template after the text, which is how parameters appear when the
    // message has no placeholder. Any templates after that one are not shown.
    appendTemplate(substitutionOut_);
    text.swap(substitutionOut_);
}

void QORVLog::ApplyPrefix(QORVLogEntry& e)
{
    // Indexed by the type number, so the order must follow the types. A type without an entry
    // would be a null pointer, which must not be appended to a string.
    static const char* const kPrefixes[kTypeCount] = {
        nullptr,
        nullptr,
        "",
        "[Warning] ",
        "[Error] ",
        "[Assert] ",
        "[Enter] ",
        "[Exit] ",
        "[Created] ",
        "[Destroyed] ",
        "[Add Property] ",
        "[Add Topic] ",
        "[Add Context] ",
        "[Add Security Context] ",
        "[Unknown] ",
        "[Corrupt] ",
    };
    // A number outside the table is shown as unknown, so it cannot index past the end.
    const int type = e.type >= 0 && e.type < kTypeCount ? e.type : Unknown;
    if (type == Note && !e.encrypted && !e.exception)
        return; // the commonest line has no prefix at all
    std::string prefix;
    if (e.encrypted)
        prefix += "[ENCRYPTED]";
    // Inserted in front, so a line with both flags begins "[EXCEPTION][ENCRYPTED]" and then has
    // the prefix of its type.
    if (e.exception)
        prefix.insert(0, "[EXCEPTION]");
    // The date is written with the time zone bias in force at this moment, so a later change of
    // zone shows only after the line is read again.
    if (type == StartLogging || type == StopLogging)
        prefix += std::string(type == StartLogging ? "[Start Logging " : "[Stop Logging ") +
                  PrefixDateTime(e.time, TimeZoneBias()) + "] ";
    else
        prefix += kPrefixes[type];
    e.text.insert(0, prefix);
}

// On success the reader stands at the first byte of the body, which DecodeMetadataAt relies on. A
// failed seek gives -1.
int QORVLog::ReadLineHeader(std::uint32_t offset, LineHeader& header)
{
    std::uint8_t raw[kLineHeaderSize];
    if (!reader_.Seek(offset))
        return -1;
    return ParseLineHeader(raw, reader_.Read(raw, sizeof raw), header);
}

// Must follow ReadLineHeader directly, with no other read between. It leaves the body in
// bodyBuffer_, from which FollowMetadataChain takes the link.
bool QORVLog::DecodeMetadataAt(std::uint32_t offset, const LineHeader& header)
{
    const std::uint32_t size = header.length - kLineHeaderSize;
    if (bodyBuffer_.size() < size)
        bodyBuffer_.resize(size);
    if (reader_.Read(bodyBuffer_.data(), size) < size)
        return false;
    return DecodeMetadataFrom(offset, header, bodyBuffer_.data());
}

bool QORVLog::DecodeMetadataFrom(std::uint32_t offset, const LineHeader& header, const std::uint8_t* body)
{
    // The entry is only a place for the decoder to write to; what counts is the topic, context
    // field or security context that it registers.
    QORVLogEntry& scratch = *scratchEntry_;
    scratch.Clear();
    scratch.lineOffset = offset;
    scratch.type = TypeOfByte(header.typeByte);
    try {
        DecodeMetadata(scratch, body, header.length - kLineHeaderSize);
    } catch (...) {
        return false;
    }
    return true;
}

// Walks from the given line to ever older metadata and registers each definition. It stops with
// false at the first line that is not sound metadata; what was registered before that stays, and
// Open carries on with it.
bool QORVLog::FollowMetadataChain(std::uint32_t offset)
{
    // Offset 0 ends the chain; the file header is there, so no line can be.
    while (offset != 0) {
        LineHeader h;
        if (ReadLineHeader(offset, h) != 1 || IsMessageByte(h.typeByte))
            return false;
        if (h.typeByte > 3) {
            platform::DebugOut(
                "QORVLog::ReadAllMetaDataMsgEntries: Unknown msgType=" + std::to_string(TypeOfByte(h.typeByte)) +
                ", fileOffset=" + std::to_string(offset) + "\n");
            return false;
        }
        if (!DecodeMetadataAt(offset, h))
            return false;
        // Links run from newer lines to older ones; any other link would let the walk loop.
        const std::uint32_t link = U32(bodyBuffer_.data() + 12);
        // The link lies after eight bytes of time and four of sequence number. From a line at 9000
        // a link to 4000 is followed, while 9000 or 9500 ends the walk. Offsets thus strictly
        // fall, and the loop must end.
        if (link >= offset && link != 0)
            return false;
        offset = link;
    }
    return true;
}
