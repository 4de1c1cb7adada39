#include "vendorplugin/VendorFileSource.h"

#include "core/ReturnedText.h"

bool VendorFileSource::IsOpen()
{
    ScopedLock lock(section_);
    return FileIsOpen();
}

void VendorFileSource::Close()
{
    ScopedLock lock(section_);
    if (!FileIsOpen())
        return;
    CloseFile();
    fileSize_ = 0;
    fullFileSize_ = 0;
    lastWriteTime_ = FILETIME{};
    creationTime_ = FILETIME{};
}

const char* VendorFileSource::GetPath()
{
    ScopedLock lock(section_);
    return ReturnText(path_);
}

unsigned VendorFileSource::GetEntryCount()
{
    ScopedLock lock(section_);
    return static_cast<unsigned>(lineOffsets_.Size());
}

void VendorFileSource::DeleteEntry(LogEntry* entry)
{
    delete entry;
}
