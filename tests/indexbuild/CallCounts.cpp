#include "CallCounts.h"

#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/types.h>

namespace {

thread_local bool counting = false;
thread_local callcount::Counts counts;
// The mutexes the thread holds now, counted whether a count runs or not.
thread_local int locksHeld = 0;

void* Allocate(std::size_t size)
{
    if (counting)
        ++counts.allocations;
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++counts.allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(align, (size + align - 1) / align * align + (size ? 0 : align));
}

} // namespace

namespace callcount {

Scope::Scope()
{
    counts = Counts{};
    counting = true;
}

Scope::~Scope()
{
    counting = false;
}

Counts Scope::Taken() const
{
    return counts;
}

} // namespace callcount

// Every form of the global operators, so that none goes past the count (a sanitizer's runtime
// replaces them all); each hands out malloc's memory, which its operator delete frees.
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

// The program's calls of open come here (the link wraps them).
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...)
{
    if (counting)
        ++counts.opens;
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return __real_open(path, flags, mode);
}

// The program's reads of files come here.
extern "C" ssize_t __real_pread(int fd, void* buffer, size_t count, off_t offset);
extern "C" ssize_t __wrap_pread(int fd, void* buffer, size_t count, off_t offset)
{
    if (counting) {
        ++counts.reads;
        if (locksHeld > 0)
            ++counts.readsUnderLock;
    }
    return __real_pread(fd, buffer, count, offset);
}

// And the program's mutexes (a source's lock among them): which the thread holds.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex)
{
    const int result = __real_pthread_mutex_lock(mutex);
    if (result == 0)
        ++locksHeld;
    return result;
}
extern "C" int __real_pthread_mutex_trylock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    const int result = __real_pthread_mutex_trylock(mutex);
    if (result == 0)
        ++locksHeld;
    return result;
}
extern "C" int __real_pthread_mutex_unlock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    if (locksHeld > 0)
        --locksHeld;
    return __real_pthread_mutex_unlock(mutex);
}
