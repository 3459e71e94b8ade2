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
// beat clicks, so each should be heard where the recording has it. Where the
// document's time 0 is heard comes from the recording, not from the program:
// the test decodes the example's own audio file (ffmpeg) and finds, by
// matching the onsets of the recording's capture against it, which time of
// the file the capture's first frame holds; with the capture's start stamp
// that says where on the common clock the file's (the document's) time 0 is
// heard. The helper prints the onsets of the transcription's tones in the part
// played and the frequency each sounds at; laid on the clock that way, each
// onset due is timed by the nearest onset measured in the tones' capture
// within 60 ms where the capture's level can tell it and the onset is its
// own, or heard without a time when its own partials rise there (a tone
// starting under louder ones of other pitches hardly raises the capture's
// level); none may be missing (matchDue), the first must be timed, and the
// median of the timed offsets is how much later the tones are heard than the
// recording has them: at most 40 ms in each play, 20 ms in the middle play
// of all (the playback tests' limits). A play that fails leaves its captures
// and the tour's output beside the test log (keepPlay).
//
// What held the note player up is read from its pass log (PassTiming.h; the
// first pass of a play holds the start of the player's thread, which the
// play's first tones wait for): a pass's own work overrunning fails the test
// in any play; a modest delay of
// the machine's widens the play's limits by it, the matching window with
// them, so that the offset's limit always stays 20 ms inside the window
// (an offset the window lets through can still fail); a play in which the
// machine held a pass up longer than 30 ms, or an output ran dry (the
// captures' underruns), cannot be judged, and the test then skips and names
// the checks it did not judge.

#include "HeardAlignment.h"
#include "PassTiming.h"
#include "RequiredTools.h"
#include "VirtualScreen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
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
// How far from the play's start the time of the file the recording's capture
// begins with is looked for.
constexpr double kRecordingSearch = 1.0;

// The level (log power) of quarter-octave bands from 110 Hz to 5 kHz in
// 40 ms Hann windows centred every kBandHop seconds: frame j at j * kBandHop
// seconds of the samples (frames before the start or past the end are
// empty).
constexpr double kBandHop = 0.01;
constexpr int kBands = 22;

std::vector<std::vector<double>> bandLevels(const std::vector<float>& x, int rate, int firstFrame, int frames)
{
    const int win = int(std::lround(0.04 * rate));
    std::vector<double> window(static_cast<size_t>(win));
    for (int i = 0; i < win; ++i)
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / (win - 1));
    std::vector<std::vector<double>> levels(static_cast<size_t>(frames));
    for (int j = 0; j < frames; ++j) {
        const long centre = std::lround((firstFrame + j) * kBandHop * rate);
        const long from = centre - win / 2;
        if (firstFrame + j < 0 || from < 0 || from + win > long(x.size()))
            continue;
        std::vector<double>& level = levels[size_t(j)];
        level.resize(kBands);
        for (int b = 0; b < kBands; ++b) {
            // Goertzel at the band's centre.
            const double f = 110.0 * std::pow(2.0, b / 4.0);
            const double c = 2 * std::cos(2 * M_PI * f / rate);
            double s1 = 0.0;
            double s2 = 0.0;
            for (int i = 0; i < win; ++i) {
                const double s0 = x[size_t(from + i)] * window[size_t(i)] + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            level[size_t(b)] = std::log(s1 * s1 + s2 * s2 - c * s1 * s2 + 1e-6);
        }
    }
    return levels;
}

// Which time of the file the first frame of the capture holds, to kBandHop:
// the band levels of the capture against those of the file, for every time
// within maxShift of `near` (the correlation over all bands of the frames
// both have; music that repeats with its beat matches there by its rhythm
// but seldom by its pitches too). False when nothing overlaps.
bool coarseFileTime(const std::vector<float>& file, const std::vector<float>& capture, int rate, double near,
                    double maxShift, double* fileTime, double* score)
{
    const int frames = int(capture.size() / (kBandHop * rate));
    const std::vector<std::vector<double>> c = bandLevels(capture, rate, 0, frames);
    const int lo = int(std::floor((near - maxShift) / kBandHop));
    const int hi = int(std::ceil((near + maxShift) / kBandHop));
    const std::vector<std::vector<double>> f = bandLevels(file, rate, lo, hi - lo + frames);
    bool found = false;
    *score = -2.0;
    for (int shift = lo; shift <= hi; ++shift) {
        double sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;
        int n = 0;
        for (int i = 0; i < frames; ++i) {
            const std::vector<double>& a = c[size_t(i)];
            const std::vector<double>& b = f[size_t(shift - lo + i)];
            if (a.empty() || b.empty())
                continue;
            for (int k = 0; k < kBands; ++k) {
                sa += a[size_t(k)];
                sb += b[size_t(k)];
                saa += a[size_t(k)] * a[size_t(k)];
                sbb += b[size_t(k)] * b[size_t(k)];
                sab += a[size_t(k)] * b[size_t(k)];
                ++n;
            }
        }
        if (n < kBands * int(1.0 / kBandHop))
            continue;
        const double va = saa - sa * sa / n;
        const double vb = sbb - sb * sb / n;
        if (va <= 0.0 || vb <= 0.0)
            continue;
        const double r = (sab - sa * sb / n) / std::sqrt(va * vb);
        if (r > *score) {
            *score = r;
            *fileTime = shift * kBandHop;
            found = true;
        }
    }
    return found;
}

