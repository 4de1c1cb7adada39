#include "formats/FileLogSource.h"

#include "core/ReturnedText.h"
#include "formats/IndexStream.h"
#include "platform/StreamStore.h"

#include <cerrno>

const char* FileLogSource::GetPath()
{
    ScopedLock lock(section_);
    return ReturnText(path_);
}

const char* FileLogSource::GetDescription()
{
    ScopedLock lock(section_);
    return ReturnText(FileDescription(path_, file_.size));
}

bool FileLogSource::RefreshFileInfo()
{
    // The file is looked at without the lock (unless the caller holds it), so that a reader
    // never waits for the system. The path is copied into storage of the calling thread, which
    // keeps its room from call to call.
    thread_local std::string path;
    {
        ScopedLock lock(section_);
        path.assign(path_);
    }
    FileState fresh;
    const bool ok = ::RefreshFileInfo(path, fresh);
    const int error = errno;
    {
        ScopedLock lock(section_);
        // A file opened meanwhile under another path has its own state already.
        if (ok && path == path_) {
            file_ = fresh;
            lastWrite_ = FileTimeToU64(file_.lastWrite);
        }
    }
    errno = error;
    return ok;
}

void FileLogSource::ClearFileState()
{
    file_.Clear();
    lastWrite_ = FileTimeToU64(file_.lastWrite);
}

std::uint64_t FileLogSource::GetReadExtent()
{
    ScopedLock lock(section_);
    return file_.size;
}

FILETIME FileLogSource::GetLastWriteTime()
{
    return U64ToFileTime(lastWrite_.load());
}

const char* FileLogSource::Fail(std::string text)
{
    return ReturnText(std::move(text));
}

unsigned IndexedFileLog::GetEntryCount()
{
    ScopedLock lock(section_);
    return static_cast<unsigned>(index_.Size());
}

bool IndexedFileLog::GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end)
{
    ScopedLock lock(section_);
    if (index_.Empty())
        return false;
    begin = 0;
    end = index_.Back();
    return true;
}

bool IndexedFileLog::GetIndexedContent(IndexedContent& content)
{
    ScopedLock lock(section_);
    return !index_.Empty() && seal_.Begin() == 0 && seal_.Content(index_.Back(), content);
}

int IndexedFileLog::CheckFileChange()
{
    // Not under the lock: the file is looked at without it.
    std::uint64_t oldSize;
    {
        ScopedLock lock(section_);
        oldSize = file_.size;
    }
    if (!RefreshFileInfo())
        return -1;
    ScopedLock lock(section_);
    return FileGrowthAnswer(oldSize, file_.size, growthThreshold_);
}

void IndexedFileLog::ForgetIndex(OffsetIndex& spare)
{
    index_.Swap(spare);
    seal_ = IndexSeal{};
    built_.Forget();
    indexHead_ = LogFileDigest{};
    indexOptions_.clear();
    mixedOptions_ = false;
    optionsCompared_ = false;
}

void IndexedFileLog::StartIndex()
{
    index_.Clear();
    indexHead_ = TakeIndexHead(path_, GetIndexedBytesBegin());
    seal_.Reset(GetIndexedBytesBegin());
    indexOptions_ = IndexOptions();
    mixedOptions_ = false;
    optionsCompared_ = true;
}

void IndexedFileLog::ContinueIndex()
{
    if (optionsCompared_)
        return;
    optionsCompared_ = true;
    if (IndexOptions() != indexOptions_)
        mixedOptions_ = true;
}

void IndexedFileLog::OptionsChanged()
{
    optionsCompared_ = false;
    ++optionsVersion_;
    built_.Forget();
}

bool IndexedFileLog::SaveIndexStream()
{
    std::string path;
    LogFileDigest head;
    IndexSeal seal;
    IndexWriterRecord writer = IndexWriter();
    {
        ScopedLock lock(section_);
        if (mixedOptions_)
            return false;
        path = path_;
        head = indexHead_;
        seal = seal_;
        writer.options = indexOptions_;
    }
    // Never another writer's record beside these offsets, even for a moment: without a record
    // the index is not loaded.
    DeleteIndexWriterRecord(path);
    // Takes the lock itself, a batch of offsets at a time.
    std::uint64_t last = 0;
    if (!::SaveIndexStream(path, index_, section_, &last))
        return false;
    if (SaveIndexWriterRecord(path, writer, seal, last, head))
        return true;
    // Offsets of bytes the file no longer holds, or that the build's notes do not reach.
    platform::DeleteStream(path, kIndexStreamName);
    return false;
}

bool IndexedFileLog::LoadIndexStream()
{
    ScopedLock lock(section_);
    IndexWriterRecord writer = IndexWriter();
    writer.options = IndexOptions();
    SealedIndex sealed;
    if (!ReadIndexWriterRecord(path_, writer, sealed) || !::LoadIndexStream(path_, index_, file_.size))
        return false;
    if (index_.Empty() || !SealedIndexHolds(path_, sealed, GetIndexedBytesBegin(), index_.Back())) {
        index_.Clear();
        return false;
    }
    indexHead_ = sealed.head;
    seal_.Restore(GetIndexedBytesBegin(), sealed.head, std::move(sealed.notes));
    indexOptions_ = writer.options;
    mixedOptions_ = false;
    optionsCompared_ = true;
    return true;
}
