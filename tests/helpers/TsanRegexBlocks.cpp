// Built into the test programs of the ThreadSanitizer tree only. Boost.Regex's matchers take
// their memory blocks from a cache in the Boost library, which hands a block that one thread
// gave back to the next thread that asks, through atomics in that library; the library is not
// built with ThreadSanitizer, which so sees two threads write the same block with nothing
// ordering them. Here each thread keeps the blocks it gave back for itself, as many as the
// library's cache holds, so that a matcher allocates no more than with the library's cache.

#include <boost/regex.hpp>

#include <cstddef>
#include <new>

namespace {

struct ThreadBlocks {
    void* blocks[BOOST_REGEX_MAX_CACHE_BLOCKS];
    std::size_t count = 0;

    ~ThreadBlocks()
    {
        while (count > 0)
            ::operator delete(blocks[--count]);
    }
};

thread_local ThreadBlocks kept;

} // namespace

namespace boost {
namespace BOOST_REGEX_DETAIL_NS {

void* BOOST_REGEX_CALL get_mem_block()
{
    return kept.count > 0 ? kept.blocks[--kept.count] : ::operator new(BOOST_REGEX_BLOCKSIZE);
}

void BOOST_REGEX_CALL put_mem_block(void* block)
{
    if (kept.count < BOOST_REGEX_MAX_CACHE_BLOCKS)
        kept.blocks[kept.count++] = block;
    else
        ::operator delete(block);
}

} // namespace BOOST_REGEX_DETAIL_NS
} // namespace boost
