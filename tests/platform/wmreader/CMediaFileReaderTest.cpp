/*
 * Drives a media file reader that works in the background: open, start, stop and close return at
 * once, and their outcome arrives later as a status on a callback, from another thread. The tests
 * therefore wait for each status before they rely on it, mostly through a recording callback that
 * keeps statuses and sample bytes under a mutex. The sequence is open, start, stop, close, and
 * requests out of turn must fail with a negative result. Input files are generated in temporary
 * folders, and reference counts on the callbacks show how long the reader holds on to them.
 */
#include "wmreader/CMediaFileReader.h"
#include "wmreader/CMediaReaderCallback.h"
#include "wmreader/CMediaSampleBuffer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records what the reader reports, with the thread it reports on.
class MediaReaderRecorder : public CMediaReaderCallback
{
public:
    // The count starts at one for the test's own reference. Release deletes nothing, because
    // recorders live on the stack; tests read m_refs to see whether the reader gave its reference
    // back.
    quint32 addRef() override { return ++m_refs; }
    quint32 release() override { return --m_refs; }

    // The three lists grow together, so m_results[i] and m_contexts[i] belong to m_statuses[i].
    // The attribute arguments are not recorded.
    MediaResult onStatus(MediaReaderStatus status, MediaResult result, MediaAttrType, const quint8*, void* context) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.push_back(status);
        m_results.push_back(result);
        m_contexts.push_back(context);
        // Once false this stays false, so a single call on the test's thread is still seen at the
        // end.
        m_threadsOk = m_threadsOk && std::this_thread::get_id() != m_mainThread;
        return MediaOk;
    }
    // Appends the bytes of each sample in order of arrival, so that m_bytes can be compared with
    // the file's data as one piece. They are copied, and the sample is not needed after the call.
    MediaResult onSample(quint32 output, quint64, quint64, quint32, CMediaSampleBuffer* sample, void* context) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        quint8* data = nullptr;
        quint32 length = 0;
        EXPECT_EQ(sample->getBufferAndLength(&data, &length), MediaOk);
        m_outputs.push_back(output);
        m_bytes.insert(m_bytes.end(), data, data + length);
        m_sampleContext = context;
        m_threadsOk = m_threadsOk && std::this_thread::get_id() != m_mainThread;
        return MediaOk;
    }

    // Takes the mutex itself, so it must not be called with m_mutex held: std::mutex cannot be
    // locked twice by one thread.
    bool has(MediaReaderStatus s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_statuses.begin(), m_statuses.end(), s) != m_statuses.end();
    }
    // Polls every 10 ms for up to 30 seconds. Statuses are never removed, so one that has already
    // arrived returns true at once, and a second arrival of the same status cannot be told from
    // the first.
    bool waitFor(MediaReaderStatus s)
    {
        // Generous: a busy machine may be slow to read.
        QElapsedTimer waited;
        waited.start();
        while (!has(s) && waited.elapsed() < 30000)
            QThread::msleep(10);
        return has(s);
    }
    size_t byteCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes.size();
    }

    std::mutex m_mutex;
    int m_refs = 1;
    // Set when the recorder is built, which must therefore happen on the test's own thread.
    std::thread::id m_mainThread = std::this_thread::get_id();
    bool m_threadsOk = true;
    std::vector<MediaReaderStatus> m_statuses;
    std::vector<MediaResult> m_results;
    std::vector<void*> m_contexts;
    std::vector<quint32> m_outputs;
    std::vector<quint8> m_bytes;
    void* m_sampleContext = nullptr;
};

