// Our score-sound library through the program's front end, rendering into
// the capture folder (no sound card): pitches, timing, percussion, voice
// settings and thread safety, checked on the captured "notes.wav".

#include "frontend/ScoreSound.h"

#include "records/ScoreSoundRecords.h"
#include "SoundTestAudio.h"
#include "Wait.h"
#include "analysis/CFourierTransform.h"
#include "audio/CWavePool.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

using VezEdaviv::NoteRequest;
using VezEdaviv::ScoreSound;
using namespace ScoreSoundAbi;

namespace {

QString libraryFolder()
{
    return QStringLiteral(ONDIVO_BIN_DIR);
}

// The small General MIDI soundfont loads in a moment; the default one where
// it is missing.
QString testDevice()
{
    if (QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")))
        return QStringLiteral("SF2: TimGM6mb");
    return defaultSoundfontDevice();
}

ScoreSoundSound instrument(int program, bool percussion = false)
{
    ScoreSoundSound s;
    s.instr = program;
    s.percussion = percussion;
    s.volume = 110;
    s.device = testDevice();
    return s;
}

// Sets the user's soundfont folder for the life of the object.
class SoundfontFolder
{
public:
    SoundfontFolder() { qputenv("ONDIVO_SOUNDFONT_DIR", m_dir.path().toLocal8Bit()); }
    ~SoundfontFolder() { qunsetenv("ONDIVO_SOUNDFONT_DIR"); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

class ZezererLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sound = std::make_unique<ScoreSound>(QStringLiteral("de"));
        ASSERT_TRUE(m_sound->init({ libraryFolder() }, false)) << m_sound->lastError().toStdString();
        m_sound->setDefaultDevice(defaultSoundfontDevice());
    }
    // Ends the library so that the capture file is complete; its left
    // channel.
    std::vector<float> finish()
    {
        m_sound.reset();
        auto pools = m_capture.readWave(QStringLiteral("notes"));
        EXPECT_FALSE(pools.empty());
        if (pools.empty())
            return {};
        EXPECT_EQ(pools[0]->sampleRate(), 44100);
        return pools[0]->samples();
    }
    int createVoice(const ScoreSoundSound& s)
    {
        ScoreSoundSound copy = s;
        const int h = m_sound->createVoice(copy, nullptr);
        EXPECT_GE(h, 0) << m_sound->lastError().toStdString();
        return h;
    }

    SoundfontFolder m_soundfonts;
    CaptureFolder m_capture;
    std::unique_ptr<ScoreSound> m_sound;
};

// Onsets: 5 ms blocks whose peak rises above threshold and to four times the
// block 20 ms before; one onset per 100 ms at most. In seconds.
std::vector<double> onsets(const std::vector<float>& x, int rate)
{
    const int block = rate / 200;
    std::vector<double> level;
    for (size_t i = 0; i + size_t(block) <= x.size(); i += size_t(block))
        level.push_back(peakAbs(x, int(i), block));
    double top = 0.0;
    for (double l : level)
        top = std::max(top, l);
    std::vector<double> result;
    for (size_t i = 4; i < level.size(); ++i) {
        if (level[i] > 0.1 * top && level[i] > 4.0 * level[i - 4] + 1e-6) {
            const double t = double(i * size_t(block)) / rate;
            if (result.empty() || t - result.back() > 0.1)
                result.push_back(t);
        }
    }
    return result;
}

// The strongest frequency between lo and hi Hz in samples from .. from +
// count (Hann window, zero-padded FFT of 65536 points, parabolic
// interpolation).
double bandPeak(const std::vector<float>& x, int from, int count, int rate, double lo, double hi)
{
    const int n = 65536;
    CFourierTransform fft(n);
    CFourierTransform::ComplexVector data(size_t(n), 0.0);
    for (int i = 0; i < count && from + i < int(x.size()); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (count - 1));
        data[size_t(i)] = double(x[size_t(from + i)]) * w;
    }
    fft.forward(data);
    const int a = int(lo * n / rate);
    const int b = int(hi * n / rate);
    int best = a;
    for (int k = a; k <= b; ++k)
        if (std::abs(data[size_t(k)]) > std::abs(data[size_t(best)]))
            best = k;
    const double y0 = std::abs(data[size_t(best - 1)]), y1 = std::abs(data[size_t(best)]),
                 y2 = std::abs(data[size_t(best + 1)]);
    const double d = (y0 - 2 * y1 + y2) != 0.0 ? 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2) : 0.0;
    return (best + d) * rate / n;
}

