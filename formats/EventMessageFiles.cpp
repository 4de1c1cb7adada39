/*
 * Turns an event's source name and message or category number into readable text. Load sets the
 * log key, drops the cached modules and reads the publisher names; GetMessageText then finds the
 * source's module through FindModule on first use, caches the outcome and formats the record's
 * strings into it. A lookup that fails still yields a text, either a bracketed marker or the bare
 * category number. The private helpers take no lock and rely on Load or GetMessageText holding
 * section_.
 */
#include "formats/EventMessageFiles.h"

#include "core/TextConversion.h"
#include "platform/MessageFormatter.h"
#include "platform/MessageModule.h"
#include "platform/Registry.h"
#include "platform/SystemError.h"
#include "platform/WindowsPath.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr const char* kEventlogKey = "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\";
constexpr const char* kPublishersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Publishers";
constexpr std::size_t kMaxInserts = 64;
// File-name values are read into 260 bytes (UTF-16 with its NUL) and expanded into 260
// characters, as the original program did.
constexpr std::size_t kValueBytes = 260;
constexpr std::size_t kExpandedChars = 260;
// Longer publisher key names end the enumeration.
constexpr std::size_t kMaxPublisherName = 1024;

// Keeps "no usable value" apart from "a value whose file cannot be loaded": the first lets the
// search go on, the second ends it as a load failure.
struct PathValue {
    bool present = false;
    // The expansion did not fit: the value names no file that can be loaded.
    bool expansionFailed = false;
    std::string text;
};

