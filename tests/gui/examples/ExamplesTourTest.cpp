// The example projects that come with the program, as a new user meets
// them: the program (its tour helper, built from the same application
// object, kernel and GUI, beside it in bin/) runs on a virtual screen and is
// driven with clicks and keys through every example: opened from the start
// page, its description shown, its transcription holding tones, two seconds
// played into a capture folder (with the sound bar's start button: Space does
// not reach the sound bar in the assistant), the last one exported as PDF,
// and the program quit without an error box.
//
// The recording and the tones of each play ("<stem>-wave.wav" and
// "<stem>-notes.wav", kept by the helper from the capture's files) are laid on
// the common clock by their ".t0" files. The tones play unquantised, without
// beat clicks; the cross-correlation of the two captures' onsets gives how
// much later the tones are heard than the recording (printed for each
// example). A playback whose recording ran dry
// (underruns: the machine did not keep up) is not judged and says so.

#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char* const exampleStems[] = { "marsch", "ragtime", "quintett", "blaeser", "konzert", "schuld", "traum" };

// A capture file: the mean of its 16-bit channels and its rate. A file that
// is still being written counts everything after its header.
struct Capture
{
    int rate = 0;
    std::vector<float> samples;
};

Capture readCapture(const QString& path)
{
    Capture c;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return c;
    const QByteArray data = file.readAll();
    if (data.size() < 44 || !data.startsWith("RIFF"))
        return c;
    const auto le16 = [&data](int at) { return int(quint8(data[at])) | int(quint8(data[at + 1])) << 8; };
    const int channels = le16(22);
    c.rate = le16(24) | le16(26) << 16;
    if (channels < 1 || c.rate <= 0)
        return c;
    const int frames = (data.size() - 44) / (2 * channels);
    c.samples.resize(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int ch = 0; ch < channels; ++ch) {
            qint16 v = 0;
            std::memcpy(&v, data.constData() + 44 + 2 * (channels * i + ch), 2);
            sum += v / 32768.0f;
        }
        c.samples[size_t(i)] = sum / channels;
    }
    return c;
}

// The steady-clock time of a capture's first frame in seconds, -1 without.
double firstFrame(const QString& t0Path)
{
    QFile file(t0Path);
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    bool ok = false;
    const qint64 ns = file.readAll().trimmed().toLongLong(&ok);
    return ok ? ns / 1e9 : -1.0;
}

constexpr double hop = 0.005; // seconds per onset-function value

// The rises of the log energy in hops of 5 ms: high where tones begin.
std::vector<double> onsetFunction(const Capture& c)
{
    const int n = std::max(1, int(std::lround(c.rate * hop)));
    std::vector<double> out;
    double previous = 0.0;
    for (size_t at = 0; at + size_t(n) <= c.samples.size(); at += size_t(n)) {
        double energy = 0.0;
        for (int i = 0; i < n; ++i)
            energy += double(c.samples[at + size_t(i)]) * c.samples[at + size_t(i)];
        const double level = std::log(energy / n + 1e-9);
        out.push_back(at == 0 ? 0.0 : std::max(0.0, level - previous));
        previous = level;
    }
    return out;
}

// The lag (seconds, positive: the tones after the recording) at which the
// onsets of the tones best match those of the recording, both on the common
// clock, searched within +-maxLag; false when they do not overlap.
bool bestLag(const Capture& wave, double t0Wave, const Capture& notes, double t0Notes, double maxLag, double* lag,
             double* score)
{
    const std::vector<double> w = onsetFunction(wave);
    const std::vector<double> m = onsetFunction(notes);
    const long base = std::lround((t0Wave - t0Notes) / hop);
    const long range = std::lround(maxLag / hop);
    bool found = false;
    *score = -1.0;
    for (long d = -range; d <= range; ++d) {
        double sum = 0.0;
        double ww = 0.0;
        double mm = 0.0;
        int overlap = 0;
        for (long k = 0; k < long(w.size()); ++k) {
            const long j = k + base + d;
            if (j < 0 || j >= long(m.size()))
                continue;
            sum += w[size_t(k)] * m[size_t(j)];
            ww += w[size_t(k)] * w[size_t(k)];
            mm += m[size_t(j)] * m[size_t(j)];
            ++overlap;
        }
        if (overlap < int(1.0 / hop) || ww <= 0.0 || mm <= 0.0)
            continue;
        const double r = sum / std::sqrt(ww * mm);
        if (r > *score) {
            *score = r;
            *lag = d * hop;
            found = true;
        }
    }
    return found;
}

// The first output line that starts with prefix, or empty.
QString lineStarting(const QStringList& lines, const QString& prefix)
{
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line;
    return QString();
}

} // namespace

