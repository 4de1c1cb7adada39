#include "core/LruCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

class RecordingCache : public LruCache<int, std::string> {
public:
    using LruCache::LruCache;
    std::vector<int> evicted;

protected:
    void OnEvict(const int& key, std::string& value) override
    {
        EXPECT_EQ(value, "v" + std::to_string(key));
        evicted.push_back(key);
    }
};

std::vector<int> Keys(RecordingCache& cache)
{
    std::vector<int> keys;
    for (auto it = cache.Begin(); it != cache.End(); ++it)
        keys.push_back(it->first);
    return keys;
}

void PutKey(RecordingCache& cache, int key)
{
    ASSERT_EQ(cache.Find(key), cache.End());
    cache.Put(key, "v" + std::to_string(key));
}

} // namespace

TEST(LruCache, KeepsEightAndEvictsTheLeastRecentlyUsed)
{
    RecordingCache cache;
    EXPECT_EQ(cache.Capacity(), 8u);
    for (int key = 1; key <= 8; ++key)
        PutKey(cache, key);
    EXPECT_TRUE(cache.IsFull());
    EXPECT_TRUE(cache.evicted.empty());

    // A touched hit moves to the front; an untouched one stays where it is.
    ASSERT_NE(cache.Find(1, true), cache.End());
    ASSERT_NE(cache.Find(2, false), cache.End());
    EXPECT_EQ(Keys(cache), (std::vector<int>{1, 8, 7, 6, 5, 4, 3, 2}));

    PutKey(cache, 9);
    EXPECT_EQ(cache.evicted, std::vector<int>{2});
    EXPECT_EQ(cache.Size(), 8u);
    EXPECT_EQ(cache.Find(2), cache.End());
    EXPECT_EQ(cache.Find(9)->second, "v9");
}

TEST(LruCache, ClearEvictsOldestFirstAndEmptyEvictionDoesNothing)
{
    RecordingCache cache(3);
    EXPECT_EQ(cache.Capacity(), 3u);
    cache.EvictOldest();
    EXPECT_TRUE(cache.evicted.empty());
    for (int key : {4, 5, 6})
        PutKey(cache, key);
    cache.Clear();
    EXPECT_EQ(cache.evicted, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Find(5), cache.End());
}

TEST(LruCache, SharedValuesAreReleasedWithTheirNodes)
{
    LruCache<std::string, std::shared_ptr<int>> cache(2);
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> watch = first;
    cache.Put("a", std::move(first));
    cache.Put("b", std::make_shared<int>(2));
    cache.Put("c", std::make_shared<int>(3));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(*cache.Find("c")->second, 3);

    auto kept = std::make_shared<int>(4);
    {
        LruCache<std::string, std::shared_ptr<int>> scoped;
        scoped.Put("k", kept);
        EXPECT_EQ(kept.use_count(), 2);
    }
    EXPECT_EQ(kept.use_count(), 1);
}

// The flat cache against the list cache: the same random finds (touching or not), puts of
// missed keys and clears give the same hits, values, sizes and, at the end, the same pairs in
// the same order of use. Long values are put over short ones and back, so reused strings shrink.
TEST(FlatLruCache, BehavesAsTheListCacheOverRandomOperations)
{
    for (const std::uint32_t capacity : {1u, 2u, 7u, 64u, 1000u}) {
        LruCache<std::uint32_t, std::string> reference(capacity);
        FlatLruCache<std::string> flat(capacity);
        std::mt19937 random(capacity);
        // Keys crowd around a few values so that probe runs collide and wrap.
        const std::uint32_t keySpace = capacity * 3 + 5;
        for (int step = 0; step < 200000; ++step) {
            const std::uint32_t key = random() % keySpace * 0x10001u;
            const unsigned action = random() % 1000;
            if (action == 0) {
                reference.Clear();
                flat.Clear();
                continue;
            }
            const bool touch = action % 3 != 0;
            const auto hit = reference.Find(key, touch);
            const std::string* flatHit = flat.Find(key, touch);
            ASSERT_EQ(flatHit != nullptr, hit != reference.End()) << "capacity " << capacity << " step " << step;
            if (flatHit) {
                ASSERT_EQ(*flatHit, hit->second);
                continue;
            }
            const std::string value = random() % 50 == 0 ? std::string(2000 + key % 7, 'x') : std::to_string(key);
            reference.Put(key, value);
            flat.Put(key, std::string_view(value));
            ASSERT_EQ(flat.Size(), reference.Size());
        }
        // The remaining pairs, most recently used first: touching each in the reference's
        // order from the oldest leaves both in the same order, which the evictions then show.
        std::vector<std::pair<std::uint32_t, std::string>> pairs(reference.Begin(), reference.End());
        for (const auto& [key, value] : pairs) {
            const std::string* found = flat.Find(key, false);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, value);
        }
        ASSERT_EQ(flat.Size(), pairs.size());
        if (!flat.IsFull())
            continue;
        for (std::uint32_t fresh = 1; fresh <= pairs.size(); ++fresh) {
            flat.Put(0xFFFF0000u + fresh, std::string_view("new"));
            EXPECT_EQ(flat.Find(pairs[pairs.size() - fresh].first, false), nullptr);
            if (fresh < pairs.size()) {
                EXPECT_NE(flat.Find(pairs[pairs.size() - fresh - 1].first, false), nullptr);
            }
        }
    }
}