// A 16-bit stereo WAV file of frames frames at 8000 Hz; sample k of the
// interleaved data has the value k - 1000.
QByteArray mediaReaderTestWav(int frames)
{
    QByteArray data;
    for (int k = 0; k < 2 * frames; ++k) {
        char b[2];
        // The values run from -1000 to 18999 and then repeat, so they fit 16 bits for any length:
        // k = 20000 gives -1000 again, which happens after 10000 stereo frames.
        qToLittleEndian<qint16>(qint16(k % 20000 - 1000), b);
        data.append(b, 2);
    }
    QByteArray f("RIFF");
    char b4[4];
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 bytes of header plus the
    // data. For 16000 frames that is 36 + 64000 = 64036.
    qToLittleEndian<quint32>(quint32(36 + data.size()), b4);
    f.append(b4, 4);
    f.append("WAVEfmt ");
    const quint32 fmt32[] = {16};
    qToLittleEndian<quint32>(fmt32[0], b4);
    f.append(b4, 4);
    char fmt[16];
    // PCM, two channels, 8000 frames a second. The fields depend on each other: a frame takes 2
    // channels * 2 bytes = 4 bytes, and a second takes 8000 * 4 = 32000 bytes. Change them
    // together.
    qToLittleEndian<quint16>(1, fmt);
    qToLittleEndian<quint16>(2, fmt + 2);
    qToLittleEndian<quint32>(8000, fmt + 4);
    qToLittleEndian<quint32>(32000, fmt + 8);
    qToLittleEndian<quint16>(4, fmt + 12);
    qToLittleEndian<quint16>(16, fmt + 14);
    f.append(fmt, 16);
    f.append("data");
    qToLittleEndian<quint32>(quint32(data.size()), b4);
    f.append(b4, 4);
    // The header is exactly 44 bytes long; the tests count on that when they compare delivered
    // bytes with wav.mid(44).
    return f + data;
}

} // namespace

