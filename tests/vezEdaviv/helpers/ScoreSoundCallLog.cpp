/*
 * Holds one shared record between the fake libraries and the tests: a running text of calls, and
 * numbers and byte blocks stored by name. A test sets the answers first, runs the code, then reads
 * back what was noted.
 */
#include "ScoreSoundCallLog.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
std::mutex g_mutex;
std::string g_text;
std::map<std::string, long long> g_ints;
std::map<std::string, std::string> g_bytes;
}

void callLogAppend(const char* entry)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_text += entry;
    g_text += '\n';
}

// The pointer is good only until the next append or clear, so copy the text to keep it.
const char* callLogText()
{
    return g_text.c_str();
}

// Also drops the answers a test has set, so clear before setting them.
void callLogClear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_text.clear();
    g_ints.clear();
    g_bytes.clear();
}

void callLogSetInt(const char* name, long long value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_ints[name] = value;
}

long long callLogInt(const char* name, long long fallback)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_ints.find(name);
    return it == g_ints.end() ? fallback : it->second;
}

void callLogSetBytes(const char* name, const void* data, int size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_bytes[name] = std::string(static_cast<const char*>(data), size_t(size));
}

int callLogBytes(const char* name, void* out, int size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_bytes.find(name);
    if (it == g_bytes.end())
        return 0;
    // Copies no more than the caller's buffer holds and returns that count; an unknown name gives
    // 0.
    const int n = int(std::min(it->second.size(), size_t(size)));
    std::memcpy(out, it->second.data(), size_t(n));
    return n;
}
