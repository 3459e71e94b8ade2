/*
 * Exercises a cache that holds objects for a sliding window of consecutive indexes and asks a
 * creator for those it lacks. The creator logs each index it is asked for and shares one
 * living-object counter with the objects it makes, so the tests can tell reuse from re-creation
 * and see when an object is destroyed. The tests cover window moves, capacity limits, locks that
 * outlast eviction, fatal misuse and parallel readers. Each creator is declared before its cache
 * and so outlives it.
 */
#include "analysis/CEnvCache.h"

#include "../FatalTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A cached object that counts the living objects.
struct EnvCacheTestObj
{
    explicit EnvCacheTestObj(int i, std::atomic<int>& alive) : index(i), alive(alive) { ++alive; }
    ~EnvCacheTestObj() { --alive; }
    int index;
    // Refers to the creator's counter, so the creator must still exist when the object is
    // destroyed.
    std::atomic<int>& alive;
};

class EnvCacheTestCreator : public CEnvCacheObjCreator<EnvCacheTestObj>
{
public:
    EnvCacheTestObj* createObject(int index) override
    {
        created.push_back(index);
        return new EnvCacheTestObj(index, alive);
    }
    // Has no lock of its own, so calls to createObject must not overlap, even with several
    // readers.
    std::vector<int> created;
    // Declared after created but independent of it; atomic because objects may come and go on
    // different threads.
    std::atomic<int> alive{0};
};

} // namespace

TEST(CEnvCache, SlidingWindow)
{
    EnvCacheTestCreator creator;
    {
        CEnvCache<EnvCacheTestObj> cache;
        cache.init(0, 99, 10, &creator);
        EXPECT_EQ(cache.capacity(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(cache.getObject(i, false)->index, i);
        EXPECT_EQ(cache.getObject(3, false)->index, 3); // held: not created again
        EXPECT_EQ(creator.created.size(), 10u);
        // One step forward evicts the lowest index.
        EXPECT_EQ(cache.getObject(10, false)->index, 10);
        EXPECT_EQ(cache.windowStart(), 1);
        EXPECT_EQ(cache.windowEnd(), 10);
        EXPECT_EQ(creator.alive, 10);
        // One step back evicts the highest.
        EXPECT_EQ(cache.getObject(0, false)->index, 0);
        EXPECT_EQ(cache.windowStart(), 0);
        EXPECT_EQ(creator.alive, 10);
        EXPECT_EQ(cache.getObject(9, false)->index, 9);
        // Ten first requests, then index 10, then index 0 again after its eviction: 12 creations.
        // Index 9 was still held.
        EXPECT_EQ(creator.created.size(), 12u);
        // A jump beyond the capacity releases every slot once.
        EXPECT_EQ(cache.getObject(80, false)->index, 80);
        // Moving forward makes the requested index the window's last: 80 - 10 + 1 = 71.
        EXPECT_EQ(cache.windowStart(), 71);
        EXPECT_EQ(cache.heldCount(), 1);
        EXPECT_EQ(creator.alive, 1);
        EXPECT_EQ(cache.getObject(75, false)->index, 75);
        // Back past the start of the range is clamped by the range itself.
        EXPECT_EQ(cache.getObject(2, false)->index, 2);
        // Moving back makes the requested index the window's first, the opposite of a forward
        // move.
        EXPECT_EQ(cache.windowStart(), 2);
    }
    // The inner scope has destroyed the cache, which must release whatever it still held.
    EXPECT_EQ(creator.alive, 0);
}

TEST(CEnvCache, CapacityLargerThanRange)
{
    EnvCacheTestCreator creator;
    CEnvCache<EnvCacheTestObj> cache;
    cache.init(5, 9, 2000, &creator);
    // The range 5 to 9 has only five indexes, so the capacity is cut from 2000 to 5 and later
    // rounds create nothing.
    EXPECT_EQ(cache.capacity(), 5);
    for (int round = 0; round < 3; ++round)
        for (int i = 9; i >= 5; --i)
            EXPECT_EQ(cache.getObject(i, false)->index, i);
    EXPECT_EQ(creator.created.size(), 5u);
    EXPECT_FATAL(cache.getObject(10, false), "CEnvCache::getObject - Invalid index");
    EXPECT_FATAL(cache.getObject(4, false), "CEnvCache::getObject - Invalid index");
}

TEST(CEnvCache, LockedObjectsOutliveEvictionClearAndInit)
{
    EnvCacheTestCreator creator;
    CEnvCache<EnvCacheTestObj> cache;
    cache.init(0, 99, 4, &creator);
    EnvCacheTestObj* a = cache.getObject(1, true);
    EnvCacheTestObj* again = cache.getObject(1, true); // a second reader
    EXPECT_EQ(a, again);
    cache.getObject(50, false); // evicts index 1
    // Index 50 and the evicted index 1, which its two locks keep alive.
    EXPECT_EQ(creator.alive, 2);
    EXPECT_EQ(a->index, 1);
    cache.unlockObject(a);
    EXPECT_EQ(creator.alive, 2); // still locked once
    cache.unlockObject(again);
    EXPECT_EQ(creator.alive, 1);
    EXPECT_EQ(cache.lockedCount(), 0);

    EnvCacheTestObj* b = cache.getObject(50, true);
    cache.clear();
    EXPECT_EQ(cache.heldCount(), 0);
    EXPECT_EQ(b->index, 50);
    // The new range excludes index 50, yet the locked object stays valid until its unlock destroys
    // it.
    cache.init(0, 10, 3, &creator);
    EXPECT_EQ(b->index, 50);
    EXPECT_EQ(creator.alive, 1);
    cache.unlockObject(b);
    EXPECT_EQ(creator.alive, 0);

    EnvCacheTestObj* c = cache.getObject(2, true);
    cache.unlockObject(c);
    // The fatal call runs in a child process, so this cache stays usable below.
    EXPECT_FATAL(cache.unlockObject(c), "CEnvCache::unlockObject - Specified object is not locked");
    {
        CEnvCacheLock<EnvCacheTestObj> lock(cache, 3);
        EXPECT_EQ(lock->index, 3);
        EXPECT_EQ(cache.lockedCount(), 1);
    }
    EXPECT_EQ(cache.lockedCount(), 0);
}

TEST(CEnvCache, FatalUse)
{
    EnvCacheTestCreator creator;
    CEnvCache<EnvCacheTestObj> cache;
    EXPECT_FATAL(cache.getObject(0, false), "CEnvCache::getObject - Not init");
    EXPECT_FATAL(cache.init(5, 4, 10, &creator), "CEnvCache::init - Max must be >= min");
    EXPECT_FATAL(cache.init(0, 4, 10, nullptr), "CEnvCache::init - No creator specified");
}

TEST(CEnvCache, ConcurrentReaders)
{
    EnvCacheTestCreator creator;
    CEnvCache<EnvCacheTestObj> cache;
    cache.init(0, 999, 50, &creator);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) {
                // Threads start 7 indexes apart and wrap from 999 to 0, forcing backward jumps as
                // well.
                const int index = (i + t * 7) % 1000;
                CEnvCacheLock<EnvCacheTestObj> lock(cache, index);
                if (lock->index != index)
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cache.lockedCount(), 0);
    // With no locks left, only objects in the window remain, and some of its slots may be empty.
    EXPECT_LE(creator.alive, 50);
}