// Walks one reader through its whole life and checks at each stage what it accepts, what it
// reports and with which context pointer.
TEST(MediaFileReader, OpenDeliverStopCloseSequence)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pcm.wav");
    const QByteArray wav = mediaReaderTestWav(16000); // two seconds
    {
        // The inner scope closes the file, which writes out buffered data before the reader opens
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }
    MediaReaderRecorder rec;
    CMediaFileReader* raw = nullptr;
    ASSERT_EQ(CMediaFileReader::create(&raw), MediaOk);
    // The reader is declared after the recorder and so is destroyed first; the other way round it
    // could call a recorder that no longer exists.
    std::unique_ptr<CMediaFileReader> reader(raw);

    // Nothing may be asked or started before the file is open.
    quint32 count = 0;
    EXPECT_LT(reader->outputCount(&count), 0);
    EXPECT_LT(reader->start(0, 0, 1.0f, nullptr), 0);
    EXPECT_LT(reader->stop(), 0);
    EXPECT_LT(reader->close(), 0);

    // Only the addresses matter: each request must hand its own context pointer back to the
    // callback.
    int openCtx = 0, startCtx = 0;
    ASSERT_EQ(reader->open(path, &rec, &openCtx), MediaOk);
    // The reader takes its reference during the call to open, before the result of opening is
    // known.
    EXPECT_EQ(rec.m_refs, 2);
    EXPECT_LT(reader->open(path, &rec, &openCtx), 0); // already opening
    ASSERT_TRUE(rec.waitFor(MediaStatusOpened));
    // MediaOk from open only meant that the request was accepted; whether the file could be opened
    // is in the result that comes with the status.
    EXPECT_EQ(rec.m_results[0], MediaOk);
    EXPECT_EQ(rec.m_contexts[0], &openCtx);

    MediaAttrType type = MediaAttrDword;
    quint16 length = 0;
    // With a null buffer the call only reports the type and the size needed. The type starts as
    // another value to show that it is set.
    ASSERT_EQ(reader->attributeByName(0, "Duration", &type, nullptr, &length), MediaOk);
    EXPECT_EQ(type, MediaAttrQword);
    EXPECT_EQ(length, 8);
    quint8 value[8] = {};
    // The length goes in as the size of the buffer, so 4 is too small for the 8-byte duration.
    length = 4;
    EXPECT_EQ(reader->attributeByName(0, "Duration", &type, value, &length), MediaBufferTooSmall);
    length = 8;
    ASSERT_EQ(reader->attributeByName(0, "Duration", &type, value, &length), MediaOk);
    EXPECT_EQ(qFromLittleEndian<quint64>(value), 20000000u); // 2 s in 100 ns
    EXPECT_LT(reader->attributeByName(0, "Title", &type, nullptr, &length), 0);

    ASSERT_EQ(reader->outputCount(&count), MediaOk);
    ASSERT_EQ(count, 1u);
    MediaOutputType out;
    ASSERT_EQ(reader->outputType(0, &out), MediaOk);
    EXPECT_EQ(out.majorType, MediaMajorAudio);
    EXPECT_EQ(out.formatType, MediaFormatWave);
    EXPECT_GE(out.formatSize, 18u);
    EXPECT_EQ(out.wave.formatTag, 1);
    EXPECT_EQ(out.wave.channels, 2);
    EXPECT_EQ(out.wave.samplesPerSec, 8000u);
    EXPECT_EQ(out.wave.bitsPerSample, 16);
    EXPECT_EQ(out.wave.blockAlign, 4);
    // With one output, index 0 is the only valid one.
    EXPECT_LT(reader->outputType(1, &out), 0);

    // With the user-provided clock at 0 hardly anything is delivered.
    ASSERT_EQ(reader->setUserProvidedClock(true), MediaOk);
    // The clock was switched before the start, so no sample can slip out at the reader's own pace.
    ASSERT_EQ(reader->start(0, 0, 1.0f, &startCtx), MediaOk);
    ASSERT_TRUE(rec.waitFor(MediaStatusStarted));
    // Gives a reader that ignores the clock time to deliver too much; without the pause the next
    // two checks could pass by being early.
    QThread::msleep(100);
    EXPECT_FALSE(rec.has(MediaStatusEndOfFile));
    EXPECT_LT(rec.byteCount(), size_t(wav.size() - 44));
    // The largest possible time lies past every sample, so all that was held back may go out.
    ASSERT_EQ(reader->deliverTime(~quint64(0)), MediaOk);
    ASSERT_TRUE(rec.waitFor(MediaStatusEndOfFile));
    // The reader stays started until it is stopped.
    EXPECT_FALSE(rec.has(MediaStatusStopped));
    // The delivered bytes must equal the file's data after its header: nothing lost, repeated,
    // reordered or converted.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rec.m_bytes.data()), int(rec.m_bytes.size())), wav.mid(44));
    EXPECT_EQ(rec.m_sampleContext, &startCtx);
    for (quint32 o : rec.m_outputs)
        EXPECT_EQ(o, 0u);

    ASSERT_EQ(reader->stop(), MediaOk);
    ASSERT_TRUE(rec.waitFor(MediaStatusStopped));
    ASSERT_EQ(reader->close(), MediaOk);
    ASSERT_TRUE(rec.waitFor(MediaStatusClosed));
    {
        // The list is read directly here and not through has(), so the lock is taken by hand.
        // Comparing the whole list also rules out repeated or extra statuses.
        std::lock_guard<std::mutex> lock(rec.m_mutex);
        const std::vector<MediaReaderStatus> expected{MediaStatusOpened, MediaStatusStarted, MediaStatusEndOfFile,
                                                      MediaStatusStopped, MediaStatusClosed};
        EXPECT_EQ(rec.m_statuses, expected);
        EXPECT_TRUE(rec.m_threadsOk);
    }
    // Destroyed here and not at the end of the scope, so that the return of its reference can be
    // checked.
    reader.reset();
    EXPECT_EQ(rec.m_refs, 1);
}