// The example's audio file decoded by ffmpeg, mono at the rate given; no
// samples when ffmpeg fails (the error in *error).
std::vector<float> decodeAudio(const QString& path, int rate, QString* error)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                             QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                             QString::number(rate), QStringLiteral("-f"), QStringLiteral("s16le"),
                                             QStringLiteral("-") });
    std::vector<float> samples;
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return samples;
    }
    const QByteArray data = ffmpeg.readAllStandardOutput();
    samples.resize(size_t(data.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        qint16 v = 0;
        std::memcpy(&v, data.constData() + 2 * i, 2);
        samples[i] = v / 32768.0f;
    }
    return samples;
}

// The onsets of a capture on the common clock: the hops where the log
// energy rises most steeply (by more than kOnsetRise), each the steepest
// within 25 ms either side. The capture starts from silence.
constexpr double kOnsetRise = 0.5;

std::vector<double> measuredOnsets(const Capture& c, double t0)
{
    const int n = std::max(1, int(std::lround(c.rate * hop)));
    std::vector<double> rise;
    double previous = std::log(1e-9);
    for (size_t at = 0; at + size_t(n) <= c.samples.size(); at += size_t(n)) {
        double energy = 0.0;
        for (int i = 0; i < n; ++i)
            energy += double(c.samples[at + size_t(i)]) * c.samples[at + size_t(i)];
        const double level = std::log(energy / n + 1e-9);
        rise.push_back(level - previous);
        previous = level;
    }
    std::vector<double> onsets;
    const long reach = std::lround(0.025 / hop);
    for (long k = 0; k < long(rise.size()); ++k) {
        if (rise[size_t(k)] < kOnsetRise)
            continue;
        bool steepest = true;
        for (long j = std::max(0L, k - reach); j <= std::min(long(rise.size()) - 1, k + reach) && steepest; ++j)
            steepest = j == k || rise[size_t(j)] < rise[size_t(k)] || (rise[size_t(j)] == rise[size_t(k)] && j > k);
        if (steepest)
            onsets.push_back(t0 + k * hop);
    }
    return onsets;
}

// Whether a tone sounds from about `at` (the common clock): the energy at
// its fundamental and at its second partial (Goertzel in 40 ms Hann windows,
// every 5 ms), each on its own; heard when at one of them a window that
// begins within `window` of `at` holds kPitchRise times the energy of every
// window up to 100 ms before it that it does not overlap. A tone that starts
// under louder ones of other pitches (the inner voices of the orchestra
// pieces) raises the whole capture's level too little to count as an onset
// there, but its own partials rise from next to nothing. Not from a dip:
// partials of tones sounding together beat, and a band that only leaks
// some of them rises and falls by more than kPitchRise without a tone of its
// own. (Where its partials coincide with those of tones that sounded just
// before, a tone of the same pitch again or one in a consonant chord, it is
// not heard this way either.)
constexpr double kPitchRise = 4.0;