// Energy of the first difference over the energy of the signal: small for
// low tones, large for noise.
double brightness(const std::vector<float>& x, int from, int count)
{
    double e = 0.0, d = 0.0;
    for (int i = from + 1; i < from + count && i < int(x.size()); ++i) {
        e += double(x[size_t(i)]) * x[size_t(i)];
        const double diff = double(x[size_t(i)]) - x[size_t(i - 1)];
        d += diff * diff;
    }
    return e > 0.0 ? d / e : 0.0;
}

} // namespace

TEST(ZezererLibraryExports, OnlyTheEntryPointsTheProgramCalls)
{
    QLibrary lib(libraryFolder() + QStringLiteral("/zezerer"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    // 51 makes the staff-template editor of the voice setup.
    const std::set<int> expected = { 1,  14, 15, 17, 18, 23, 51, 67, 69, 74, 75, 83, 86, 92, 97, 105, 106,
                                     107, 108, 112, 119, 138, 140, 162 };
    std::set<int> found;
    for (int i = 0; i < EntryCount; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "C%02i", i);
        if (lib.resolve(name))
            found.insert(i);
    }
    EXPECT_EQ(found, expected);
}

TEST_F(ZezererLibrary, DevicesAreTheSoundfontsEachRealFileOnce)
{
    const QStringList devices = m_sound->deviceNames();
    QStringList unique = devices;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    for (const QString& d : devices)
        EXPECT_TRUE(d.startsWith(QStringLiteral("SF2: "))) << d.toStdString();
    if (QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")))
        EXPECT_TRUE(devices.contains(QStringLiteral("SF2: FluidR3_GM")));
    // Debian's alternative link names no file of its own.
    EXPECT_FALSE(devices.contains(QStringLiteral("SF2: default-GM")));
}

TEST(ZezererLibrarySoundfonts, UserSoundfontsLinksAndBrokenFiles)
{
    SoundfontFolder folder;
    CaptureFolder capture;
    // A link to a soundfont that is listed already, and a damaged file.
    const QString real = QFileInfo(QStringLiteral("/usr/share/sounds/sf2/") + testDevice().mid(5) +
                                   QStringLiteral(".sf2")).canonicalFilePath();
    ASSERT_TRUE(QFile::link(real, QDir(folder.path()).filePath(QStringLiteral("Again.sf2"))));
    {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("Broken.sf2")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF....not a soundfont");
    }
    ScoreSound sound(QStringLiteral("de"));
    ASSERT_TRUE(sound.init({ libraryFolder() }, false));
    const QStringList devices = sound.deviceNames();
    EXPECT_FALSE(devices.contains(QStringLiteral("SF2: Again")));
    EXPECT_TRUE(devices.contains(QStringLiteral("SF2: Broken")));

    for (const char* device : { "SF2: Broken", "SF2: Missing" }) {
        ScoreSoundSound s = instrument(0);
        s.device = QString::fromLatin1(device);
        EXPECT_EQ(sound.createVoice(s, nullptr), -1) << device;
        EXPECT_EQ(sound.lastError(), QStringLiteral("Fehler/Abbruch beim Laden der Klänge."));
    }
    ScoreSoundSound s = instrument(0);
    QString reported;
    EXPECT_GE(sound.createVoice(s, &reported), 0);
    EXPECT_EQ(reported, testDevice());
}

TEST_F(ZezererLibrary, DetunedFluteSoundsAtItsExactPitch)
{
    const int flute = createVoice(instrument(73));
    const double call = steadySeconds();
    const QList<int> ids = m_sound->playNotes({ NoteRequest{ flute, 60, 110, 196 } }, INT_MIN);
    ASSERT_GE(ids[0], 0);
    QThread::msleep(900);
    m_sound->stopNotes(ids);
    const double t0 = m_capture.firstFrameTime(QStringLiteral("notes"));
    const std::vector<float> x = finish();
    ASSERT_GT(t0, 0.0);
    const double expected = 261.6256 * std::pow(2.0, 0.196 / 12.0);
    // Half a second of the held tone, from 0.3 s after the call.
    const double from = call - t0 + 0.3;
    const double f = bandPeak(x, int(from * 44100), int(0.5 * 44100), 44100, 200.0, 330.0);
    EXPECT_NEAR(f, expected, expected * 0.005);
}

TEST_F(ZezererLibrary, NotesSoundFiftyMillisecondsAfterTheCallAndKeepTheirDistance)
{
    // The capture is laid out on the library's clock, so every note sits 50
    // ms after its call, however busy the machine: the times of the calls are
    // known to lie between the clock readings around them.
    const int piano = createVoice(instrument(0));
    const double before1 = steadySeconds();
    QList<int> ids = m_sound->playNotes({ NoteRequest{ piano, 72, 120, 0 } }, INT_MIN);
    const double after1 = steadySeconds();
    QThread::msleep(250);
    m_sound->stopNotes(ids);
    QThread::msleep(250);
    const double before2 = steadySeconds();
    ids = m_sound->playNotes({ NoteRequest{ piano, 72, 120, 0 } }, INT_MIN);
    const double after2 = steadySeconds();
    QThread::msleep(250);
    m_sound->stopNotes(ids);
    QThread::msleep(150);
    const double t0 = m_capture.firstFrameTime(QStringLiteral("notes"));
    const std::vector<float> x = finish();
    const std::vector<double> on = onsets(x, 44100);
    ASSERT_EQ(on.size(), 2u);
    ASSERT_GT(t0, 0.0);
    // The onsets are found in 5 ms blocks, within a block of the attack.
    const double slack = 0.011;
    const struct
    {
        double onset, before, after;
    } notes[] = { { on[0], before1, after1 }, { on[1], before2, after2 } };
    for (const auto& n : notes) {
        EXPECT_GE(n.onset, n.before - t0 + 0.05 - slack);
        EXPECT_LE(n.onset, n.after - t0 + 0.05 + slack);
    }
}

TEST_F(ZezererLibrary, TheCaptureRunsOnlyWhileSomethingPlays)
{
    // Nothing is written before the first note; a capture ends once its
    // notes have faded, complete, and the next note opens a new one whose
    // clock starts with it: its first frame is heard just after the call,
    // however long the library had been idle.
    const QString wav = m_capture.file(QStringLiteral("notes.wav"));
    const QString part = wav + QStringLiteral(".part");
    const int piano = createVoice(instrument(0));
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(wav));
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_LT(m_capture.firstFrameTime(QStringLiteral("notes")), 0.0);

    double previousT0 = -1.0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const double call = steadySeconds();
        QList<int> ids = m_sound->playNotes({ NoteRequest{ piano, 72, 110, 0 } }, INT_MIN);
        ASSERT_GE(ids[0], 0);
        ONDIVO_ASSERT_WAIT_TRUE(QFile::exists(part), 5000);
        // A second note while the capture runs belongs to it.
        ids += m_sound->playNotes({ NoteRequest{ piano, 79, 90, 0 } }, INT_MIN);
        QThread::msleep(200);
        m_sound->stopNotes(ids);
        // The note fades, then the capture waits a second of quiet.
        ONDIVO_ASSERT_WAIT_TRUE(QFile::exists(wav) && !QFile::exists(part), 20000);
        const double t0 = m_capture.firstFrameTime(QStringLiteral("notes"));
        EXPECT_GE(t0, call);
        EXPECT_GT(t0, previousT0);
        previousT0 = t0;
        auto pools = m_capture.readWave(QStringLiteral("notes"));
        ASSERT_FALSE(pools.empty());
        const std::vector<float>& x = pools[0]->samples();
        // The note's attack 50 ms after the call, within a period.
        const std::vector<double> on = onsets(x, 44100);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_NEAR(t0 + on[0], call + 0.05, 0.015);
        // Idle again: nothing is written.
        QThread::msleep(300);
        EXPECT_FALSE(QFile::exists(part));
    }
}