TEST(MediaFileReader, FailedOpenAndStopWhileDelivering)
{
    QTemporaryDir dir;
    MediaReaderRecorder bad;
    {
        CMediaFileReader* raw = nullptr;
        ASSERT_EQ(CMediaFileReader::create(&raw), MediaOk);
        std::unique_ptr<CMediaFileReader> reader(raw);
        // Bad arguments are refused at once, while a missing file is accepted and fails later
        // through the status.
        EXPECT_EQ(reader->open(QString(), &bad, nullptr), MediaInvalidArg);
        EXPECT_EQ(reader->open(dir.filePath("missing.wma"), nullptr, nullptr), MediaInvalidArg);
        ASSERT_EQ(reader->open(dir.filePath("missing.wma"), &bad, nullptr), MediaOk);
        ASSERT_TRUE(bad.waitFor(MediaStatusOpened));
        EXPECT_LT(bad.m_results[0], 0);
        quint32 count = 0;
        EXPECT_LT(reader->outputCount(&count), 0);
        // A failed open leaves nothing open, so there is nothing to close either.
        EXPECT_LT(reader->close(), 0);
    }
    // Neither the refused call nor the failed open may keep a reference once the reader is gone.
    EXPECT_EQ(bad.m_refs, 1);

    // Stop while samples are held back by the clock; then delete the reader
    // without closing: no callback after that.
    const QString path = dir.filePath("pcm.wav");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mediaReaderTestWav(8000));
    }
    // Declared outside the block so that it outlives the reader and can be examined afterwards.
    MediaReaderRecorder rec;
    {
        CMediaFileReader* raw = nullptr;
        ASSERT_EQ(CMediaFileReader::create(&raw), MediaOk);
        std::unique_ptr<CMediaFileReader> reader(raw);
        ASSERT_EQ(reader->open(path, &rec, nullptr), MediaOk);
        ASSERT_TRUE(rec.waitFor(MediaStatusOpened));
        ASSERT_EQ(reader->setUserProvidedClock(true), MediaOk);
        ASSERT_EQ(reader->start(0, 0, 1.0f, nullptr), MediaOk);
        EXPECT_LT(reader->start(0, 0, 1.0f, nullptr), 0); // already started
        // deliverTime is never called in this test, so the clock stands still and the end of the
        // file cannot be reached before the stop.
        ASSERT_EQ(reader->stop(), MediaOk);
        ASSERT_TRUE(rec.waitFor(MediaStatusStopped));
        EXPECT_FALSE(rec.has(MediaStatusEndOfFile));
    }
    EXPECT_EQ(rec.m_refs, 1);
    // Deleting the reader gives back the reference but does not count as a close, so no closed
    // status is reported.
    EXPECT_FALSE(rec.has(MediaStatusClosed));
}

// A failed open reports the same status for every cause; the reader tells
// which one for the log.
TEST(MediaFileReader, OpenFailureReasons)
{
    QTemporaryDir dir;
    // Writes a file and returns its path. Comparing the count returned by write catches a short
    // write; the local QFile closes the file on return.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };
    const QString unreadable = write("unreadable.wma", mediaReaderTestWav(100));
    // Takes all rights away from the file, then tries to read it to find out whether that has any
    // effect for this user.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    // Without the right to read (not enforced for a privileged user).
    const bool canReadAnyway = QFile(unreadable).open(QIODevice::ReadOnly);
    // The reason is the expected beginning of the text. An empty one means that the open should
    // succeed.
    struct Case { const char* name; QString path; QString reason; };
    const Case cases[] = {
        {"missing", dir.filePath("missing.wma"), "the file does not exist"},
        {"folder", dir.path(), "not a regular file"},
        {"empty", write("empty.asf", QByteArray()), "the file is empty"},
        {"unreadable", unreadable, canReadAnyway ? QString() : QStringLiteral("no permission to read the file")},
        {"garbage", write("garbage.wma", QByteArray("\x01\x02 no media here ").repeated(50)),
         "unknown or damaged format ("},
        {"good", write("good.wav", mediaReaderTestWav(100)), QString()},
    };
    for (const Case& c : cases) {
        // A null reason stands in two rows: "good", which is run, and "unreadable" when the file
        // could be read after all, which is skipped because it has no failure to show.
        if (c.reason.isNull() && QString(c.name) != QLatin1String("good"))
            continue;
        MediaReaderRecorder rec;
        CMediaFileReader* raw = nullptr;
        ASSERT_EQ(CMediaFileReader::create(&raw), MediaOk);
        std::unique_ptr<CMediaFileReader> reader(raw);
        ASSERT_EQ(reader->open(c.path, &rec, nullptr), MediaOk) << c.name;
        ASSERT_TRUE(rec.waitFor(MediaStatusOpened)) << c.name;
        // Works both ways: a reason demands a failed open, and no reason demands a successful one.
        EXPECT_EQ(rec.m_results[0] < 0, !c.reason.isEmpty()) << c.name;
        // Only the beginning is compared, because the text for an unknown format goes on after the
        // bracket with details.
        if (c.reason.isEmpty())
            EXPECT_TRUE(reader->openFailureReason().isEmpty()) << c.name;
        else
            EXPECT_TRUE(reader->openFailureReason().startsWith(c.reason))
                << c.name << ": " << reader->openFailureReason().toStdString();
    }
    // Gives the owner the rights back before the temporary folder is removed at the end of the
    // scope.
    QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

// Silent MPEG-1 layer III frames at 44100 Hz and 128 kbit/s (417 bytes each,
// side information all zero): stereo frames, then mono ones, then stereo
// again. The decoder reports the channel count of every frame.
QByteArray mediaReaderTestChannelSwitchMp3(int framesPerPart)
{
    QByteArray f;
    // Part 1 is the mono one. With 40 frames per part this makes 120 frames, 120 * 417 = 50040
    // bytes.
    for (int part = 0; part < 3; ++part) {
        for (int i = 0; i < framesPerPart; ++i) {
            QByteArray frame(417, '\0');
            frame[0] = char(0xff);
            frame[1] = char(0xfb);
            frame[2] = char(0x90);
            // The top two bits of the fourth header byte are the channel mode: 11 (0xc0) is a
            // single channel, 00 is stereo.
            frame[3] = part == 1 ? char(0xc0) : char(0x00);
            f += frame;
        }
    }
    return f;
}

} // namespace

