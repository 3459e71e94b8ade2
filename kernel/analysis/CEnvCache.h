#pragma once

#include "tools/Err.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <map>
#include <vector>

// Creates the object of one index for a CEnvCache; the cache owns the result.
template <typename T>
class CEnvCacheObjCreator
{
public:
    virtual ~CEnvCacheObjCreator() = default;
    virtual T* createObject(int index) = 0;
};

// A sliding-window cache over the indices firstIndex .. lastIndex: it keeps
// the objects of a window of `capacity` neighbouring indices in a ring,
// creates an object on its first request through the creator, and moves the
// window with the requests (moving by one index evicts one object at the far
// end). Readers may lock an object; a locked object survives eviction,
// clearing and re-initialisation and is deleted at its last unlock.
//
// Thread-safe: every operation, including the creator's createObject, runs
// under the cache's recursive mutex (its own or one given to init). A locked
// object is immutable after creation and is read without the mutex.
template <typename T>
class CEnvCache
{
public:
    CEnvCache() : m_mutex(&m_ownMutex) {}
    ~CEnvCache()
    {
        QMutexLocker locker(m_mutex);
        releaseAll();
        // Objects still locked are no longer reachable through an unlock.
        for (auto& entry : m_locks)
            if (entry.second.pendingDelete)
                delete entry.first;
        m_locks.clear();
    }

    CEnvCache(const CEnvCache&) = delete;
    CEnvCache& operator=(const CEnvCache&) = delete;

    // Sets the index range and the ring size (min(capacity, range size), at
    // least 1); releases whatever the cache held. mutex null: the cache's own.
    void init(int firstIndex, int lastIndex, int capacity, CEnvCacheObjCreator<T>* creator,
              QRecursiveMutex* mutex = nullptr)
    {
        QRecursiveMutex* use = mutex ? mutex : &m_ownMutex;
        QMutexLocker locker(use);
        if (lastIndex < firstIndex)
            ERR(QStringLiteral("CEnvCache::init - Max must be >= min"));
        if (!creator)
            ERR(QStringLiteral("CEnvCache::init - No creator specified"));
        {
            QMutexLocker old(m_mutex);
            if (m_initialised)
                releaseAll();
            m_mutex = use;
        }
        m_firstIndex = firstIndex;
        m_lastIndex = lastIndex;
        const long long range = static_cast<long long>(lastIndex) - firstIndex + 1;
        m_capacity = int(std::max<long long>(1, std::min<long long>(capacity, range)));
        m_creator = creator;
        m_windowStart = firstIndex;
        m_windowEnd = firstIndex + m_capacity - 1;
        m_ring.assign(size_t(m_capacity), nullptr);
        m_ringOffset = 0;
        m_initialised = true;
    }

    bool isInit() const
    {
        QMutexLocker locker(m_mutex);
        return m_initialised;
    }

    // The object of index a (never null), created when needed; with lock, the
    // caller must give it back through unlockObject.
    T* getObject(int a, bool lock)
    {
        QMutexLocker locker(m_mutex);
        if (!m_initialised)
            ERR(QStringLiteral("CEnvCache::getObject - Not init"));
        if (a < m_firstIndex || a > m_lastIndex)
            ERR(QStringLiteral("CEnvCache::getObject - Invalid index"));
        if (a < m_windowStart || a > m_windowEnd) {
            const int c = a < m_windowStart ? m_windowStart : m_windowEnd;
            const int d = a - c;
            if (d < 0) {
                const int n = std::min(m_capacity, -d);
                for (int k = 0; k < n; ++k)
                    releaseSlot(slotMod(m_ringOffset - 1 - k));
            } else {
                const int n = std::min(m_capacity, d);
                for (int k = 0; k < n; ++k)
                    releaseSlot(slotMod(m_ringOffset + k));
            }
            m_windowStart += d;
            m_windowEnd += d;
            m_ringOffset = slotMod(m_ringOffset + d);
        }
        T*& slot = m_ring[size_t(slotMod(a + m_ringOffset - m_windowStart))];
        if (!slot)
            slot = m_creator->createObject(a);
        T* object = slot;
        if (lock) {
            LockRecord& record = m_locks[object];
            ++record.count;
        }
        return object;
    }

    // Gives back one lock of o; fatal when o is not locked.
    void unlockObject(T* o)
    {
        QMutexLocker locker(m_mutex);
        auto it = m_locks.find(o);
        if (it == m_locks.end())
            ERR(QStringLiteral("CEnvCache::unlockObject - Specified object is not locked"));
        if (--it->second.count <= 0) {
            const bool pending = it->second.pendingDelete;
            m_locks.erase(it);
            if (pending)
                delete o;
        }
    }

    // Releases every held object (locked ones at their last unlock).
    void clear()
    {
        QMutexLocker locker(m_mutex);
        releaseAll();
    }

    int capacity() const { return m_capacity; }
    int windowStart() const { return m_windowStart; }
    int windowEnd() const { return m_windowEnd; }
    // The number of objects the ring holds now.
    int heldCount() const
    {
        QMutexLocker locker(m_mutex);
        int n = 0;
        for (T* p : m_ring)
            n += p ? 1 : 0;
        return n;
    }
    // The number of locked objects.
    int lockedCount() const
    {
        QMutexLocker locker(m_mutex);
        return int(m_locks.size());
    }

private:
    struct LockRecord
    {
        int count = 0;
        bool pendingDelete = false;
    };

    int slotMod(long long x) const
    {
        const long long m = x % m_capacity;
        return int(m < 0 ? m + m_capacity : m);
    }

    void releaseSlot(int slot)
    {
        T*& p = m_ring[size_t(slot)];
        if (!p)
            return;
        auto it = m_locks.find(p);
        if (it != m_locks.end())
            it->second.pendingDelete = true;
        else
            delete p;
        p = nullptr;
    }

    void releaseAll()
    {
        for (int i = 0; i < int(m_ring.size()); ++i)
            releaseSlot(i);
    }

    QRecursiveMutex m_ownMutex;
    QRecursiveMutex* m_mutex;
    std::map<T*, LockRecord> m_locks;
    bool m_initialised = false;
    int m_firstIndex = 0;
    int m_lastIndex = 0;
    int m_capacity = 1;
    CEnvCacheObjCreator<T>* m_creator = nullptr;
    int m_windowStart = 0;
    int m_windowEnd = 0;
    std::vector<T*> m_ring;
    int m_ringOffset = 0;
};

// Holds one lock of a cached object and gives it back when it goes out of
// scope, so that every path (also errors and cancellation) unlocks.
template <typename T>
class CEnvCacheLock
{
public:
    CEnvCacheLock(CEnvCache<T>& cache, int index) : m_cache(&cache), m_object(cache.getObject(index, true)) {}
    ~CEnvCacheLock() { release(); }
    CEnvCacheLock(CEnvCacheLock&& o) noexcept : m_cache(o.m_cache), m_object(o.m_object) { o.m_object = nullptr; }
    CEnvCacheLock(const CEnvCacheLock&) = delete;
    CEnvCacheLock& operator=(const CEnvCacheLock&) = delete;
    CEnvCacheLock& operator=(CEnvCacheLock&&) = delete;

    const T* get() const { return m_object; }
    const T* operator->() const { return m_object; }
    const T& operator*() const { return *m_object; }

    void release()
    {
        if (m_object)
            m_cache->unlockObject(m_object);
        m_object = nullptr;
    }

private:
    CEnvCache<T>* m_cache;
    T* m_object;
};
