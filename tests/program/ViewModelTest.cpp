// The model of the sequence test says from the log's bytes alone when the program finds its log
// written anew; these tests hold that to the program's own check of the file (app/LogFileCheck.h)
// over the file steps of many generated sequences, on real files. The program takes the bytes
// its index rests on as a build ends and checks them again when it handles the end, which may
// come after the next file step: the answer is the same either way, and this is checked too.

#include "ViewModel.h"

#include "app/LogFileCheck.h"
#include "platform/PreadFile.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using viewmodel::FileChange;
using viewmodel::StepKind;

FileChange Answer(LogFileChange change)
{
    switch (change) {
    case LogFileChange::Same:
        return FileChange::Same;
    case LogFileChange::Replaced:
        return FileChange::Replaced;
    case LogFileChange::Missing:
        break;
    }
    return FileChange::Missing;
}

const char* Words(FileChange change)
{
    return change == FileChange::Same ? "the same file" : change == FileChange::Replaced ? "written anew" : "gone";
}

// Where the index of these bytes ends: the start of its last entry (the text source's
// GetIndexedBytes), or the file's size without entries.
std::uint64_t IndexEnd(const std::string& bytes)
{
    const std::vector<std::uint64_t> starts = viewmodel::EntryStarts(bytes);
    return starts.empty() ? bytes.size() : starts.back();
}

// The log file of a sequence on disk, as the test writes it: every file that leaves the path
// keeps its inode.
class LogOnDisk {
public:
    explicit LogOnDisk(const std::string& bytes) : bytes_(bytes) { Write(path_, bytes); }

    const std::string& Path() const { return path_; }

    void Do(const viewmodel::Step& step)
    {
        const bool exists = ::access(path_.c_str(), F_OK) == 0;
        bool after = exists;
        viewmodel::ApplyFileStep(step, bytes_, after);
        switch (step.kind) {
        case StepKind::RenameOver:
            Keep();
            Write(folder_ / "other", bytes_);
            ::rename((folder_ / "other").c_str(), path_.c_str());
            break;
        case StepKind::Delete:
            Keep();
            ::unlink(path_.c_str());
            break;
        case StepKind::AppendLines:
        case StepKind::AppendBurst:
            std::ofstream(path_, std::ios::binary | std::ios::app) << step.appended;
            break;
        case StepKind::ChangeLastEntry: {
            std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(step.offset));
            out << step.appended;
            break;
        }
        case StepKind::Truncate:
        case StepKind::Empty:
            ::truncate(path_.c_str(), static_cast<off_t>(bytes_.size()));
            break;
        default:
            Write(path_, bytes_);
            break;
        }
    }

    viewmodel::FileNow Now() const
    {
        viewmodel::FileNow now;
        struct stat st {};
        now.exists = ::stat(path_.c_str(), &st) == 0;
        now.inode = now.exists ? static_cast<std::uint64_t>(st.st_ino) : 0;
        now.bytes = now.exists ? bytes_ : std::string();
        return now;
    }

private:
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    void Keep() { ::link(path_.c_str(), (folder_ / ("kept-" + std::to_string(kept_++))).c_str()); }

    testhelpers::TempFolder folder_;
    std::string path_ = folder_ / "soak.log";
    std::string bytes_;
    int kept_ = 0;
};

// What the program knows of its log between refreshes, and the model's the same.
struct Looks {
    LogFileIdentity program;
    // Before the last build's end was noted: a file step may come before the program handles
    // the build's end.
    LogFileIdentity beforeNote;
    // What the build took as it ended, before the file step.
    IndexedContent built;
    DigestRead builtRead = DigestRead::Failed;
    bool notePending = false;
    viewmodel::FileSeen model;
    bool reopenPending = false;
};

// A build's index ended at end: the build takes the bytes it rests on as it ends, and the
// program notes them when it handles the end, here at once (the early look) or after the next
// file step (the late one).
void BuildEnded(Looks& looks, const LogOnDisk& log, std::uint64_t end)
{
    looks.beforeNote = looks.program;
    looks.notePending = true;
    platform::PreadFile file;
    looks.builtRead = file.Open(log.Path()) ? TakeIndexedContent(file, 0, end, looks.built) : DigestRead::Failed;
    NoteIndexedContent(log.Path(), looks.built, looks.builtRead, looks.program);
}

// The program opened the log (or found it written anew) and indexed it.
void Opened(Looks& looks, const LogOnDisk& log)
{
    const viewmodel::FileNow now = log.Now();
    looks.program = ReadLogFileIdentity(log.Path());
    looks.model = viewmodel::FileSeen();
    looks.model.known = now.exists;
    looks.model.inode = now.inode;
    looks.model.size = now.bytes.size();
    looks.reopenPending = now.bytes.empty();
    if (looks.reopenPending)
        return;
    NoteOpenedContent(log.Path(), 0, looks.program);
    looks.model = viewmodel::SeenAtOpen(now);
    BuildEnded(looks, log, IndexEnd(now.bytes));
    viewmodel::NoteIndexed(now, looks.model);
}

} // namespace

namespace {

void CheckSequence(std::uint64_t seed)
{
    const viewmodel::Sequence sequence = viewmodel::GenerateSequence(seed, 60);
    LogOnDisk log(sequence.initialBytes);
    Looks looks;
    Opened(looks, log);
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        const viewmodel::Step& step = sequence.steps[i];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(i + 1) + ": " +
                     viewmodel::Describe(step));
        if (viewmodel::IsFileStep(step.kind)) {
            // The file never holds a single entry, whose index rests on no bytes at all.
            log.Do(step);
            const viewmodel::FileNow now = log.Now();
            if (now.exists && !now.bytes.empty()) {
                EXPECT_GE(viewmodel::EntryStarts(now.bytes).size(), 2u);
            }
            if (looks.notePending) {
                // The build's end handled only now, after the step: the next refresh answers the
                // same as when it was handled before.
                LogFileIdentity late = looks.beforeNote;
                NoteIndexedContent(log.Path(), looks.built, looks.builtRead, late);
                LogFileIdentity early = looks.program;
                const LogFileChange before = CheckLogFile(log.Path(), early);
                const LogFileChange after = CheckLogFile(log.Path(), late);
                EXPECT_EQ(before == LogFileChange::Same, after == LogFileChange::Same);
                looks.notePending = false;
            }
            continue;
        }
        if (step.kind != StepKind::Refresh && step.kind != StepKind::Tick)
            continue;
        const viewmodel::FileNow now = log.Now();
        LogFileChange program = CheckLogFile(log.Path(), looks.program);
        if (program == LogFileChange::Same && looks.reopenPending)
            program = LogFileChange::Replaced;
        FileChange model = viewmodel::CheckFile(now, looks.model);
        if (model == FileChange::Same && looks.reopenPending)
            model = FileChange::Replaced;
        ASSERT_EQ(Words(model), Words(Answer(program)));
        if (model == FileChange::Replaced) {
            Opened(looks, log);
        } else if (model == FileChange::Same) {
            BuildEnded(looks, log, IndexEnd(now.bytes));
            viewmodel::NoteIndexed(now, looks.model);
        }
    }
}

} // namespace

TEST(ViewModelFileCheck, TheModelFindsTheLogWrittenAnewAsTheProgramDoes)
{
    // Fewer in the sanitizer tree, whose run of the same takes some ten times longer.
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::uint64_t seeds = 10;
#else
    constexpr std::uint64_t seeds = 40;
#endif
    for (std::uint64_t seed = 1; seed <= seeds; ++seed)
        CheckSequence(seed);
}