// The output format is announced once, when the file is opened. A change of channels later in the
// stream must not alter the layout of the samples, or a player set up for stereo would misread
// them.
TEST(MediaFileReader, ChannelCountChangingInsideTheStreamKeepsTheOutputFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("switch.mp3");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mediaReaderTestChannelSwitchMp3(40));
    }
    MediaReaderRecorder rec;
    CMediaFileReader* raw = nullptr;
    ASSERT_EQ(CMediaFileReader::create(&raw), MediaOk);
    std::unique_ptr<CMediaFileReader> reader(raw);
    ASSERT_EQ(reader->open(path, &rec, nullptr), MediaOk);
    ASSERT_TRUE(rec.waitFor(MediaStatusOpened));
    ASSERT_EQ(rec.m_results[0], MediaOk);
    quint32 count = 0;
    ASSERT_EQ(reader->outputCount(&count), MediaOk);
    ASSERT_EQ(count, 1u);
    MediaOutputType out;
    ASSERT_EQ(reader->outputType(0, &out), MediaOk);
    ASSERT_EQ(out.majorType, MediaMajorAudio);
    // Two channels of 16 bits make 4 bytes per frame, the unit of the byte counts checked below.
    ASSERT_EQ(out.wave.channels, 2);
    ASSERT_EQ(out.wave.bitsPerSample, 16);

    ASSERT_EQ(reader->start(0, 0, 1.0f, nullptr), MediaOk);
    QElapsedTimer waited;
    waited.start();
    // Unlike waitFor, this loop also ends on an error status, so a failing decoder does not cost
    // the full 30 seconds.
    while (!rec.has(MediaStatusEndOfFile) && !rec.has(MediaStatusError) && waited.elapsed() < 30000)
        QThread::msleep(10);
    ASSERT_TRUE(rec.has(MediaStatusEndOfFile));
    // Every buffer holds whole frames of the announced format, and the mono
    // part is delivered as well: well over two thirds of the 120 frames of
    // 1152 samples each arrive.
    EXPECT_EQ(rec.byteCount() % 4, 0u);
    // The limit is 80 * 1152 * 4 = 368640 bytes, all that the two stereo parts could give, so a
    // dropped mono part cannot pass. All 120 frames would give 552960.
    EXPECT_GT(rec.byteCount(), size_t(80 * 1152 * 4));
    ASSERT_EQ(reader->stop(), MediaOk);
    ASSERT_TRUE(rec.waitFor(MediaStatusStopped));
}

