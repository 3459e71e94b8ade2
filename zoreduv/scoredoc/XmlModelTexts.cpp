#include "scoredoc/XmlModelTexts.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// One kept text: its UTF-8 bytes (up to 15, zero-padded) as the key.
struct XmlModelTextSlot
{
    quint64 key[2] = {0, 0};
    int length = -1;   // -1 for a free slot
    QStringData* data = nullptr;
};

// The kept texts live until the program ends: the strings handed out carry no
// count of their users, so nothing may free them while any copy might exist.
// An open-addressing table: the look-up of a short text is a hash of two words
// and, mostly, one comparison.
struct XmlModelTextStore
{
    QMutex mutex;
    std::vector<XmlModelTextSlot> entries = std::vector<XmlModelTextSlot>(1024);
    int count = 0;

    static size_t hashOf(const quint64 key[2], int length)
    {
        quint64 h = key[0] ^ (key[1] * 0x9e3779b97f4a7c15ull) ^ quint64(length);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return size_t(h);
    }

    XmlModelTextSlot& slotFor(const quint64 key[2], int length)
    {
        const size_t mask = entries.size() - 1;
        for (size_t i = hashOf(key, length) & mask;; i = (i + 1) & mask) {
            XmlModelTextSlot& slot = entries[i];
            if (slot.length < 0 || (slot.length == length && slot.key[0] == key[0] && slot.key[1] == key[1]))
                return slot;
        }
    }

    void grow()
    {
        std::vector<XmlModelTextSlot> old(entries.size() * 2);
        old.swap(entries);
        for (const XmlModelTextSlot& slot : old) {
            if (slot.length >= 0)
                slotFor(slot.key, slot.length) = slot;
        }
    }
};

XmlModelTextStore& xmlModelTextStore()
{
    static auto* store = new XmlModelTextStore;
    return *store;
}

// A string whose characters are a copy of the decoded text in a block of its
// own, marked as never to be freed, as the compiler's string literals are.
QStringData* xmlModelTextKeptData(const QString& decoded)
{
    const size_t length = size_t(decoded.size());
    void* block = ::operator new(sizeof(QStringData) + (length + 1) * sizeof(ushort));
    std::memset(block, 0, sizeof(QStringData));
    auto* data = static_cast<QStringData*>(block);
    data->ref.atomic.storeRelaxed(-1);
    data->size = int(length);
    data->alloc = 0;
    data->capacityReserved = 0;
    data->offset = sizeof(QStringData);
    std::memcpy(data->data(), decoded.utf16(), length * sizeof(ushort));
    data->data()[length] = 0;
    return data;
}

QString xmlModelTextDecode(XmlModelTextStore& store, const char* bytes)
{
    if (!bytes || !*bytes)
        return QString();
    const size_t length = std::strlen(bytes);
    if (length > size_t(XmlModelTexts::MaxKeptLength))
        return QString::fromUtf8(bytes, int(length));
    quint64 key[2] = {0, 0};
    std::memcpy(key, bytes, length);
    XmlModelTextSlot& slot = store.slotFor(key, int(length));
    if (slot.length >= 0)
        return QString(QStringDataPtr{slot.data});
    QString decoded = QString::fromUtf8(bytes, int(length));
    if (store.count >= XmlModelTexts::MaxKeptCount)
        return decoded;
    slot.key[0] = key[0];
    slot.key[1] = key[1];
    slot.length = int(length);
    slot.data = xmlModelTextKeptData(decoded);
    const QString kept(QStringDataPtr{slot.data});
    // At most half the entries in use, so that a look-up finds its slot at once.
    if (++store.count * 2 > int(store.entries.size()))
        store.grow();
    return kept;
}

// The texts a thread found last, looked up without the store's lock: kept texts never change
// and never go, so a thread may hold on to them.
struct XmlModelTextRecent
{
    static constexpr size_t Size = 1024;
    XmlModelTextSlot entries[Size];
};

// Made on a thread's first look-up and freed when the thread ends.
XmlModelTextRecent& xmlModelTextRecent()
{
    thread_local std::unique_ptr<XmlModelTextRecent> recent;
    if (!recent)
        recent.reset(new XmlModelTextRecent);
    return *recent;
}

QString xmlModelTextFind(const char* bytes, std::unique_lock<QMutex>& lock)
{
    if (!bytes || !*bytes)
        return QString();
    const size_t length = std::strlen(bytes);
    if (length > size_t(XmlModelTexts::MaxKeptLength))
        return QString::fromUtf8(bytes, int(length));
    quint64 key[2] = {0, 0};
    std::memcpy(key, bytes, length);
    XmlModelTextSlot& recent =
        xmlModelTextRecent().entries[XmlModelTextStore::hashOf(key, int(length)) & (XmlModelTextRecent::Size - 1)];
    if (recent.length == int(length) && recent.key[0] == key[0] && recent.key[1] == key[1])
        return QString(QStringDataPtr{recent.data});
    if (!lock.owns_lock())
        lock.lock();
    QString text = xmlModelTextDecode(xmlModelTextStore(), bytes);
    // A text the store keeps is remembered by the thread.
    if (text.data_ptr()->ref.isStatic() && text.data_ptr() != QString().data_ptr()) {
        recent.key[0] = key[0];
        recent.key[1] = key[1];
        recent.length = int(length);
        recent.data = text.data_ptr();
    }
    return text;
}

} // namespace

void XmlModelTexts::decode(const char* first, const char* second, QString& firstText, QString& secondText)
{
    // The store is locked only when a text is not among the thread's recent ones.
    std::unique_lock<QMutex> lock(xmlModelTextStore().mutex, std::defer_lock);
    firstText = xmlModelTextFind(first, lock);
    secondText = xmlModelTextFind(second, lock);
}

int XmlModelTexts::keptCount()
{
    XmlModelTextStore& store = xmlModelTextStore();
    QMutexLocker lock(&store.mutex);
    return store.count;
}
