/*
 * Copies log rows into reusable batches, formats them on the calling thread or on workers, and
 * writes the results to a stream in submission order. With workers a batch circulates: the reading
 * thread fills it, Submit numbers and queues it, a worker formats it, and Emit writes it, clears
 * it and returns it to the free list. One mutex guards the queue, free list, slots and counters,
 * and is released while a batch is formatted or written. Finish must follow the last row, since
 * the destructor neither submits the current batch nor reports an error.
 */
#include "view/data/SelectionRows.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <ostream>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t DefaultBatchRows = 1024;
// More workers than this made long saves slower here: they contend with the reading thread,
// the stream's writer and the kernel's work for the disk.
constexpr int MostWorkers = 3;

// -1 leaves the choice to the machine; 0 is a real setting that means no workers.
std::atomic<int> testWorkers{-1};
std::atomic<int> testBatchRows{-1};

int WorkerCount()
{
    const int forced = testWorkers.load();
    if (forced >= 0)
        return forced;
    // The reading thread and the stream's own writer keep two cores busy.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, which the clamp turns into no workers; 4 cores give 2,
    // and 8 give 3.
    return std::clamp(cores - 2, 0, MostWorkers);
}

} // namespace

void Pieces::PutInt(long long value)
{
    // The longest long long, -9223372036854775808, has 20 characters, so with 24 free bytes
    // to_chars cannot run out of room.
    if (capacity_ - size_ < 24)
        Grow(24);
    size_ =
        static_cast<std::size_t>(std::to_chars(data_.get() + size_, data_.get() + size_ + 24, value).ptr - data_.get());
}

void Pieces::FlushTo(std::ostream& out)
{
    if (size_ > 0)
        out.rdbuf()->sputn(data_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
}

void Pieces::Grow(std::size_t more)
{
    const std::size_t capacity = std::max({capacity_ * 2, size_ + more, std::size_t(4096)});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0)
        std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void RowBatch::Clear()
{
    heads_.clear();
    spans_.clear();
    textSize_ = 0;
    out.Clear();
}

// Spans lie row after row, so with 3 columns row 2, slot 1 is span 7; the rows of one batch must
// therefore share a column count. They hold offsets because Append may move the buffer.
void RowBatch::Add(int position, LogEntry& entry, const std::vector<int>& columns, COLORREF color, const void* look)
{
    slots_ = columns.size();
    heads_.push_back({position, entry.GetIndent(), color, look});
    for (int column : columns) {
        const char* text = column >= 0 ? entry.GetColumnText(column) : nullptr;
        const std::size_t size = text ? std::strlen(text) : 0;
        spans_.push_back({textSize_, size});
        Append(text, size);
    }
}

void RowBatch::Append(const char* text, std::size_t size)
{
    if (textCapacity_ - textSize_ < size) {
        const std::size_t capacity = std::max({textCapacity_ * 2, textSize_ + size, std::size_t(64 * 1024)});
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (textSize_ > 0)
            std::memcpy(grown.get(), text_.get(), textSize_);
        text_ = std::move(grown);
        textCapacity_ = capacity;
    }
    if (size > 0)
        std::memcpy(text_.get() + textSize_, text, size);
    textSize_ += size;
}

void RowPipeline::SetThreadingForTests(int workers, int batchRows)
{
    testWorkers = workers >= 0 ? workers : -1;
    testBatchRows = batchRows > 0 ? batchRows : -1;
}

RowPipeline::RowPipeline(std::ostream& out, Format format, int rows) : out_(out), format_(std::move(format))
{
    const int forcedRows = testBatchRows.load();
    batchRows_ = forcedRows > 0 ? static_cast<std::size_t>(forcedRows) : DefaultBatchRows;
    // A walk of a batch or two is done before threads would start.
    const int workers = static_cast<std::size_t>(std::max(rows, 0)) > 2 * batchRows_ ? WorkerCount() : 0;
    // Two batches per worker keep each busy while the other waits for its turn to be written.
    const std::size_t count = workers > 0 ? 2 * static_cast<std::size_t>(workers) + 2 : 1;
    for (std::size_t i = 0; i < count; ++i)
        batches_.push_back(std::make_unique<RowBatch>());
    current_ = batches_.front().get();
    for (std::size_t i = 1; i < count; ++i)
        free_.push_back(batches_[i].get());
    formatted_.assign(count, nullptr);
    for (int i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Threads already started carry on; if none did, Submit formats on the calling thread.
            break;
        }
    }
}

RowPipeline::~RowPipeline()
{
    Drain();
}

void RowPipeline::Submit()
{
    if (current_->Rows() == 0)
        return;
    if (workers_.empty()) {
        format_(*current_);
        current_->out.FlushTo(out_);
        current_->Clear();
        return;
    }
    std::unique_lock lock(mutex_);
    current_->sequence = nextSequence_++;
    pending_.push_back(current_);
    work_.notify_one();
    // Waiting releases the mutex so that workers can return a batch; it also holds the reader back
    // when output lags.
    space_.wait(lock, [this] { return !free_.empty(); });
    current_ = free_.back();
    free_.pop_back();
}

void RowPipeline::Finish()
{
    Submit();
    Drain();
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void RowPipeline::Drain()
{
    if (workers_.empty())
        return;
    {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return nextWritten_ == nextSequence_; });
        // Set under the lock so that a worker about to sleep cannot miss it.
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void RowPipeline::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (pending_.empty())
            return;
        RowBatch* batch = pending_.front();
        pending_.pop_front();
        lock.unlock();
        try {
            format_(*batch);
        } catch (...) {
            // A failed batch still takes its slot, emptied; otherwise nextWritten_ would stop at
            // its sequence and Drain would wait forever.
            Failed(std::current_exception(), *batch);
        }
        lock.lock();
        formatted_[batch->sequence % formatted_.size()] = batch;
        // A thread already emitting looks at the slot again under the lock before it quits, so
        // this batch is not left behind.
        if (!emitting_)
            Emit(lock);
    }
}

// If batch 6 is ready before 5, its worker finds the slot of 5 empty and leaves; the worker that
// finishes 5 then writes both.
void RowPipeline::Emit(std::unique_lock<std::mutex>& lock)
{
    emitting_ = true;
    // At most as many batches are in flight as there are slots, so the slot of the next
    // sequence holds that batch or nothing.
    for (;;) {
        RowBatch*& slot = formatted_[nextWritten_ % formatted_.size()];
        RowBatch* batch = slot;
        if (!batch)
            break;
        slot = nullptr;
        lock.unlock();
        try {
            batch->out.FlushTo(out_);
        } catch (...) {
            Failed(std::current_exception(), *batch);
        }
        batch->Clear();
        lock.lock();
        free_.push_back(batch);
        // Counted only after the write, so Drain's test also means that no worker still uses the
        // stream.
        ++nextWritten_;
        space_.notify_one();
    }
    emitting_ = false;
}

void RowPipeline::Failed(std::exception_ptr error, RowBatch& batch)
{
    batch.out.Clear();
    // Workers call this without mutex_, so error_ has its own; the first error recorded is kept.
    std::lock_guard lock(errorMutex_);
    if (!error_)
        error_ = error;
}