namespace {

// A callback whose first onSample call waits until the test lets it go, and
// that notes every call made after its last reference was given up.
class MediaReaderHoldingCallback : public CMediaReaderCallback
{
public:
    quint32 addRef() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return quint32(++m_refs);
    }
    quint32 release() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return quint32(--m_refs);
    }
    // Statuses are not recorded here; the call only checks that a reference was still held when it
    // came.
    MediaResult onStatus(MediaReaderStatus, MediaResult, MediaAttrType, const quint8*, void*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callWithoutRef = m_callWithoutRef || m_refs <= 0;
        return MediaOk;
    }
    MediaResult onSample(quint32, quint64, quint64, quint32, CMediaSampleBuffer*, void*) override
    {
        // A unique_lock is needed because the wait below gives the mutex up, which lets the test
        // call refs() and release() while the worker is held.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_callWithoutRef = m_callWithoutRef || m_refs <= 0;
        if (!m_held) {
            m_held = true;
            m_cond.notify_all();
            // The condition is checked before sleeping and after each wake-up, so neither an early
            // go nor a stray notification does harm. Both directions share m_cond and are told
            // apart by m_held and m_go.
            m_cond.wait(lock, [this] { return m_go; });
            // Taken with the lock regained, so it is the count at the moment the held call goes
            // on.
            m_refsWhileHeld = m_refs;
        }
        // Checked a second time because the reference may have been given up during the wait.
        m_callWithoutRef = m_callWithoutRef || m_refs <= 0;
        return MediaOk;
    }
    int refs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_refs;
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    // Signed, so that one release too many shows as a negative count and is caught by the <= 0
    // checks.
    int m_refs = 1;
    bool m_held = false;
    bool m_go = false;
    // Stays at -1 until a held call has been let go, which no valid count can be mistaken for.
    int m_refsWhileHeld = -1;
    bool m_callWithoutRef = false;
};

} // namespace

// Closes and reopens a reader while its worker is still inside the first callback. The reader must
// keep its reference to that callback until the call has returned, even though a second one has
// taken its place.
TEST(MediaFileReader, ReopenKeepsTheEarlierCallbackWhileItIsCalled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pcm.wav");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mediaReaderTestWav(8000));
    }
    // The callback does not delete itself at zero, so the test can still read its fields then and
    // deletes it at the very end.
    auto* first = new MediaReaderHoldingCallback();
    MediaReaderRecorder second;
    {
        CMediaFileReader* raw = nullptr;
        ASSERT_EQ(CMediaFileReader::create(&raw), MediaOk);
        std::unique_ptr<CMediaFileReader> reader(raw);
        ASSERT_EQ(reader->open(path, first, nullptr), MediaOk);
        QElapsedTimer waited;
        waited.start();
        // This callback records no statuses, so start is retried instead: it is refused until the
        // file is open, and the first MediaOk shows that it is.
        while (reader->start(0, 0, 1.0f, nullptr) != MediaOk && waited.elapsed() < 30000)
            QThread::msleep(10);
        {
            // The worker is inside the first callback's onSample.
            std::unique_lock<std::mutex> lock(first->m_mutex);
            // Returns at once if the call is already held. The lock must end with this block,
            // since the worker needs the mutex to wake up and refs() takes it too.
            ASSERT_TRUE(first->m_cond.wait_for(lock, std::chrono::seconds(30), [first] { return first->m_held; }));
        }
        // Must return while the worker is still held, because the test lets it go only further
        // down.
        ASSERT_EQ(reader->close(), MediaOk);
        // Leaves only the reader's reference, 2 - 1 = 1, so a release that comes too early would
        // bring the count to 0 during the call.
        first->release(); // the creator's reference
        ASSERT_EQ(reader->open(path, &second, nullptr), MediaOk);
        // The reader still holds the first callback while it runs.
        EXPECT_EQ(first->refs(), 1);
        {
            // Setting the flag under the mutex keeps the change from falling between the worker's
            // check and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(first->m_mutex);
            first->m_go = true;
        }
        first->m_cond.notify_all();
        ASSERT_TRUE(second.waitFor(MediaStatusOpened));
        EXPECT_EQ(first->m_refsWhileHeld, 1);
        EXPECT_FALSE(first->m_callWithoutRef);
        // Given up once the earlier requests have run.
        EXPECT_EQ(first->refs(), 0);
    }
    EXPECT_EQ(second.m_refs, 1);
    // The reader was destroyed with the block above, so nothing can call the callback any more.
    delete first;
}