TEST_F(ZezererLibrary, PercussionPlaysTheDrumKit)
{
    // The same key on a piano and on the drum kit (38, a snare drum).
    const int piano = createVoice(instrument(0));
    const int drums = createVoice(instrument(0, true));
    QList<int> ids = m_sound->playNotes({ NoteRequest{ piano, 38, 120, 0 } }, INT_MIN);
    QThread::msleep(400);
    m_sound->stopNotes(ids);
    QThread::msleep(300);
    ids = m_sound->playNotes({ NoteRequest{ drums, 38, 120, 0 } }, INT_MIN);
    QThread::msleep(400);
    m_sound->stopNotes(ids);
    const std::vector<float> x = finish();
    const std::vector<double> on = onsets(x, 44100);
    ASSERT_EQ(on.size(), 2u);
    const double pianoBright = brightness(x, int(on[0] * 44100), 4410);
    const double drumBright = brightness(x, int(on[1] * 44100), 4410);
    EXPECT_LT(pianoBright, 0.01);
    EXPECT_GT(drumBright, 10 * pianoBright);
}

TEST_F(ZezererLibrary, VolumeAndPanoramaReadBack)
{
    const int h = createVoice(instrument(40));
    QLibrary lib(libraryFolder() + QStringLiteral("/zezerer"));
    auto c18 = reinterpret_cast<Entry::C18>(lib.resolve("C18"));
    ASSERT_NE(c18, nullptr);
    const std::pair<int, int> settings[] = { { 90, -30 }, { 0, 63 }, { 127, -64 } };
    for (const auto& vp : settings) {
        m_sound->setVoiceVolPan(h, vp.first, vp.second);
        BlankDescriptor d;
        ASSERT_EQ(c18(h, &d.block.desc), 0);
        EXPECT_EQ(d.block.desc.volume, vp.first);
        EXPECT_EQ(d.block.desc.panorama, vp.second);
        // A copy: the packed field may sit at any address, and the check
        // takes its values by reference.
        const int fullProgram = d.block.ext.fullProgram;
        EXPECT_EQ(fullProgram, 40);
    }
    BlankDescriptor unknown;
    EXPECT_NE(c18(h + 1, &unknown.block.desc), 0);

    QString name, description;
    m_sound->soundNames(instrument(73), name, description);
    EXPECT_EQ(name, testDevice());
    EXPECT_EQ(description, QStringLiteral("Flute"));
    ScoreSoundSound defaultDevice = instrument(0, true);
    defaultDevice.device.clear();
    m_sound->soundNames(defaultDevice, name, description);
    EXPECT_EQ(name, defaultSoundfontDevice());
    EXPECT_EQ(description, QStringLiteral("Schlagzeug"));
}

