#include "analysis/CThreadCache.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <functional>
#include <vector>

namespace {

// A thread that runs a function and then stays alive until finish() (or the
// destructor), so that threads started one after the other never share an id.
class ThreadCacheTestThread
{
public:
    explicit ThreadCacheTestThread(const std::function<void()>& f)
    {
        m_thread = QThread::create([this, f] {
            f();
            m_done.release();
            m_finish.acquire();
        });
        m_thread->start();
        m_done.acquire();
    }
    ~ThreadCacheTestThread()
    {
        m_finish.release();
        m_thread->wait();
        delete m_thread;
    }

private:
    QThread* m_thread = nullptr;
    QSemaphore m_done;
    QSemaphore m_finish;
};

} // namespace

TEST(ThreadCacheTest, AThreadKeepsItsObjectBetweenAcquisitions)
{
    CThreadCache<std::vector<int>> cache(60);
    EXPECT_EQ(cache.maxIdleSeconds(), 60);
    bool isNew = false;
    std::vector<int>* first = nullptr;
    {
        CThreadCache<std::vector<int>>::Handle h = cache.acquire(&isNew);
        EXPECT_TRUE(isNew);
        EXPECT_TRUE(h->empty()); // new objects are default-constructed
        h->push_back(42);
        first = h.get();
    }
    CThreadCache<std::vector<int>>::Handle again = cache.acquire(&isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(*again, std::vector<int>{42});
    EXPECT_EQ(cache.entryCount(), 1);
}

TEST(ThreadCacheTest, EveryThreadGetsItsOwnObject)
{
    CThreadCache<std::vector<int>> cache(60);
    CThreadCache<std::vector<int>>::Handle mine = cache.acquire();
    mine->push_back(1);
    std::vector<int>* other = nullptr;
    bool otherNew = false;
    ThreadCacheTestThread thread([&] {
        CThreadCache<std::vector<int>>::Handle h = cache.acquire(&otherNew);
        other = h.get();
        EXPECT_TRUE(h->empty());
    });
    EXPECT_TRUE(otherNew);
    EXPECT_NE(other, mine.get());
    EXPECT_EQ(cache.entryCount(), 2);
}

TEST(ThreadCacheTest, IdleEntriesOfOtherThreadsAreFreedWhenANewThreadArrives)
{
    // With an idle limit of 0 an entry is idle as soon as it is released.
    CThreadCache<std::vector<int>> cache(0);
    ThreadCacheTestThread first([&] { cache.acquire(); });
    EXPECT_EQ(cache.entryCount(), 1);

    // This thread: a new entry frees the first thread's idle one.
    {
        CThreadCache<std::vector<int>>::Handle h = cache.acquire();
    }
    EXPECT_EQ(cache.entryCount(), 1);
    EXPECT_TRUE(cache.hasEntryForCurrentThread());

    // Releasing never purges, and a thread that already has an entry does not
    // purge either.
    ThreadCacheTestThread second([&] {
        CThreadCache<std::vector<int>>::Handle h = cache.acquire();
        h.release();
        cache.acquire();
    });
    EXPECT_EQ(cache.entryCount(), 1);
    EXPECT_FALSE(cache.hasEntryForCurrentThread());
    {
        CThreadCache<std::vector<int>>::Handle h = cache.acquire();
    }
    EXPECT_EQ(cache.entryCount(), 1);
    cache.acquire();
    EXPECT_EQ(cache.entryCount(), 1);
    EXPECT_TRUE(cache.hasEntryForCurrentThread());
}

TEST(ThreadCacheTest, EntriesInUseOrRecentlyUsedSurviveAndNegativeLimitsNeverFree)
{
    {
        // In use: survives an arriving thread even at limit 0.
        CThreadCache<std::vector<int>> cache(0);
        CThreadCache<std::vector<int>>::Handle held = cache.acquire();
        held->push_back(7);
        ThreadCacheTestThread a([&] { cache.acquire(); });
        EXPECT_TRUE(cache.hasEntryForCurrentThread());
        EXPECT_EQ(cache.entryCount(), 2);
        EXPECT_EQ(*held, std::vector<int>{7});
        // Once released, the next arriving thread frees it (and a's idle
        // entry).
        held.release();
        EXPECT_FALSE(held);
        ThreadCacheTestThread b([&] { cache.acquire(); });
        EXPECT_FALSE(cache.hasEntryForCurrentThread());
        EXPECT_EQ(cache.entryCount(), 1);
    }
    for (int limit : {-1, 3600}) {
        CThreadCache<std::vector<int>> cache(limit);
        cache.acquire();
        ThreadCacheTestThread a([&] { cache.acquire(); });
        ThreadCacheTestThread b([&] { cache.acquire(); });
        EXPECT_TRUE(cache.hasEntryForCurrentThread()) << limit;
        EXPECT_EQ(cache.entryCount(), 3) << limit;
    }
}

TEST(ThreadCacheTest, HandlesMoveTheirRelease)
{
    CThreadCache<std::vector<int>> cache(0);
    CThreadCache<std::vector<int>>::Handle a = cache.acquire();
    CThreadCache<std::vector<int>>::Handle b = std::move(a);
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    // Still in use through b: an arriving thread must not free it.
    ThreadCacheTestThread first([&] { cache.acquire(); });
    EXPECT_TRUE(cache.hasEntryForCurrentThread());
    b = CThreadCache<std::vector<int>>::Handle();
    ThreadCacheTestThread second([&] { cache.acquire(); });
    EXPECT_FALSE(cache.hasEntryForCurrentThread());
}
