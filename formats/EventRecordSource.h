#pragma once
// What the two event log sources (legacy files, and live logs with their backup files) answer
// alike: the type name, the nine columns and seven entry types with their images, the
// "Time Zone Adjustment" options and no properties or bookmarks. Each source adds how it
// opens, counts and reads its records.

#include "core/ImageList.h"
#include "core/LogSource.h"
#include "formats/EventTimeZone.h"
#include "platform/CriticalSection.h"

class EventRecordSource : public LogSource {
public:
    EventRecordSource();

    const char* GetTypeName() override { return "Windows Event Log"; }

    int GetPropertyCount() override { return 0; }
    const char* GetPropertyName(int i) override { return ""; }
    const char* GetPropertyValue(int i) override { return ""; }

    int GetOptionCount() override { return 2; }
    const char* GetOptionName(int i) override { return timeZone_.GetOptionName(i); }
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override { return timeZone_.GetOptionChoiceCount(i); }
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override;
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override;
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override;
    Icon* GetColumnIcon(int i) override { return columnImages_.GetIcon(i); }
    Icon* GetColumnAltIcon(int i) override { return columnImages_.GetIcon(i + 9); }
    int GetTimeColumn() override { return 2; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return 3; }

    void DeleteEntry(LogEntry* entry) override { delete entry; }

    int GetEntryTypeCount() override;
    int GetDefaultNavigationType() override { return 1; }
    const char* GetEntryTypeName(int t) override;
    Icon* GetEntryTypeIcon(int t) override;
    int CountEntriesOfType(int t) override { return static_cast<int>(0x80000000u); }

    bool UseFixedFont() override { return false; }

    int GetBookmarkCount() override { return 0; }
    const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) override { return nullptr; }

protected:
    CriticalSection section_;
    EventTimeZone timeZone_;

private:
    ImageList columnImages_;
    ImageList typeImages_;
};
