#pragma once
// The selection writers' rows in batches. The reading thread copies what a writer needs of each
// entry (some column texts, the indent, the row colour and what the writer works out of it) into
// a batch; full batches are formatted on worker threads and handed to the stream in their order.
// Reading stays on the calling thread, where the source and the view may be used; formatting,
// which for the markup formats costs more than the reading, runs beside it. The batches in
// flight are few and reused, so memory does not grow with the selection.

#include "core/LogEntry.h"
#include "core/TextConversion.h"
#include "platform/WinTypes.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Text put together from many short pieces, growing as needed.
class Pieces {
public:
    void Put(std::string_view piece)
    {
        if (piece.empty())
            return;
        if (capacity_ - size_ < piece.size())
            Grow(piece.size());
        std::memcpy(data_.get() + size_, piece.data(), piece.size());
        size_ += piece.size();
    }
    // So the escapes can write here.
    void operator()(std::string_view piece) { Put(piece); }
    void PutInt(long long value);
    std::string_view View() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }
    // Hands the text to the stream and clears it.
    void FlushTo(std::ostream& out);

private:
    void Grow(std::size_t more);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Rows copied out of their entries: for each, the texts of the writer's columns, read by slot
// (the column's place in the list the writer gave), and the rest a formatter needs.
class RowBatch {
public:
    struct Head {
        int position;
        int indent;
        COLORREF color;
        // What the writer worked out of the colour on the reading thread.
        const void* look;
    };

    void Clear();
    // Copies the texts of columns (a negative column reads as empty) of the entry.
    void Add(int position, LogEntry& entry, const std::vector<int>& columns, COLORREF color, const void* look);
    std::size_t Rows() const { return heads_.size(); }
    std::size_t TextBytes() const { return textSize_; }
    const Head& HeadOf(std::size_t row) const { return heads_[row]; }
    // The text as the list shows it (WellFormedUtf8), valid until the next call: one that is no
    // UTF-8 is decoded here, on the thread that formats the batch, not on the reading thread.
    std::string_view Text(std::size_t row, std::size_t slot) const
    {
        const Span& span = spans_[row * slots_ + slot];
        return WellFormedUtf8({text_.get() + span.offset, span.size}, decoded_);
    }

    // The formatted rows, written by the formatter.
    Pieces out;
    // The batch's place in the output.
    std::uint64_t sequence = 0;

private:
    struct Span {
        std::size_t offset;
        std::size_t size;
    };
    void Append(const char* text, std::size_t size);

    std::vector<Head> heads_;
    std::vector<Span> spans_;
    std::size_t slots_ = 0;
    std::unique_ptr<char[]> text_;
    std::size_t textSize_ = 0;
    std::size_t textCapacity_ = 0;
    // The text Text decoded last; only the thread that formats the batch calls Text.
    mutable std::string decoded_;
};

// Takes filled batches from the reading thread, formats them (on workers when the walk is long
// enough to pay for them) and writes each batch's text to the stream in the order the batches
// came. The stream is used by one thread at a time, and by none once Finish returns.
class RowPipeline {
public:
    using Format = std::function<void(RowBatch&)>;

    // rows: how many rows the walk will read at most.
    RowPipeline(std::ostream& out, Format format, int rows);
    ~RowPipeline();
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // The batch to fill.
    RowBatch& Current() { return *current_; }
    // Hands the current batch on once it is full.
    void AddedRow()
    {
        if (current_->Rows() >= batchRows_ || current_->TextBytes() >= BatchText)
            Submit();
    }
    // Hands on the last rows and waits until every batch is written. What a worker threw while
    // formatting or writing (the batch's rows are then left out) is thrown here.
    void Finish();

    // Workers (0: format on the reading thread) and rows per batch, for tests; a negative
    // number of workers and a non-positive number of rows restore the defaults.
    static void SetThreadingForTests(int workers, int batchRows);

private:
    static constexpr std::size_t BatchText = 1024 * 1024;

    void Submit();
    // Waits until every handed batch is written and ends the workers.
    void Drain();
    void Work();
    void Failed(std::exception_ptr error, RowBatch& batch);
    // Writes the formatted batches that are next in order; called with the lock held.
    void Emit(std::unique_lock<std::mutex>& lock);

    std::ostream& out_;
    Format format_;
    std::size_t batchRows_;
    std::vector<std::unique_ptr<RowBatch>> batches_;
    RowBatch* current_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    // Workers wait for batches to format; the reading thread for a free batch or the end.
    std::condition_variable work_;
    std::condition_variable space_;
    std::deque<RowBatch*> pending_;
    std::vector<RowBatch*> free_;
    // Formatted batches by sequence modulo their number, waiting for their turn.
    std::vector<RowBatch*> formatted_;
    std::uint64_t nextSequence_ = 0;
    std::uint64_t nextWritten_ = 0;
    bool emitting_ = false;
    bool stop_ = false;
    std::mutex errorMutex_;
    std::exception_ptr error_;
};