double partialEnergy(const Capture& c, double t0, double from, double hz)
{
    const long first = std::lround((from - t0) * c.rate);
    const int win = int(std::lround(0.04 * c.rate));
    if (first + win > long(c.samples.size()))
        return -1.0;
    const double k = 2 * std::cos(2 * M_PI * hz / c.rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int i = 0; i < win; ++i) {
        // Before the capture's first frame is silence.
        const double x = first + i < 0 ? 0.0 : c.samples[size_t(first + i)];
        const double s0 = x * (0.5 - 0.5 * std::cos(2 * M_PI * i / (win - 1))) + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The energy of a partial of amplitude 0.002 (-54 dB) in partialEnergy's
// window: what counts as sounding.
double audibleEnergy(const Capture& c)
{
    return std::pow(0.002 * 0.04 * c.rate / 4, 2);
}

bool pitchRises(const Capture& c, double t0, double at, double hz, double window)
{
    constexpr double step = 0.005;
    constexpr double before = 0.1;
    const double audible = audibleEnergy(c);
    for (double f = hz; f <= 2 * hz && f < 0.45 * c.rate; f += hz) {
        const int steps = int(std::lround((2 * window + before) / step));
        std::vector<double> energy(size_t(steps) + 1);
        for (int i = 0; i <= steps; ++i)
            energy[size_t(i)] = partialEnergy(c, t0, at - window - before + i * step, f);
        const int span = int(std::lround(0.04 / step));
        const int first = int(std::lround(before / step));
        for (int i = first; i <= steps; ++i) {
            double loudest = -1.0;
            for (int j = i - first; j <= i - span; ++j)
                loudest = std::max(loudest, energy[size_t(j)]);
            if (energy[size_t(i)] > audible && loudest >= 0.0 && energy[size_t(i)] >= kPitchRise * loudest)
                return true;
        }
    }
    return false;
}

// A tone due: when it should be heard (the common clock) and its
// fundamental (Hz).
struct DueTone
{
    double at = 0.0;
    double hz = 0.0;
};

// The capture's energy in the 40 ms Hann window from `from` (the common
// clock), on partialEnergy's scale: a lone tone's partial of amplitude A has
// that energy at its frequency there, and so has the window's whole sound.
double mixEnergy(const Capture& c, double t0, double from)
{
    const long first = std::lround((from - t0) * c.rate);
    const int win = int(std::lround(0.04 * c.rate));
    double sum = 0.0;
    for (int i = 0; i < win; ++i) {
        if (first + i < 0 || first + i >= long(c.samples.size()))
            continue;
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (win - 1));
        sum += c.samples[size_t(first + i)] * w * c.samples[size_t(first + i)] * w;
    }
    // A sine of amplitude A: sum = A^2 / 2 * 3/8 win; its partial's energy
    // (A win / 4)^2.
    return sum * win / 3;
}

// Whether the level finder can tell the onset of tones due at `at`: their
// own partials (fundamental and second, the loudest of each within the
// window) sound audibly and at least as loud as the whole capture did just
// before the window, so that the capture's level at least doubles where
// they begin. Where louder tones sound on, the level hardly rises there:
// the level onsets near such tones come from the level's ups and downs (a
// 5 ms level of low tones beats with their waveform) or from other tones'
// attacks, and timing them by those tells nothing.
bool levelTellsOnset(const Capture& c, double t0, const DueTone* tones, size_t count, double at, double window)
{
    double own = 0.0;
    for (size_t k = 0; k < count; ++k) {
        for (double f = tones[k].hz; f <= 2 * tones[k].hz && f < 0.45 * c.rate; f += tones[k].hz) {
            double loudest = 0.0;
            for (double from = at - window; from <= at + window; from += 0.01)
                loudest = std::max(loudest, partialEnergy(c, t0, from, f));
            own += loudest;
        }
    }
    const double before = mixEnergy(c, t0, at - window - 0.04);
    return own > audibleEnergy(c) && own >= before;
}

// Whether a measured onset at `at` comes after the tones had begun: each of
// them sounded (its fundamental audibly in one of the 40 ms windows ending
// up to 60 ms before it) and none rises there (at its fundamental or second
// partial, to kPitchRise times the loudest of those windows in the 40 ms
// from it). Such an onset is the level's ups and downs or another tone's
// attack, not theirs. (Not the reverse: a tone whose attack builds up its
// partials over tens of milliseconds, as a wind tone's does, starts with an
// onset before they rise.)
bool onsetAfterTheyBegan(const Capture& c, double t0, const DueTone* tones, size_t count, double at)
{
    for (size_t k = 0; k < count; ++k) {
        bool sounded = false;
        for (double f = tones[k].hz; f <= 2 * tones[k].hz && f < 0.45 * c.rate; f += tones[k].hz) {
            double before = 0.0;
            for (double back = 0.04; back < 0.105; back += 0.01)
                before = std::max(before, partialEnergy(c, t0, at - back, f));
            if (partialEnergy(c, t0, at, f) >= kPitchRise * before)
                return false;
            // A second partial may be another tone's (one an octave lower).
            sounded = sounded || (f == tones[k].hz && before > audibleEnergy(c));
        }
        if (!sounded)
            return false;
    }
    return true;
}

// Whether one of the tones' partials (fundamental or second) rises in the
// 40 ms from a measured onset at `at`: a window beginning up to 40 ms after
// it holds an audible partial with kPitchRise times the energy of each 40 ms
// window ending up to 60 ms before it. An onset before the tones begin (that
// of the tones before them, when they come late) has none.
bool risesAfterOnset(const Capture& c, double t0, const DueTone* tones, size_t count, double at)
{
    for (size_t k = 0; k < count; ++k) {
        for (double f = tones[k].hz; f <= 2 * tones[k].hz && f < 0.45 * c.rate; f += tones[k].hz) {
            double before = 0.0;
            for (double back = 0.04; back < 0.105; back += 0.01)
                before = std::max(before, partialEnergy(c, t0, at - back, f));
            for (double ahead = 0.0; ahead < 0.045; ahead += 0.01) {
                const double after = partialEnergy(c, t0, at + ahead, f);
                if (after > audibleEnergy(c) && after >= kPitchRise * before)
                    return true;
            }
        }
    }
    return false;
}

// Whether a tone's fundamental or second partial already sounds (audibly)
// in the 40 ms before `at`: a tone of that pitch or of a pitch whose partial
// it shares (an octave below, a held tone of the same pitch) sounds there,
// and whether a tone due at `at` sounds too cannot be told when its partials
// do not rise.
bool pitchSoundsBefore(const Capture& c, double t0, double at, double hz)
{
    for (double f = hz; f <= 2 * hz && f < 0.45 * c.rate; f += hz)
        if (partialEnergy(c, t0, at - 0.04, f) > audibleEnergy(c))
            return true;
    return false;
}

// Where the tones are heard against where the document has them (both on the
// common clock). Each onset due (the tones due within 30 ms of each other
// count as one) is timed where the capture's level can tell it
// (levelTellsOnset): by the nearest measured onset within the window
// (kMatchWindow, widened by the machine's delay of the play: at most 90 ms,
// well under a beat) that did not come after its tones had begun
// (onsetAfterTheyBegan) and is followed by their rise (risesAfterOnset). One not timed is heard when the partials of one of
// its tones rise there (pitchRises: a tone starting under louder ones, as in
// the string and orchestra pieces, raises the capture's level too little for
// an onset of its own, and the level onsets near it are those of other tones
// or of the level's ups and downs, which timed the inner tones of `konzert`
// 50 ms late): heard, but not timed. One whose tones' partials neither rise
// nor were silent before the window (pitchSoundsBefore: a held tone of the
// pitch or one sharing its partials sounds on) cannot be told; every other
// onset due is unheard, a tone missing. The first onset due must be timed
// (nothing sounds before it), and the median offset of the timed onsets is
// judged. In music whose onsets repeat with the beat, a lag of a beat part
// lays the tones onto other onsets further on; but nothing sounds before the
// first tone, so a lag beyond the window leaves the first onset due untimed.
constexpr double kMatchWindow = 0.06;

struct DueMatch
{
    int due = 0;             // onsets due (those closer than 30 ms counted once)
    int timed = 0;           // of them timed by a measured onset of their own
    int byPitch = 0;         // of them heard by their tones' partials only
    int untold = 0;          // of them whose pitches sounded before and do not rise
    int unheard = 0;         // of them not heard: none of the above
    bool firstTimed = false; // the first onset due timed by a measured onset of its own
    double offset = 0.0;     // the median of measured - due over the timed ones
    QStringList shown;       // each onset due (s from the first): its offset (ms), "by its pitch", "untold" or
                             // "unheard"
};

DueMatch matchDue(std::vector<DueTone> due, const std::vector<double>& measured, const Capture& notes, double t0,
                  double window)
{
    DueMatch r;
    std::sort(due.begin(), due.end(), [](const DueTone& a, const DueTone& b) { return a.at < b.at; });
    std::vector<double> offsets;
    for (size_t i = 0; i < due.size();) {
        // The tones due within 30 ms of the first of them count as one onset.
        size_t end = i + 1;
        while (end < due.size() && due[end].at - due[i].at < 0.03)
            ++end;
        const double d = due[i].at;
        ++r.due;
        const QString at = QString::number(d - due.front().at, 'f', 2);
        // The nearest measured onset within the window that did not come
        // after the tones had begun and after which they rise, where the
        // level can tell their onset.
        bool timed = false;
        double best = 0.0;
        if (levelTellsOnset(notes, t0, &due[i], end - i, d, window)) {
            for (auto m = std::lower_bound(measured.begin(), measured.end(), d - window);
                 m != measured.end() && *m <= d + window; ++m) {
                if ((!timed || std::abs(*m - d) < std::abs(best))
                    && !onsetAfterTheyBegan(notes, t0, &due[i], end - i, *m)
                    && risesAfterOnset(notes, t0, &due[i], end - i, *m)) {
                    timed = true;
                    best = *m - d;
                }
            }
        }
        bool ownPitch = false;
        bool soundsBefore = true;
        for (size_t k = i; k < end && !timed && !ownPitch; ++k) {
            ownPitch = pitchRises(notes, t0, due[k].at, due[k].hz, window);
            soundsBefore = soundsBefore && pitchSoundsBefore(notes, t0, due[k].at - window, due[k].hz);
        }
        if (timed) {
            ++r.timed;
            r.firstTimed = r.firstTimed || r.due == 1;
            offsets.push_back(best);
            r.shown << QStringLiteral("%1 %2").arg(at).arg(std::lround(best * 1000));
        } else if (ownPitch) {
            ++r.byPitch;
            r.shown << QStringLiteral("%1 by its pitch").arg(at);
        } else if (soundsBefore) {
            ++r.untold;
            r.shown << QStringLiteral("%1 untold").arg(at);
        } else {
            ++r.unheard;
            r.shown << QStringLiteral("%1 unheard").arg(at);
        }
        i = end;
    }
    if (!offsets.empty()) {
        std::sort(offsets.begin(), offsets.end());
        const size_t h = offsets.size() / 2;
        r.offset = offsets.size() % 2 ? offsets[h] : 0.5 * (offsets[h - 1] + offsets[h]);
    }
    return r;
}

// The failures the running test has recorded so far.
int failuresSoFar()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failures += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

// A failed play's captures (both WAV files, their ".t0" and ".report"
// files) are copied from the capture folder, which goes with the test, into
// `kept`, beside the test log (ONDIVO_TEST_LOG_DIR in the environment, else
// the build's Testing/Temporary), with the tour's output, so that the
// failure can be read afterwards.
void keepPlay(const QString& capture, const QString& kept, const QString& stem, const QByteArray& output)
{
    QDir().mkpath(kept);
    QFile log(kept + QStringLiteral("/tour-output.txt"));
    if (!log.exists() && log.open(QIODevice::WriteOnly))
        log.write(output);
    for (const QString& file : QDir(capture).entryList({ stem + QStringLiteral("-*") }, QDir::Files)) {
        QFile::remove(kept + QLatin1Char('/') + file);
        QFile::copy(capture + QLatin1Char('/') + file, kept + QLatin1Char('/') + file);
    }
    std::printf("%s's play failed: its captures are kept in %s\n", qPrintable(stem), qPrintable(kept));
}

// The first output line that starts with prefix, or empty.
QString lineStarting(const QStringList& lines, const QString& prefix)
{
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line;
    return QString();
}

// A play laid on the common clock: its tones' capture, where the document's
// time 0 is heard (`zero`, from the recording's capture matched against the
// example's own file) and the tones due before the stop was pressed, each
// where it should be heard.
struct PlayOnClock
{
    Capture notes;
    double t0Notes = 0.0;            // the tones' capture's first frame
    double start = 0.0;              // the play's start, in document seconds
    double zero = 0.0;               // where the document's time 0 is heard
    double coarse = 0.0;             // the file's time at the recording's first frame, to kBandHop
    double bandScore = 0.0;          // how well the band levels matched there
    testsupport::HeardOffset match;  // the onsets' match that refines it
    std::vector<DueTone> due;
};

// Lays the play of `stem` on the clock from the captures in `capture` and
// the tour's output lines; what is missing when it cannot (empty when it
// can).
QString layOnClock(const QString& capture, const QString& stem, const QStringList& lines, PlayOnClock* play)
{
    const Capture wave = readCapture(capture + QLatin1Char('/') + stem + QStringLiteral("-wave.wav"));
    const double t0Wave = firstFrame(capture + QLatin1Char('/') + stem + QStringLiteral("-wave.t0"));
    if (wave.rate <= 0)
        return QStringLiteral("the recording was not captured");
    if (t0Wave <= 0.0)
        return QStringLiteral("the recording's capture has no start time");
    play->notes = readCapture(capture + QLatin1Char('/') + stem + QStringLiteral("-notes.wav"));
    play->t0Notes = firstFrame(capture + QLatin1Char('/') + stem + QStringLiteral("-notes.t0"));
    if (play->notes.rate <= 0)
        return QStringLiteral("the tones were not captured");
    if (play->t0Notes <= 0.0)
        return QStringLiteral("the tones' capture has no start time");
    const QRegularExpression planned(
        QStringLiteral("^tones (\\w+) start=([0-9.]+) tempo=([0-9.]+) at=([0-9.,]*) hz=([0-9.,]*)$"));
    const QRegularExpressionMatch plan = planned.match(lineStarting(lines, QStringLiteral("tones %1 ").arg(stem)));
    if (!plan.hasMatch())
        return QStringLiteral("no tones reported for the play");
    play->start = plan.captured(2).toDouble();
    // The tour plays at the recording's own tempo: a document second is a
    // second of the file.
    if (plan.captured(3).toDouble() != 1.0)
        return QStringLiteral("not played at the recorded tempo");

    // Where the file's time 0 is heard: which time of the file the capture's
    // first frame holds, found by the band levels within a second of the
    // play's start to 10 ms, then by the onsets to the millisecond; with the
    // capture's start stamp.
    QString error;
    testsupport::HeardTrack file;
    file.rate = wave.rate;
    file.samples = decodeAudio(QStringLiteral(ONDIVO_BIN_DIR "/examples/%1.mp3").arg(stem), wave.rate, &error);
    if (file.samples.empty())
        return QStringLiteral("the example's recording was not decoded: ") + error;
    if (!coarseFileTime(file.samples, wave.samples, wave.rate, play->start, kRecordingSearch, &play->coarse,
                        &play->bandScore))
        return QStringLiteral("the recording's capture matches the example's file nowhere near the play's start");
    file.t0 = t0Wave - play->coarse;
    testsupport::HeardTrack heard;
    heard.rate = wave.rate;
    heard.t0 = t0Wave;
    heard.samples = wave.samples;
    play->match = testsupport::heardOffset(file, heard, kBandHop * 2, std::max(play->coarse, 0.0),
                                           play->coarse + heard.duration());
    if (!play->match.found)
        return QStringLiteral("the recording's capture does not match the example's file by its onsets");
    play->zero = file.t0 + play->match.seconds;

    // Only the tones due before the stop was pressed: later ones may not
    // have sounded. All from the start of the play: the tones' capture
    // begins with the first tone that sounds, so its first frame says
    // nothing about whether the first tones due were heard.
    const QString stopLine = lineStarting(lines, QStringLiteral("stop %1 at=").arg(stem));
    if (stopLine.isEmpty())
        return QStringLiteral("no stop reported for the play");
    const double stopAt = stopLine.section(QLatin1Char('='), 1).toDouble();
    const QStringList dueAt = plan.captured(4).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList dueHz = plan.captured(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (dueAt.size() != dueHz.size())
        return QStringLiteral("not one frequency for each tone");
    play->due.clear();
    for (int i = 0; i < dueAt.size(); ++i) {
        const double heardAt = play->zero + dueAt[i].toDouble();
        if (heardAt < stopAt)
            play->due.push_back({ heardAt, dueHz[i].toDouble() });
    }
    if (play->due.size() < 2)
        return QStringLiteral("fewer than two tones in the part played");
    return QString();
}

} // namespace

// How the tour tells a tone heard from one not played and what times it, on
// a capture made here: a loud chord of three tones from 0 s (its top tone
// ends at 0.9 s and sounds again from 0.92 s), an inner tone ten times
// softer from 0.5 s (its onset raises the capture's level by a few percent),
// a tone 150 ms late at 1.2 s and a tone louder than the chord from 1.6 s.
// Each row is a tone due, the onsets the level finder gave near it and how
// it must count: timed (with the median offset of the play), heard by its
// pitch only, untold or unheard. The chord's start is due first in every row
// and is timed by its onset, always given as measured.
TEST(ExamplesTourOnsets, AToneIsTimedByItsOwnOnsetOnly)
{
    Capture c;
    c.rate = 44100;
    c.samples.resize(size_t(2 * c.rate));
    const auto sound = [&c](double hz, double amplitude, double from, double to = 2.0) {
        for (size_t i = size_t(from * c.rate); i < std::min(c.samples.size(), size_t(to * c.rate)); ++i) {
            const double t = double(i) / c.rate - from;
            // A 5 ms attack.
            c.samples[i] += float(amplitude * std::min(1.0, t / 0.005) * std::sin(2 * M_PI * hz * t));
        }
    };
    for (double hz : { 196.0, 247.0 })
        sound(hz, 0.25, 0.0);
    sound(294.0, 0.25, 0.0, 0.9);
    sound(294.0, 0.25, 0.92);
    sound(440.0, 0.025, 0.5);
    sound(659.0, 0.1, 1.35);
    sound(587.0, 0.5, 1.6);
    const double t0 = 100.0; // the capture's first frame on the common clock

    enum Count { Timed, ByPitch, Untold, Unheard };
    struct Row
    {
        const char* what;
        DueTone tone;
        std::vector<double> onsets; // measured near it, s from t0
        Count count;
        double offset;              // the play's median offset (ms) when timed: the chord's (0) and the tone's
    };
    const Row rows[] = {
        { "the inner tone, no onset measured near it", { t0 + 0.5, 440.0 }, {}, ByPitch, 0 },
        { "the inner tone, an onset measured 10 ms after it", { t0 + 0.5, 440.0 }, { 0.51 }, ByPitch, 0 },
        { "the inner tone, an onset measured 50 ms after it", { t0 + 0.5, 440.0 }, { 0.55 }, ByPitch, 0 },
        { "the loud tone, its onset measured 10 ms late", { t0 + 1.6, 587.0 }, { 1.61 }, Timed, 5 },
        { "the loud tone due 50 ms before it sounds", { t0 + 1.55, 587.0 }, { 1.6 }, Timed, 25 },
        { "the loud tone, an onset measured on time and one 50 ms after it", { t0 + 1.6, 587.0 }, { 1.6, 1.65 },
          Timed, 0 },
        { "the loud tone, only an onset measured 50 ms after it (the level's ups and downs)", { t0 + 1.6, 587.0 },
          { 1.65 }, ByPitch, 0 },
        { "a tone not played", { t0 + 0.5, 523.0 }, {}, Unheard, 0 },
        { "a tone not played, an onset measured 20 ms after it (another tone's)", { t0 + 0.5, 523.0 }, { 0.52 },
          Unheard, 0 },
        { "a pitch the chord holds, without a new onset", { t0 + 0.5, 294.0 }, {}, Untold, 0 },
        { "a tone 150 ms late", { t0 + 1.2, 659.0 }, {}, Unheard, 0 },
        { "a pitch the chord held, played again after a gap of 20 ms", { t0 + 0.92, 294.0 }, {}, ByPitch, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<double> measured = { t0 };
        for (double at : row.onsets)
            measured.push_back(t0 + at);
        const DueMatch m = matchDue({ { t0, 196.0 }, row.tone }, measured, c, t0, kMatchWindow);
        const std::string shown = m.shown.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(m.due, 2);
        EXPECT_TRUE(m.firstTimed) << shown;
        EXPECT_EQ(m.timed, row.count == Timed ? 2 : 1) << shown;
        EXPECT_EQ(m.byPitch, row.count == ByPitch ? 1 : 0) << shown;
        EXPECT_EQ(m.untold, row.count == Untold ? 1 : 0) << shown;
        EXPECT_EQ(m.unheard, row.count == Unheard ? 1 : 0) << shown;
        EXPECT_NEAR(m.offset * 1000, row.offset, 1.0) << shown;
    }
}

TEST(ExamplesOnScreen, TheProgramOpensPlaysAndExportsEveryExample)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    ONDIVO_REQUIRE_TOOLS("ffmpeg");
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
    const QRegularExpression played(QStringLiteral(
        "^played (\\w+) two-seconds=(\\d) stopped=(\\d) underruns=(\\d+) pass-machine-ms=([0-9.]+) "
        "pass-own-ms=([0-9.]+) passes=(\\d+) notes-underruns=(\\d+) by=\\w+ pass-busy=(\\d+)$"));

    QStringList offsets;
    struct Judged
    {
        double lag;      // the median offset of the tones against the recording
        double widen;    // the machine's delay of the note player's passes in the play
    };
    std::vector<Judged> judged;
    QStringList notJudged;
    const QString logDir = qEnvironmentVariable("ONDIVO_TEST_LOG_DIR", QStringLiteral(ONDIVO_TEST_LOG_DIR));
    const QString kept = logDir + QStringLiteral("/examples-tour-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (const char* stem : exampleStems) {
        SCOPED_TRACE(stem);
        const QString name = QLatin1String(stem);
        const int failuresBefore = failuresSoFar();
        const auto keepIfFailed = qScopeGuard([&] {
            if (failuresSoFar() > failuresBefore)
                keepPlay(capture, kept, name, out);
        });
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
        const int waveUnderruns = p.captured(4).toInt();
        const double machine = p.captured(5).toDouble() / 1000;
        const double own = p.captured(6).toDouble() / 1000;
        const int notesUnderruns = p.captured(8).toInt();
        // The note player's own work fits its passes in every play.
        testsupport::PassTiming timing;
        timing.own = own;
        timing.busy = p.captured(9).toInt();
        EXPECT_FALSE(timing.ownOverrun())
            << "a pass of the note player overran with its own work (its work on the wall clock but the run-queue "
               "wait): "
            << std::lround(own * 1000) << " ms at most, " << timing.busy << " passes over "
            << std::lround(testsupport::kPassOwnBusy * 1000) << " ms";

        PlayOnClock play;
        const QString notLaid = layOnClock(capture, name, lines, &play);
        ASSERT_TRUE(notLaid.isEmpty()) << notLaid.toStdString() << "; the tour printed:\n" << shown;
        const Capture& notes = play.notes;
        const double t0Notes = play.t0Notes;
        const double start = play.start;
        const double zero = play.zero;
        const double coarse = play.coarse;
        const double bandScore = play.bandScore;
        const testsupport::HeardOffset& match = play.match;
        const std::vector<DueTone>& toneTimes = play.due;
        const std::vector<double> measured = measuredOnsets(notes, t0Notes);
        // The offset's limit is 0.04 s + machine: the window grows with it.
        const double window = kMatchWindow + machine;
        const DueMatch m = matchDue(toneTimes, measured, notes, t0Notes, window);
        // Nothing of the tones sounds before the play's start is heard: a tone
        // heard earlier says the tones run ahead of the recording (by more
        // than the matching, which music that repeats with its beat can fool,
        // would tell).
        const double startHeard = zero + start;
        const double firstHeard = measured.empty() ? startHeard : measured.front();
        offsets << QStringLiteral("%1 %2 ms (%3 of %4 onsets due timed, the first %5, %16 heard by their pitch "
                                  "only, %17 untold, %18 unheard; the recording's capture begins "
                                  "at the file's %6 s, the play at %7 s, band match %8, onset match %9 against %10 "
                                  "beside it; passes held up by the machine up to %11 ms, own work up to %12 ms "
                                  "(%13 passes over %14 ms); the onsets due, s from the first: ms off: %15)")
                       .arg(name)
                       .arg(std::lround(m.offset * 1000))
                       .arg(m.timed)
                       .arg(m.due)
                       .arg(m.firstTimed ? QStringLiteral("too") : QStringLiteral("not"))
                       .arg(coarse - match.seconds, 0, 'f', 3)
                       .arg(start, 0, 'f', 3)
                       .arg(bandScore, 0, 'f', 2)
                       .arg(match.peak, 0, 'f', 2)
                       .arg(match.runnerUp, 0, 'f', 2)
                       .arg(machine * 1000, 0, 'f', 1)
                       .arg(own * 1000, 0, 'f', 1)
                       .arg(p.captured(9))
                       .arg(testsupport::kPassOwnBusy * 1000, 0, 'f', 0)
                       .arg(m.shown.join(QStringLiteral(", ")))
                       .arg(m.byPitch)
                       .arg(m.untold)
                       .arg(m.unheard);
        if (machine <= testsupport::kPassMachineLimit && notesUnderruns == 0 && waveUnderruns == 0) {
            EXPECT_EQ(m.unheard, 0) << m.unheard << " of " << m.due << " onsets due were not heard within "
                                    << std::lround(window * 1000) << " ms (s from the first: ms off): "
                                    << m.shown.join(QStringLiteral(", ")).toStdString();
            EXPECT_TRUE(m.firstTimed) << "the first tone due was not heard within " << std::lround(window * 1000)
                                      << " ms by an onset of its own (s from the first: ms off): "
                                      << m.shown.join(QStringLiteral(", ")).toStdString();
            EXPECT_GE(firstHeard, startHeard - window)
                << "a tone is heard " << std::lround((startHeard - firstHeard) * 1000)
                << " ms before the recording reaches the play's start";
            EXPECT_NEAR(m.offset, 0.0, 0.04 + machine)
                << "the tones sound " << std::lround(m.offset * 1000) << " ms after the recording has them";
            judged.push_back({ m.offset, machine });
        } else {
            notJudged << QStringLiteral("%1's tones against the recording (the machine held the note player's passes "
                                        "up to %2 ms; the recording's output ran dry %3 times, the tones' %4)")
                             .arg(name)
                             .arg(machine * 1000, 0, 'f', 1)
                             .arg(waveUnderruns)
                             .arg(notesUnderruns);
        }
    }
    if (!judged.empty()) {
        std::sort(judged.begin(), judged.end(), [](const Judged& a, const Judged& b) { return a.lag < b.lag; });
        const Judged& middle = judged[judged.size() / 2];
        EXPECT_NEAR(middle.lag, 0.0, 0.02 + middle.widen) << "the middle play's tones against the recording";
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
    if (!notJudged.isEmpty())
        GTEST_SKIP() << "the machine did not keep up; not judged: "
                     << notJudged.join(QStringLiteral("; ")).toStdString();
}
