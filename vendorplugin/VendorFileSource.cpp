/*
 * Answers queries about a vendor log from the fields its sources share. Methods that read or
 * change those fields take section_ first and then call the hooks a derived source supplies;
 * ForgetLines takes no lock itself, so its caller must hold it.
 */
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
    // Close itself leaves path_ and lineOffsets_ alone; dropping the offsets is the work of
    // ForgetLines.
    CloseFile();
    fileSize_ = 0;
    fullFileSize_ = 0;
    lastWriteTime_ = FILETIME{};
    creationTime_ = FILETIME{};
}

void VendorFileSource::ForgetLines(OffsetIndex& spare)
{
    // The swap makes spare's content the new index, which is why spare has to come in empty.
    lineOffsets_.Swap(spare);
    built_.Forget();
    indexHead_ = LogFileDigest{};
    indexSeal_ = IndexSeal{};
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

std::uint64_t VendorFileSource::GetReadExtent()
{
    ScopedLock lock(section_);
    return fullFileSize_;
}

std::uint64_t VendorFileSource::GetIndexedBytesBegin()
{
    ScopedLock lock(section_);
    return FirstLineOffset();
}

bool VendorFileSource::GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end)
{
    ScopedLock lock(section_);
    const std::uint64_t first = FirstLineOffset();
    // On false, begin and end keep the values the caller gave them.
    if (lineOffsets_.Empty() || lineOffsets_.Back() < first)
        return false;
    begin = first;
    end = lineOffsets_.Back();
    return true;
}

bool VendorFileSource::GetIndexedContent(IndexedContent& content)
{
    ScopedLock lock(section_);
    const std::uint64_t first = FirstLineOffset();
    // The seal counts only when its notes start at the same first line as the index.
    return !lineOffsets_.Empty() && lineOffsets_.Back() >= first && indexSeal_.Begin() == first &&
           indexSeal_.Content(lineOffsets_.Back(), content);
}
