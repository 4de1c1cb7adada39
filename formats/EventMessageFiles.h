#pragma once
// The message and category texts of event records: found through the event sources'
// registrations in the machine registry, read from their message files, cached per source,
// and formatted with the record's insertion strings.
//
// Two process-wide lookups exist: one for legacy event log files and one for live logs and
// their backup files. Each has its own lock; every operation holds it, so a Load never frees a
// message file while a text is formatted from it.

#include "formats/EventRecordView.h"
#include "platform/CriticalSection.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class MessageModule;

// A marker made of prefix, the system's error text for code ("0x", the code in hexadecimal,
// ", " and the message) and "]". A line end at the end of the system's text is dropped; a text
// without one loses nothing.
std::string SystemErrorMarker(std::string_view prefix, DWORD code);

class EventMessageFiles {
public:
    enum Kind { MessageKind = 0, CategoryKind = 1 };

    EventMessageFiles();
    ~EventMessageFiles();
    EventMessageFiles(const EventMessageFiles&) = delete;
    EventMessageFiles& operator=(const EventMessageFiles&) = delete;

    // The lookup of legacy event log files and the one of live logs and backup files.
    static EventMessageFiles& ForLegacyFiles();
    static EventMessageFiles& ForLiveLogs();

    // Frees every message file, empties both caches, sets the log key (the registry path of a
    // log under HKEY_LOCAL_MACHINE, UTF-8; null or empty for none) and reads the publishers.
    void Load(const char* logKey);

    // Writes the NUL-terminated UTF-8 text of the record's message (kind 0, id = the event ID)
    // or category (kind 1, id = the category number) into out. False when out is too small
    // for the text; the caller then asks again with 65,536 bytes and takes what was written.
    bool GetMessageText(const EventRecordView& record, int kind, unsigned id, char* out, unsigned outSize);

    // The log key as it stands now ("...\\" or empty).
    std::string GetLogKey();

private:
    struct Module;
    using ModuleMap = std::map<std::u16string, Module>;

    Module FindModule(int kind, const std::u16string& source);
    Module LoadPublisherModule(const std::string& guid);
    void LoadPublishers();

    CriticalSection section_;
    std::string logKey_;
    std::unique_ptr<ModuleMap> messages_;
    std::unique_ptr<ModuleMap> categories_;
    // Publisher name -> the name of its key (its GUID text).
    std::map<std::u16string, std::string> publishers_;
};