TEST(ExamplesOnScreen, TheProgramOpensPlaysAndExportsEveryExample)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    const QString helper = QStringLiteral(ONDIVO_BIN_DIR "/examples_tour_helper");
    ASSERT_TRUE(QFile::exists(helper)) << "examples_tour_helper is not built";
    for (const char* stem : exampleStems) {
        ASSERT_TRUE(QFile::exists(QStringLiteral(ONDIVO_BIN_DIR "/examples/%1-de.ondprj").arg(QLatin1String(stem))))
            << stem << ": the example is not beside the program";
    }

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(860, 879)) << qPrintable(screen.errorText());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString capture = home.filePath(QStringLiteral("capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    QProcessEnvironment env = screen.programEnvironment(home.path());
    env.insert(QStringLiteral("ONDIVO_AUDIO_CAPTURE"), capture);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(helper, QStringList());
    ASSERT_TRUE(program.waitForStarted(30000));

    // Seven projects opened and played, one exported: under two minutes
    // here, waited for up to four and a half (CTest ends the suite at five).
    QByteArray out;
    const bool ended = testsupport::waitForOutput(program, "ended", &out, 270000);
    if (ended)
        program.waitForFinished(30000);
    out += program.readAllStandardOutput();
    const QByteArray errors = program.readAllStandardError();
    testsupport::endProcess(program);
    const QStringList lines = QString::fromLocal8Bit(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string shown = out.toStdString();
    ASSERT_TRUE(ended) << "the tour did not end; it printed:\n" << shown << "\nerror output (end):\n"
                       << errors.right(4000).toStdString();

    EXPECT_FALSE(lineStarting(lines, QStringLiteral("examples 7 in")).isEmpty()) << shown;
    const QRegularExpression opened(
        QStringLiteral("^opened (\\w+) hint=(\\d) example=(\\d) tones=(\\d+) voices=(\\d+)$"));
    const QRegularExpression played(
        QStringLiteral("^played (\\w+) two-seconds=(\\d) stopped=(\\d) underruns=(\\d+) by=\\w+$"));

    QStringList offsets;
    for (const char* stem : exampleStems) {
        SCOPED_TRACE(stem);
        const QString name = QLatin1String(stem);
        const QString open = lineStarting(lines, QStringLiteral("opened %1 ").arg(name));
        const QRegularExpressionMatch o = opened.match(open);
        ASSERT_TRUE(o.hasMatch()) << "not opened from the start page:\n" << shown;
        EXPECT_EQ(o.captured(2), QStringLiteral("1")) << "no description hint";
        EXPECT_EQ(o.captured(3), QStringLiteral("1")) << "not recognised as the unchanged example (checksum)";
        EXPECT_GT(o.captured(4).toInt(), 0) << "the transcription holds no tones";

        const QRegularExpressionMatch p = played.match(lineStarting(lines, QStringLiteral("played %1 ").arg(name)));
        ASSERT_TRUE(p.hasMatch()) << "not played:\n" << shown;
        EXPECT_EQ(p.captured(2), QStringLiteral("1")) << "less than two seconds played";
        EXPECT_EQ(p.captured(3), QStringLiteral("1")) << "playback did not stop";

        const Capture wave = readCapture(capture + QLatin1Char('/') + name + QStringLiteral("-wave.wav"));
        const double t0Wave = firstFrame(capture + QLatin1Char('/') + name + QStringLiteral("-wave.t0"));
        ASSERT_GT(wave.rate, 0) << "the recording was not captured";
        ASSERT_GT(t0Wave, 0.0) << "the recording's capture has no start time";
        const Capture notes = readCapture(capture + QLatin1Char('/') + name + QStringLiteral("-notes.wav"));
        const double t0Notes = firstFrame(capture + QLatin1Char('/') + name + QStringLiteral("-notes.t0"));
        ASSERT_GT(notes.rate, 0) << "the tones were not captured";
        ASSERT_GT(t0Notes, 0.0) << "the tones' capture has no start time";
        double lag = 0.0;
        double score = 0.0;
        ASSERT_TRUE(bestLag(wave, t0Wave, notes, t0Notes, 1.0, &lag, &score))
            << "the recording and the tones do not overlap on the clock";
        offsets << QStringLiteral("%1 %2 ms (match %3)").arg(name).arg(std::lround(lag * 1000)).arg(score, 0, 'f', 2);
        // The tones are the transcription's, not the recording's own notes:
        // their onsets differ from the recording's by the recognition's
        // timing (tens of ms, more where a rhythm was read a beat part
        // off). What playback adds is judged here only against the lags of
        // whole seconds or a clock that falls behind from play to play; the
        // playback tests judge it to 20 ms with tones known to the sample.
        if (p.captured(4).toInt() == 0)
            EXPECT_LE(std::abs(lag), 0.4) << "the tones sound " << std::lround(lag * 1000)
                                          << " ms after the recording";
        else
            std::printf("%s: the recording ran dry %d times (a busy machine); its lag of %ld ms is not judged\n",
                        stem, p.captured(4).toInt(), std::lround(lag * 1000));
    }
    std::printf("offsets of the tones against the recording: %s\n", qPrintable(offsets.join(QStringLiteral(", "))));
    const QString pdfLine = lineStarting(lines, QStringLiteral("pdf "));
    ASSERT_FALSE(pdfLine.isEmpty()) << "no PDF exported:\n" << shown;
    QFile pdf(pdfLine.mid(4));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdfLine.toStdString();
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-")) << pdfLine.toStdString();

    // The export's success message and, on quitting, the question whether
    // to keep the changed export settings are the only boxes; nothing else
    // asked or failed on the way, and the program ended by itself.
    for (const QString& line : lines) {
        const bool saveQuestion = line.startsWith(QLatin1String("box question"))
                                  && line.contains(QStringLiteral("wurde verändert"));
        EXPECT_FALSE(line.startsWith(QLatin1String("box ")) && !line.startsWith(QLatin1String("box information"))
                     && !saveQuestion)
            << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("dialog "))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("not ")) || line.startsWith(QLatin1String("no ")))
            << line.toStdString();
    }
    EXPECT_FALSE(lineStarting(lines, QStringLiteral("box information")).isEmpty())
        << "the export did not report its success";
    EXPECT_FALSE(lineStarting(lines, QStringLiteral("quitting")).isEmpty());
    EXPECT_EQ(lineStarting(lines, QStringLiteral("ended ")), QStringLiteral("ended 0"));
}