// A string value as the original program read it: absent when missing, of another type or
// longer than the room it gave; REG_EXPAND_SZ expanded.
PathValue ReadPathValue(const RegistryKey& key, const char* name)
{
    PathValue result;
    RegistryValue value;
    if (!key || !key.QueryValue(name, value) || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return result;
    // The terminating NUL counts: 129 UTF-16 units need 260 bytes and pass, while 130 need 262 and
    // are treated as absent.
    if ((Utf8ToUtf16(value.text).size() + 1) * 2 > kValueBytes)
        return result;
    result.present = true;
    result.text = value.text;
    if (value.type == REG_EXPAND_SZ) {
        result.text = ExpandEnvironmentStrings(value.text);
        // The limit here is in characters, NUL included, so an expanded path may have up to 259
        // units. The value stays present when it is longer, which leads to LoadFailed and not to
        // NotRegistered.
        if (Utf8ToUtf16(result.text).size() + 1 > kExpandedChars)
            result.expansionFailed = true;
    }
    return result;
}

// Writes text cut to fit (at a character boundary) and answers true.
bool PutCut(char* out, unsigned outSize, std::string_view text)
{
    if (outSize == 0)
        return false;
    // One byte is kept for the NUL. If the cut falls inside a UTF-8 sequence, n moves back to the
    // sequence's first byte: "aé" is 61 C3 A9, and with outSize 3 n goes from 2 to 1, so "a" is
    // written.
    std::size_t n = std::min<std::size_t>(text.size(), outSize - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    if (n > 0)
        std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return true;
}

// Writes the whole text; when it does not fit, writes it cut and answers false.
bool PutWhole(char* out, unsigned outSize, std::string_view text)
{
    PutCut(out, outSize, text);
    // Strictly less, because the NUL needs a byte too: 255 bytes fit in 256, but 256 do not.
    return text.size() < outSize;
}

} // namespace

std::string SystemErrorMarker(std::string_view prefix, DWORD code)
{
    std::string text = std::string(prefix) + Win32ErrorText(code);
    // Removes one CR LF pair so that the closing bracket stays on the same line as the text.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text + "]";
}

// The cached outcome for one source. module is set only in the Loaded state, which is why
// GetMessageText deals with the other two states before it uses the pointer.
struct EventMessageFiles::Module {
    enum State {
        Loaded,
        LoadFailed,    // a message file is named but does not load
        NotRegistered, // no message file is named for the source
    };
    State state = NotRegistered;
    std::unique_ptr<MessageModule> module;
};

EventMessageFiles::EventMessageFiles()
    : messages_(std::make_unique<ModuleMap>()), categories_(std::make_unique<ModuleMap>())
{
}

// Defined here, where Module is complete; the header only declares it, and destroying the maps
// needs the full type.
EventMessageFiles::~EventMessageFiles() = default;

EventMessageFiles& EventMessageFiles::ForLegacyFiles()
{
    static EventMessageFiles instance;
    return instance;
}

EventMessageFiles& EventMessageFiles::ForLiveLogs()
{
    static EventMessageFiles instance;
    return instance;
}

std::string EventMessageFiles::GetLogKey()
{
    ScopedLock lock(section_);
    return logKey_;
}

void EventMessageFiles::Load(const char* logKey)
{
    ScopedLock lock(section_);
    // Cached outcomes, failures included, belong to the old log key and would answer wrongly for
    // the same source name under the new one.
    messages_->clear();
    categories_->clear();
    // The trailing backslash lets FindModule append the source name directly.
    logKey_ = (logKey && *logKey) ? std::string(logKey) + "\\" : std::string();
    LoadPublishers();
}

void EventMessageFiles::LoadPublishers()
{
    publishers_.clear();
    const RegistryKey root = RegistryKey::Open(HKEY_LOCAL_MACHINE, kPublishersKey);
    if (!root)
        return;
    for (const std::string& name : root.EnumSubKeys()) {
        if (Utf8ToUtf16(name).size() >= kMaxPublisherName)
            break;
        // The key's unnamed default value is the publisher's name. The map is keyed by its UTF-16
        // form to match a record's source name exactly; if two keys give the same name, the later
        // one wins.
        const PathValue value = ReadPathValue(root.OpenSubKey(name), "");
        if (value.present && !value.expansionFailed)
            publishers_[Utf8ToUtf16(value.text)] = name;
    }
}

namespace {

std::unique_ptr<MessageModule> LoadFile(const std::string& value, bool& loaded)
{
    // Of a list such as "a.dll;b.dll" only the part before the first semicolon is used; without a
    // semicolon find returns npos and the whole value is taken.
    const std::string file = MapWindowsPath(value.substr(0, value.find(';')));
    DWORD error = 0;
    auto module = MessageModule::Load(file, error);
    loaded = module != nullptr;
    return module;
}

} // namespace

EventMessageFiles::Module EventMessageFiles::LoadPublisherModule(const std::string& guid)
{
    Module result;
    const PathValue value = ReadPathValue(
        RegistryKey::Open(HKEY_LOCAL_MACHINE, std::string(kPublishersKey) + "\\" + guid), "MessageFileName");
    if (!value.present)
        return result;
    bool loaded = false;
    if (!value.expansionFailed)
        result.module = LoadFile(value.text, loaded);
    result.state = loaded ? Module::Loaded : Module::LoadFailed;
    return result;
}

EventMessageFiles::Module EventMessageFiles::FindModule(int kind, const std::u16string& source)
{
    const char* valueName = kind == MessageKind ? "EventMessageFile" : "CategoryMessageFile";
    const std::string sourceName = Utf16ToUtf8(source);

    // Declared outside the search because the ProviderGuid fallback below reads from whichever key
    // was opened last.
    RegistryKey lastKey;
    PathValue value;
    if (!logKey_.empty()) {
        lastKey = RegistryKey::Open(HKEY_LOCAL_MACHINE, logKey_ + sourceName);
        value = ReadPathValue(lastKey, valueName);
    } else {
        for (const char* log : {"Application", "System", "Security"}) {
            const std::string logKey = std::string(kEventlogKey) + log + "\\";
            lastKey = RegistryKey::Open(HKEY_LOCAL_MACHINE, logKey + sourceName);
            value = ReadPathValue(lastKey, valueName);
            if (value.present) {
                // Later sources are searched under this log only.
                logKey_ = logKey;
                break;
            }
        }
    }

    Module result;
    // A named file settles the matter even when it does not load: the publisher fallback is for
    // sources that name no file.
    if (value.present) {
        bool loaded = false;
        if (!value.expansionFailed)
            result.module = LoadFile(value.text, loaded);
        result.state = loaded ? Module::Loaded : Module::LoadFailed;
        return result;
    }
    // Publishers are consulted for messages only; a category without a file of its own stays
    // NotRegistered and is shown by number. The GUID in the source's key goes before a match by
    // publisher name.
    if (kind == MessageKind) {
        const PathValue guid = ReadPathValue(lastKey, "ProviderGuid");
        if (guid.present && !guid.expansionFailed)
            return LoadPublisherModule(guid.text);
        if (auto it = publishers_.find(source); it != publishers_.end())
            return LoadPublisherModule(it->second);
    }
    return result;
}

bool EventMessageFiles::GetMessageText(const EventRecordView& record, int kind, unsigned id, char* out,
                                       unsigned outSize)
{
    ScopedLock lock(section_);

    const std::vector<std::u16string> strings = record.Strings(kMaxInserts);
    // Always kMaxInserts entries, so placeholders beyond the record's own strings meet a default
    // insert and not the end of the vector. The loop relies on Strings returning no more than the
    // limit it was given.
    std::vector<MessageInsert> inserts(kMaxInserts);
    for (std::size_t i = 0; i < strings.size(); ++i)
        inserts[i] = MessageInsert::Text(strings[i]);

    const std::u16string source = record.SourceName();
    ModuleMap& map = kind == MessageKind ? *messages_ : *categories_;
    auto it = map.find(source);
    // Failures are stored as well, so the registry and disk are searched once per source and kind
    // until the next Load.
    if (it == map.end())
        it = map.emplace(source, FindModule(kind, source)).first;
    const Module& module = it->second;

    if (module.state == Module::LoadFailed)
        return PutWhole(out, outSize, "[LOAD FAILURE: " + Utf16ToUtf8(source) + " does not exist]");
    if (module.state == Module::NotRegistered) {
        // Category 0 reads "None" and category 7 reads "7". Being cut does not count as too small
        // here.
        if (kind == CategoryKind)
            return PutCut(out, outSize, id == 0 ? std::string("None") : std::to_string(id));
        std::string text = "[LOAD FAILURE: " + Utf16ToUtf8(source) + " Message file not found in registry]";
        // The raw insertion strings follow on lines of their own, so the event's details can still
        // be read without its message file.
        for (const std::u16string& s : strings)
            text += "\n" + Utf16ToUtf8(s);
        return PutWhole(out, outSize, text);
    }

    // The room the original program gave the formatter: outSize / 2 - 1 characters, its NUL
    // included.
    MessageFormatOptions options;
    options.maxWidth = 0xFF;
    // A buffer of 256 bytes gives 126 characters and one of 65,536 gives 32,766; below 4 bytes the
    // capacity is 0 instead of wrapping around.
    options.capacity = outSize / 2 >= 2 ? outSize / 2 - 2 : 0;
    std::u16string formatted;
    DWORD error = 0;
    // Formatting can succeed and the text still not fit, since UTF-8 may need three bytes per
    // UTF-16 unit: 126 such units take 378 bytes. PutWhole then answers false and the caller
    // retries.
    if (FormatMessageFrom(module.module.get(), (id & 0x80000000u) == 0, id, inserts, options, formatted, error))
        return PutWhole(out, outSize, Utf16ToUtf8(formatted));

    PutCut(out, outSize, SystemErrorMarker("[MESSAGE NOT FOUND: ", error));
    // Only a lack of room asks for a second try; for other errors the marker just written is the
    // final text.
    return error != message_error::InsufficientBuffer;
}