TEST_F(ZezererLibrary, NotesOfUnknownVoicesAreIgnored)
{
    const int h = createVoice(instrument(0));
    const QList<int> ids =
        m_sound->playNotes({ NoteRequest{ -1, 60, 100, 0 }, NoteRequest{ h, 60, 100, 0 }, NoteRequest{ h + 5, 60, 100, 0 } },
                           INT_MIN);
    EXPECT_EQ(ids[0], -1);
    EXPECT_GE(ids[1], 0);
    EXPECT_EQ(ids[2], -1);
}

TEST_F(ZezererLibrary, NotesFromTwoThreadsAtOnce)
{
    const int a = createVoice(instrument(0));
    const int b = createVoice(instrument(24));
    std::atomic<int> failures{ 0 };
    auto worker = [&](int voice) {
        for (int i = 0; i < 300; ++i) {
            const QList<int> ids = m_sound->playNotes(
                { NoteRequest{ voice, 48 + i % 24, 60, 0 }, NoteRequest{ voice, 50 + i % 24, 60, 10 } }, INT_MIN);
            if (ids[0] < 0 || ids[1] < 0 || ids[0] == ids[1])
                ++failures;
            m_sound->stopNotes(ids);
        }
    };
    std::thread t1(worker, a);
    std::thread t2(worker, b);
    t1.join();
    t2.join();
    EXPECT_EQ(failures.load(), 0);
    const std::vector<float> x = finish();
    EXPECT_FALSE(x.empty());
}

