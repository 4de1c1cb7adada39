#include "core/LruCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
