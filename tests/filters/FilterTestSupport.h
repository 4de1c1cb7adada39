#pragma once
// Helpers of the filter tests: a sink that records what the pipeline posts, a message box
// handler that records the boxes, and sources held in memory.

#include "core/MessageBox.h"
#include "filters/FilterMgr.h"
#include "filters/FilterNotifySink.h"
#include "helpers/MemoryLogSource.h"
#include "helpers/TempFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace filtertest {

// Declared before the FilterMgr it is given to, so that it outlives the manager's last run
// (the filter stage may post after FilterDone, until the manager stops it).
class RecordingFilterSink : public FilterNotifySink, public ItemCountSink {
public:
    struct Note {
        unsigned run;
        WorkerNotifyCode code;
        long value;
        bool operator==(const Note&) const = default;
    };

    void PostFilterNotify(unsigned runId, WorkerNotifyCode code, long value) override
    {
        std::lock_guard lock(mutex);
        notes.push_back({runId, code, value});
        changed.notify_all();
    }
    void PostFilterError(unsigned runId, const std::string& text) override
    {
        std::lock_guard lock(mutex);
        errors.emplace_back(runId, text);
    }
    void PostItemCount(unsigned runId, unsigned count) override
    {
        std::lock_guard lock(mutex);
        counts.emplace_back(runId, count);
    }

    // Waits until the run has posted FilterDone; false after a minute.
    bool WaitForDone(unsigned run)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] {
            for (const Note& note : notes)
                if (note.run == run && note.code == FilterDone)
                    return true;
            return false;
        });
    }

    std::vector<Note> NotesOf(unsigned run)
    {
        std::lock_guard lock(mutex);
        std::vector<Note> result;
        for (const Note& note : notes)
            if (note.run == run)
                result.push_back(note);
        return result;
    }
    std::vector<unsigned> CountsOf(unsigned run)
    {
        std::lock_guard lock(mutex);
        std::vector<unsigned> result;
        for (const auto& [r, count] : counts)
            if (r == run)
                result.push_back(count);
        return result;
    }
    std::vector<std::string> ErrorsOf(unsigned run)
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const auto& [r, text] : errors)
            if (r == run)
                result.push_back(text);
        return result;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Note> notes;
    std::vector<std::pair<unsigned, unsigned>> counts;
    std::vector<std::pair<unsigned, std::string>> errors;
};

inline std::ostream& operator<<(std::ostream& out, const RecordingFilterSink::Note& note)
{
    return out << "{run " << note.run << ", " << note.code << ", " << note.value << "}";
}

// Records every message box while it lives and answers with answer.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        unsigned style;
    };

    explicit MessageBoxRecorder(int answer = IDOK)
        : answer(answer), previous(SetMessageBoxHandler([this](const std::string& text, unsigned style) {
              boxes.push_back({text, style});
              return this->answer;
          }))
    {
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(previous); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Box& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    int answer;
    std::vector<Box> boxes;

private:
    MessageBoxHandler previous;
};

// Columns Time, Level, Message (the message column); row i is ("t<i>", level, message).
inline std::unique_ptr<MemoryLogSource> MakeSource()
{
    return std::make_unique<MemoryLogSource>(
        std::vector<MemoryLogSource::Column>{{"Time", "Time"}, {"Level", "Level"}, {"Message", "Message"}}, 2);
}

// count rows; every row whose number is a multiple of every is an "Error" row.
inline std::unique_ptr<MemoryLogSource> MakeNumberedSource(unsigned count, unsigned every)
{
    auto source = MakeSource();
    source->rows.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const bool error = every && i % every == 0;
        source->rows.push_back({"t" + std::to_string(i), error ? "Error" : "Info",
                                (error ? "Error in step " : "Step ") + std::to_string(i)});
    }
    return source;
}

// The numbers of the rows a filter should have found.
inline std::vector<std::uint32_t> Multiples(unsigned from, unsigned to, unsigned every)
{
    std::vector<std::uint32_t> numbers;
    for (unsigned i = from; i <= to; ++i)
        if (i % every == 0)
            numbers.push_back(i);
    return numbers;
}

// A home folder of its own, so the documents folder ("$HOME/Documents") is a fresh one.
class HomeSandbox {
public:
    HomeSandbox()
    {
        const char* home = std::getenv("HOME");
        previous = home ? home : "";
        ::setenv("HOME", folder.Path().c_str(), 1);
    }
    ~HomeSandbox() { ::setenv("HOME", previous.c_str(), 1); }

    std::string Documents() const { return folder.Path() + "/Documents"; }
    std::string Filters() const { return Documents() + "/Varnex/Filters/"; }

    testhelpers::TempFolder folder;

private:
    std::string previous;
};

} // namespace filtertest