TEST_F(ZezererLibrary, TestTunePlaysItsNotesInOrder)
{
    BlankDescriptor d;
    ScoreSound::toDescriptor(instrument(73), d.block);
    QLibrary lib(libraryFolder() + QStringLiteral("/zezerer"));
    auto c140 = reinterpret_cast<Entry::C140>(lib.resolve("C140"));
    ASSERT_NE(c140, nullptr);
    createVoice(instrument(73));
    c140("t200cegC", &d.block.desc, 1);
    const std::vector<float> x = finish();
    // Where each note of the tune begins, looked for one after the other
    // (from 100 ms after the one before): the first 40 ms window (every 5 ms)
    // in which its tone reaches half its loudest. A note played out of order
    // or missing is not found. The notes are at least 150 ms apart (the tune
    // waits 200 ms between them; a busy machine only makes it longer; the
    // tones take their own times to rise); at each, its own pitch sounds, the
    // next one not yet.
    const double expected[4] = { 261.63, 329.63, 392.00, 523.25 };
    const int win = 44100 / 25, hop = 44100 / 200;
    int begin[4] = { -1, -1, -1, -1 };
    int from = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        std::vector<double> level;
        for (int k = from; k + win <= int(x.size()); k += hop)
            level.push_back(toneAmplitude(x, k, win, expected[i], 44100));
        ASSERT_FALSE(level.empty());
        const double top = *std::max_element(level.begin(), level.end());
        for (size_t k = 0; k < level.size() && begin[i] < 0; ++k)
            if (level[k] >= 0.5 * top)
                begin[i] = from + int(k) * hop;
        ASSERT_GE(begin[i], 0);
        if (i > 0)
            EXPECT_GE(begin[i] - begin[i - 1], int(0.15 * 44100));
        const int at = begin[i] + int(0.04 * 44100), len = int(0.12 * 44100);
        const double f = bandPeak(x, at, len, 44100, 0.9 * expected[i], 1.1 * expected[i]);
        EXPECT_NEAR(f, expected[i], expected[i] * 0.01);
        if (i < 3)
            EXPECT_GT(toneAmplitude(x, at, len, expected[i], 44100),
                      4 * toneAmplitude(x, at, len, expected[i + 1], 44100));
        from = begin[i] + int(0.1 * 44100);
    }
}

