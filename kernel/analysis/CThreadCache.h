#pragma once

#include "tools/Tools.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <map>
#include <memory>
#include <utility>

// A small per-thread object cache: every thread that calls acquire() gets its
// own default-constructed object of type T, which it keeps (with its contents)
// for later acquisitions. Used for scratch buffers of the Fourier transform
// and for work vectors of the spectrum code, so that hot loops allocate
// nothing after the first use on a thread.
//
// Entries of other threads that have not been used for maxIdleSeconds and are
// not in use are freed when a thread WITHOUT an entry acquires (never on
// release); a negative limit never frees. The program uses 60 seconds
// everywhere.
//
// acquire() returns a handle that gives access to the object and marks the
// entry as in use until the handle is released (explicitly or by its
// destructor). A handle must not outlive its cache, and one thread must not
// hold two handles of one cache at a time (they would share the object).
//
// Thread-safe: the map and the entry flags are guarded by one recursive
// mutex; the object itself belongs to its thread and is used without it.
template <typename T>
class CThreadCache
{
    struct Entry
    {
        std::unique_ptr<T> object;
        double lastUse = 0.0;
        bool inUse = false;
    };

public:
    // Access to the calling thread's object; marks the entry as not in use
    // when released or destroyed. Move-only.
    class Handle
    {
    public:
        Handle() = default;
        Handle(Handle&& other) noexcept
            : m_cache(std::exchange(other.m_cache, nullptr)), m_entry(std::exchange(other.m_entry, nullptr))
        {
        }
        Handle& operator=(Handle&& other) noexcept
        {
            if (this != &other) {
                release();
                m_cache = std::exchange(other.m_cache, nullptr);
                m_entry = std::exchange(other.m_entry, nullptr);
            }
            return *this;
        }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle() { release(); }

        T* get() const { return m_entry ? m_entry->object.get() : nullptr; }
        T& operator*() const { return *m_entry->object; }
        T* operator->() const { return m_entry->object.get(); }
        explicit operator bool() const { return m_entry != nullptr; }

        // Marks the entry as not in use; the handle is empty afterwards.
        // Releasing an empty handle does nothing.
        void release()
        {
            if (m_cache && m_entry)
                m_cache->releaseEntry(m_entry);
            m_cache = nullptr;
            m_entry = nullptr;
        }

    private:
        friend class CThreadCache;
        Handle(CThreadCache* cache, Entry* entry) : m_cache(cache), m_entry(entry) {}

        CThreadCache* m_cache = nullptr;
        Entry* m_entry = nullptr;
    };

    explicit CThreadCache(int maxIdleSeconds = 60) : m_maxIdleSeconds(maxIdleSeconds) {}
    // Frees every cached object.
    ~CThreadCache() = default;

    CThreadCache(const CThreadCache&) = delete;
    CThreadCache& operator=(const CThreadCache&) = delete;

    // The calling thread's object (created on its first acquisition) with a
    // handle that releases it. isNew (optional) reports whether the object
    // was created by this call.
    Handle acquire(bool* isNew = nullptr)
    {
        QMutexLocker locker(&m_mutex);
        const double now = getTime();
        const Qt::HANDLE thread = QThread::currentThreadId();
        auto it = m_entries.find(thread);
        if (it != m_entries.end()) {
            it->second->lastUse = now;
            it->second->inUse = true;
            if (isNew)
                *isNew = false;
            return Handle(this, it->second.get());
        }
        if (m_maxIdleSeconds >= 0) {
            for (auto purge = m_entries.begin(); purge != m_entries.end();) {
                const Entry& entry = *purge->second;
                if (!entry.inUse && entry.lastUse + m_maxIdleSeconds <= now)
                    purge = m_entries.erase(purge);
                else
                    ++purge;
            }
        }
        std::unique_ptr<Entry> entry(new Entry);
        entry->object.reset(new T());
        entry->lastUse = now;
        entry->inUse = true;
        Entry* raw = entry.get();
        m_entries.emplace(thread, std::move(entry));
        if (isNew)
            *isNew = true;
        return Handle(this, raw);
    }

    int maxIdleSeconds() const { return m_maxIdleSeconds; }

    // The number of threads that currently hold an entry.
    int entryCount() const
    {
        QMutexLocker locker(&m_mutex);
        return int(m_entries.size());
    }

    // Whether the calling thread holds an entry.
    bool hasEntryForCurrentThread() const
    {
        QMutexLocker locker(&m_mutex);
        return m_entries.count(QThread::currentThreadId()) != 0;
    }

private:
    void releaseEntry(Entry* entry)
    {
        QMutexLocker locker(&m_mutex);
        entry->inUse = false;
    }

    const int m_maxIdleSeconds;
    std::map<Qt::HANDLE, std::unique_ptr<Entry>> m_entries;
    mutable QRecursiveMutex m_mutex;
};