TEST_F(ZezererLibrary, ChoosersAndTheirHelpButtons)
{
    QSignalSpy help(m_sound.get(), &ScoreSound::si_help);
    // The sound chooser: help first, then the flute chosen.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>(QStringLiteral("buHelp"))->click();
        dialog->findChild<QListWidget*>(QStringLiteral("lwEntries"))->setCurrentRow(73);
        static_cast<QDialog*>(dialog)->accept();
    });
    ScoreSoundSound s = instrument(0);
    EXPECT_TRUE(m_sound->selectSound(s, nullptr, false, true));
    EXPECT_EQ(s.instr, 73);
    EXPECT_FALSE(s.percussion);
    QCoreApplication::processEvents();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help[0][0].toString(), QStringLiteral("selectSound"));

    // The last entry is the drum kit.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lwEntries"));
        EXPECT_EQ(list->count(), 129);
        list->setCurrentRow(128);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(m_sound->selectSound(s, nullptr, false, true));
    EXPECT_TRUE(s.percussion);
    EXPECT_EQ(s.instr, 255);

    // The device chooser, cancelled: nothing changes.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        static_cast<QDialog*>(dialog)->reject();
    });
    const ScoreSoundSound before = s;
    EXPECT_FALSE(m_sound->selectDevice(s, nullptr, false, true));
    EXPECT_EQ(s, before);
}

TEST_F(ZezererLibrary, SoundfontDialogListsTheSoundfonts)
{
    QSignalSpy help(m_sound.get(), &ScoreSound::si_help);
    QStringList listed;
    QTimer::singleShot(0, [&listed] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lwSoundfonts"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        dialog->findChild<QPushButton*>(QStringLiteral("buHelp"))->click();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(m_sound->soundfontDialog(nullptr, true, QString(), QString(), false));
    ASSERT_EQ(listed.size(), m_sound->deviceNames().size());
    for (const QString& device : m_sound->deviceNames())
        EXPECT_FALSE(listed.filter(device + QStringLiteral("  (")).isEmpty()) << device.toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help[0][0].toString(), QStringLiteral("configPlayback"));
    // The default soundfont is installed with the system: nothing to do.
    if (m_sound->deviceNames().contains(defaultSoundfontDevice()))
        EXPECT_TRUE(m_sound->installDefaultSoundfont(nullptr, false));
}

TEST(ZezererLibraryStart, EveryStartIsSilentUntilItsFirstNote)
{
    // The library started again and again, a voice made at once, one note
    // after 150 ms. The capture opens with the note and holds silence until
    // the note sounds (50 ms after its call), and never a full-scale sample.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        SoundfontFolder soundfonts;
        CaptureFolder capture;
        double call = 0.0;
        {
            ScoreSound sound(QStringLiteral("de"));
            ASSERT_TRUE(sound.init({ libraryFolder() }, false)) << sound.lastError().toStdString();
            sound.setDefaultDevice(defaultSoundfontDevice());
            ScoreSoundSound piano = instrument(0);
            const int voice = sound.createVoice(piano, nullptr);
            ASSERT_GE(voice, 0) << sound.lastError().toStdString();
            QThread::msleep(150);
            call = steadySeconds();
            const QList<int> ids = sound.playNotes({ NoteRequest{ voice, 72, 110, 0 } }, INT_MIN);
            QThread::msleep(150);
            sound.stopNotes(ids);
        }
        const auto pools = capture.readWave(QStringLiteral("notes"));
        ASSERT_FALSE(pools.empty());
        const std::vector<float>& x = pools[0]->samples();
        const int rate = pools[0]->sampleRate();
        const double t0 = capture.firstFrameTime(QStringLiteral("notes"));
        ASSERT_GT(t0, 0.0);
        EXPECT_GE(t0, call) << "the capture opened before the note";
        // Up to 5 ms before the note's frame.
        const int quiet = int((call + 0.045 - t0) * rate);
        ASSERT_GT(quiet, rate / 100);
        ASSERT_GT(int(x.size()), quiet + rate / 10);
        EXPECT_LT(peakAbs(x, 0, quiet), 0.001) << "sound before the note";
        EXPECT_GT(peakAbs(x, quiet, rate / 10), 0.01) << "no note";
        EXPECT_LT(peakAbs(x, 0, int(x.size())), 0.99) << "a full-scale sample";
    }
}
