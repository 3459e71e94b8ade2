/*
 * General helpers: a process clock, integer and floating-point arithmetic, vector statistics,
 * index ranges, text, files and JSON. The state shared here is the clock's start, which
 * initTools() sets once, together with building the value-code tables; getTime() counts from it
 * and wait() builds on getTime(). Invalid index ranges are reported through ERR, whereas the file
 * functions signal failure by false or an empty string. The JSON readers overwrite their target
 * only when the key exists.
 */
#include "tools/Tools.h"

#include "codes/ValueCodes.h"
#include "tools/Err.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QThread>
#include <QTime>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <mutex>
#include <thread>

// Names of this file's internals carry a "tools" prefix: in a unity build
// several sources share one translation unit.
namespace {

constexpr double toolsPi = 3.141592653589793;
constexpr double toolsTwoPi = 6.283185307179586;

// Constant-initialised (no constructor runs at start-up), so initTools() may be
// called from other units' static initialisation before this unit's own.
std::once_flag toolsInitOnce;
// Guards toolsClockStartNs, which initTools() writes and getTime() reads, possibly on different
// threads.
std::mutex toolsClockMutex;
std::int64_t toolsClockStartNs = 0;

// The steady clock does not jump when the system time is changed. Its epoch is arbitrary, so only
// differences mean anything.
std::int64_t toolsSteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The first element is taken unconditionally, so startValue is returned only for an empty vector,
// with index -1. The strict comparison keeps the first of equal maxima: {3, 7, 7} gives index 1. A
// NaN in front stays the result, while one further back is skipped.
template <typename V, typename T>
T toolsGetMax(const V& v, int* index, T startValue)
{
    T best = startValue;
    int pos = -1;
    const int n = int(v.size());
    for (int i = 0; i < n; ++i) {
        if (pos < 0 || v[i] > best) {
            best = v[i];
            pos = i;
        }
    }
    if (index)
        *index = pos;
    return best;
}

} // namespace

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void initTools()
{
    std::call_once(toolsInitOnce, [] {
        {
            // The lock ends before the tables are built, so code called from there can use
            // getTime() without blocking on this mutex.
            std::lock_guard<std::mutex> lock(toolsClockMutex);
            toolsClockStartNs = toolsSteadyNowNs();
        }
        valueCodes::buildTables();
    });
}

// Runs initTools() during static initialisation of this unit, before main.
[[maybe_unused]] static const bool toolsStaticInitDone = (initTools(), true);

// ---------------------------------------------------------------------------
// Clock and waiting
// ---------------------------------------------------------------------------

double getTime()
{
    std::lock_guard<std::mutex> lock(toolsClockMutex);
    return double(toolsSteadyNowNs() - toolsClockStartNs) / 1e9;
}

void wait(double seconds, QEventLoop::ProcessEventsFlags flags)
{
    // Written as a negation so that NaN returns as well. No events are processed in this case.
    if (!(seconds > 0.0))
        return;
    // At least one pass: a thread held up between taking the end time and
    // looking at the clock again must still let the pending events through,
    // or a caller that paints a step during each wait would skip that step.
    const double end = getTime() + seconds;
    // Sleeps in steps of 10 ms, so the end is overshot by up to a step plus the time the event
    // handlers take: 0.025 s needs at least three sleeps' worth of time unless handlers use some
    // of it up.
    do {
        sleepMs(10);
        QCoreApplication::processEvents(flags);
    } while (end > getTime());
}

void sleepMs(int ms)
{
    if (ms <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int idealThreadCount()
{
    // At least 1, so callers can divide by it or size a thread pool with it.
    return std::max(QThread::idealThreadCount(), 1);
}

// ---------------------------------------------------------------------------
// Integer functions
// ---------------------------------------------------------------------------

int greatestCommonDivisor(int a, int b)
{
    // Euclid's algorithm: (12, 18) becomes (18, 12), (12, 6), (6, 0) and gives 6. With b <= 0 the
    // loop is skipped and a comes back unchanged.
    while (b > 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

int divFloor(int a, int b)
{
    int q = a / b;
    // Integer division truncates toward zero, so a negative a with a remainder needs one less: -7
    // / 3 is -2, the floor is -3. Holds for positive b.
    if (a < 0 && a % b != 0)
        --q;
    return q;
}

int modPos(int a, int b)
{
    // The remainder takes the sign of a: -7 % 3 is -1, which becomes 2. Together with divFloor(),
    // a = q * b + r holds for positive b: -3 * 3 + 2 = -7.
    int r = a % b;
    if (r < 0)
        r += b;
    return r;
}

int floorToMultiple(int a, int b)
{
    // Goes down for negative a too: -7 with b = 3 gives -9.
    return a - modPos(a, b);
}

int ceilToMultiple(int a, int b)
{
    // -7 with b = 3 leaves r = 2, so 1 is added and the result is -6. A multiple must be returned
    // as it is, or it would move up by a whole b.
    const int r = modPos(a, b);
    return r == 0 ? a : a + (b - r);
}

int wrapIntoRange(int a, int low, int high, int step)
{
    // Adds the fewest whole steps that reach low: a = -5 with range 0..11 and step 12 gives ceil(5
    // / 12) = 1 step, so 7. The range must hold at least step values, or the shift down below
    // could take a under low again.
    if (a < low)
        a += step * int(std::ceil(double(low - a) / step));
    if (a > high)
        a -= step * int(std::ceil(double(a - high) / step));
    return a;
}

int intLog(int base, int value)
{
    if (base < 2)
        return 0; // not allowed; avoids an endless loop
    int n = 0;
    // Finds the smallest n with base^n >= value, a logarithm rounded up: base 2 and value 5 pass
    // 1, 2, 4, 8 and give 3. Values up to 1 give 0. The power is 64 bits wide because it may
    // exceed the int range before the loop stops.
    long long p = 1;
    while (p < value) {
        p *= base;
        ++n;
    }
    return n;
}

int intPow(int a, int n)
{
    // An exponent of 0 or below gives 1. The result must fit into an int, since signed overflow is
    // undefined.
    int r = 1;
    for (int i = 0; i < n; ++i)
        r *= a;
    return r;
}

bool isPowerOf(int base, int value)
{
    if (base < 1)
        return false;
    // Every number is divisible by 1, so the division loop below would never end for this base.
    if (base == 1)
        return value == 1;
    // Zero must not reach the loop either: it stays divisible by the base for ever.
    if (value < 1)
        return false;
    // 81 with base 3 shrinks to 1, so it is a power; 18 stops at 2 and is not. The value 1 counts
    // as a power of every base.
    while (value % base == 0)
        value /= base;
    return value == 1;
}

int bitCount(int v)
{
    std::uint32_t u = std::uint32_t(v);
    int n = 0;
    while (u) {
        // Clears the lowest set bit, so the loop runs once per set bit: 12 goes to 8, then 0,
        // giving 2. Unsigned arithmetic lets negative values work as well; -1 gives 32.
        u &= u - 1;
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Floating-point functions
// ---------------------------------------------------------------------------

double fmodPos(double a, double b)
{
    // fmod takes the sign of a: -1 with b = 3 gives -1, which is shifted to 2. Needs a positive b.
    double r = std::fmod(a, b);
    if (r < 0)
        r += b;
    return r;
}

double floorToMultiple(double a, double b)
{
    return std::floor(a / b) * b;
}

double wrapAngle(double x)
{
    // First reduced to one turn, then moved into the half-open range from -pi (excluded) to pi
    // (included): 3/2 pi becomes -1/2 pi, and -pi becomes pi.
    double r = std::fmod(x, toolsTwoPi);
    if (r < 0)
        r += toolsTwoPi;
    if (r > toolsPi)
        r -= toolsTwoPi;
    return r;
}

double degToRad(double x)
{
    return x * 0.017453292519943295;
}

double logBase(double base, double x)
{
    return std::log(x) / std::log(base);
}

bool isInteger(double x)
{
    // Outside the int range (and for NaN) the truncation is undefined; such a
    // value never equals an int.
    if (!(x >= double(INT_MIN) && x <= double(INT_MAX)))
        return false;
    return x == double(int(x));
}

bool isNearZero(double x)
{
    // An absolute bound of 100 times the double epsilon. It suits differences of numbers around 1,
    // not of much larger ones.
    return std::fabs(x) < 2.220446049250313e-14;
}

double interpolate(double a, double b, double t)
{
    // This form returns exactly a at t = 0 and b at t = 1 for finite values. t is not limited, so
    // values outside 0..1 extrapolate.
    return (1.0 - t) * a + t * b;
}

double interpolate3(double a, double b, double c, double t)
{
    // Two linear pieces that meet in b at t = 0.5. t = 0.75 gives u = 0.5, halfway between b and
    // c.
    if (t <= 0.5)
        return (1.0 - 2.0 * t) * a + 2.0 * t * b;
    const double u = 2.0 * (t - 0.5);
    return (1.0 - u) * b + u * c;
}

double gaussian(double mean, double sigma, double x)
{
    // Normal density: the constant is the square root of 2 pi, which makes the area under the
    // curve 1. sigma must be positive.
    const double z = (x - mean) / sigma;
    return std::exp(-0.5 * z * z) / (2.5066282746310002 * sigma);
}

double saturate(double a, double b)
{
    // Rises from 0 toward 1: a = b / 2 gives 0.5 and a = b gives 0.75. b must not be 0.
    return 1.0 - std::pow(2.0, -a / (b * 0.5));
}

double triangleWeight(double centre, double leftWidth, double rightWidth, double x)
{
    // 1 at the centre, falling to 0 at a distance of leftWidth or rightWidth: centre 10, leftWidth
    // 4 and x = 8 give -2 / 4 + 1 = 0.5. The centre itself takes the left branch, so leftWidth
    // must not be 0 there.
    const double d = x - centre;
    const double w = d <= 0 ? d / leftWidth + 1.0 : 1.0 - d / rightWidth;
    return w < 0 ? 0.0 : w;
}

// ---------------------------------------------------------------------------
// Vector functions
// ---------------------------------------------------------------------------

int getMax(const std::vector<int>& v, int* index)
{
    return toolsGetMax(v, index, INT_MIN);
}

float getMax(const std::vector<float>& v, int* index)
{
    return toolsGetMax(v, index, -3.4028235e38f);
}

double getMax(const std::vector<double>& v, int* index)
{
    return toolsGetMax(v, index, -1.7976931348623157e308);
}

int getMax(const QVector<int>& v, int* index)
{
    return toolsGetMax(v, index, INT_MIN);
}

double getMax(const QVector<double>& v, int* index)
{
    return toolsGetMax(v, index, -1.7976931348623157e308);
}

double getMin(const std::vector<double>& v, int* index)
{
    // Mirrors toolsGetMax(): DBL_MAX and index -1 for an empty vector, the first position among
    // equal minima.
    double best = DBL_MAX;
    int pos = -1;
    const int n = int(v.size());
    for (int i = 0; i < n; ++i) {
        if (pos < 0 || v[i] < best) {
            best = v[i];
            pos = i;
        }
    }
    if (index)
        *index = pos;
    return best;
}

// Ranks count from 0 and duplicates count separately. The vector is used up on the way: for {5, 2,
// 9} and n = 1 the first pass finds 2 and overwrites it with DBL_MAX, the second returns 5.
// Callers that still need the data must pass a copy.
double nthSmallest(std::vector<double>& v, int n)
{
    if (n < 0)
        return DBL_MAX; // no such rank (the plain loop would never end)
    for (int i = 0;; ++i) {
        int pos = -1;
        const double m = getMin(v, &pos);
        if (i == n)
            return m;
        // Once the minimum is DBL_MAX (or above it), overwriting changes
        // nothing that a later pass could find: every further rank is DBL_MAX
        // as far as the overwriting scheme can tell.
        if (pos < 0 || !(m < DBL_MAX))
            return DBL_MAX;
        v[size_t(pos)] = DBL_MAX;
    }
}

double sumRange(const std::vector<double>& v, int from, int to)
{
    // Both ends are included and cut to the vector: {1, 2, 3} from 1 to 9 sums to 5. A range that
    // lies outside gives 0.
    const int a = std::max(from, 0);
    const int b = std::min(to, int(v.size()) - 1);
    double s = 0.0;
    for (int i = a; i <= b; ++i)
        s += v[size_t(i)];
    return s;
}

float vectorNorm(const std::vector<float>& v)
{
    // Summed in double because the square of a large float would overflow a float.
    double s = 0.0;
    for (float x : v)
        s += double(x) * double(x);
    return float(std::sqrt(s));
}

double vectorNorm(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

void scaleVector(std::vector<float>& v, float factor)
{
    for (float& x : v)
        x *= factor;
}

bool weightedMeanStdDev(const std::vector<double>& values, const std::vector<double>& weights,
                        double& mean, double& stdDev)
{
    // On every false return mean and stdDev keep their old values, as they are assigned only at
    // the end.
    if (values.empty() || values.size() != weights.size())
        return false;
    double sw = 0.0;
    double swv = 0.0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (weights[i] < 0)
            return false;
        sw += weights[i];
        swv += weights[i] * values[i];
    }
    // The sum of the weights is the divisor below, so weights that are all zero have no mean.
    if (sw == 0.0)
        return false;
    const double m = swv / sw;
    double sq = 0.0;
    // The deviations need the final mean, hence a second pass. The divisor is the weight sum,
    // without a sample correction: values {1, 3} with weights {1, 3} have mean 2.5 and variance 3
    // / 4.
    for (size_t i = 0; i < values.size(); ++i) {
        const double d = values[i] - m;
        sq += weights[i] * d * d;
    }
    mean = m;
    stdDev = std::sqrt(sq / sw);
    return true;
}

void separateEqualNeighbours(std::vector<float>& v, float floor, bool setEnds)
{
    float largest = floor;
    for (float x : v)
        largest = std::max(largest, x);
    // For a positive maximum, a hundred-thousandth of it is well above float resolution, so adding
    // it really changes an element.
    const float d = float(1e-5 * double(largest));
    for (size_t i = 1; i < v.size(); ++i) {
        // Compares with the predecessor as already changed: in {7, 7, 7} only the middle one is
        // raised, and that separates both pairs. Elements at or below floor may stay equal.
        if (v[i] > floor && v[i] == v[i - 1])
            v[i] += d;
    }
    // Done last so that the ends are exactly floor, whatever the loop added to them.
    if (setEnds && !v.empty()) {
        v.front() = floor;
        v.back() = floor;
    }
}

// ---------------------------------------------------------------------------
// Index ranges
// ---------------------------------------------------------------------------

double getAreaF(int first, int last, int index)
{
    if (last < first)
        ERR(QStringLiteral("getAreaF - Invalid area"));
    // A single index counts as a cell of width 1 whose middle is 0.5, which also avoids dividing
    // by zero. Otherwise first maps to 0 and last to 1, so 15 in 10..20 gives 0.5.
    if (first == last)
        return index - first + 0.5;
    return double(index - first) / double(last - first);
}

double getAreaFD(double first, double last, double x)
{
    // Equal bounds are invalid here, unlike in getAreaF(), because real bounds have no cell width
    // to fall back on.
    if (first >= last)
        ERR(QStringLiteral("getAreaFD - Invalid area"));
    return (x - first) / (last - first);
}

int getAreaInd(int first, int last, double f)
{
    if (last < first)
        ERR(QStringLiteral("getAreaInd - Invalid area"));
    // Reverses the single-cell case of getAreaF(): anything in 0..1 lies in the cell, and 1.5
    // leads to first + 1. The explicit test keeps the borders 0 and 1 from depending on how halves
    // are rounded.
    if (first == last) {
        if (f >= 0.0 && f <= 1.0)
            return first;
        return first + roundToInt(f - 0.5);
    }
    return first + roundToInt((last - first) * f);
}

void partitionAreas(int first, int last, int count, std::vector<int>& starts, std::vector<int>& ends)
{
    // An empty range gives no parts, and count is not checked in that case.
    if (last < first) {
        starts.clear();
        ends.clear();
        return;
    }
    if (count < 1)
        ERR(QStringLiteral("partitionAreas - Area count must be >= 1"));
    const int n = last - first + 1;
    // With no more parts than indices, each part gets at least one index.
    count = std::min(count, n);
    starts.resize(size_t(count));
    ends.resize(size_t(count));
    // 0..9 in 3 parts starts at 0, 3 and 7 (from 0, 3.33 and 6.67) and ends at 2, 6 and 9.
    // Multiplying in double avoids both int overflow and integer division.
    for (int i = 0; i < count; ++i)
        starts[size_t(i)] = first + roundToInt(double(i) * n / count);
    // Taking each end from the next start leaves neither gaps nor overlaps, whatever the rounding
    // did.
    for (int i = 0; i + 1 < count; ++i)
        ends[size_t(i)] = starts[size_t(i) + 1] - 1;
    ends[size_t(count) - 1] = last;
}

// ---------------------------------------------------------------------------
// Text, time and file names
// ---------------------------------------------------------------------------

QString formatTime(double seconds, bool widthTemplate)
{
    constexpr qint64 msPerDay = 86400000;
    const double msD = seconds * 1000.0;
    // Truncated toward zero; reduced to one day first so that any value (and
    // not only those within the int range) wraps as the time of day does.
    qint64 ms = 0;
    // Infinity and NaN are shown as 0:00, since converting them to an integer is undefined.
    if (std::isfinite(msD))
        ms = qint64(std::fmod(msD, double(msPerDay)));
    // addMSecs() wraps at midnight, so -1 s reads 23:59:59. 75.9 s gives 1:15 and 3605 s gives
    // 1:00:05.
    const QTime t = QTime(0, 0, 0).addMSecs(int(ms));
    QString text = t.toString(t.hour() != 0 ? QStringLiteral("h:mm:ss") : QStringLiteral("m:ss"));
    if (widthTemplate) {
        // Keeps the length and the colons, so 1:15 becomes 0:00, a text whose width does not
        // change with the digits.
        for (QChar& c : text) {
            if (c != QLatin1Char(':'))
                c = QLatin1Char('0');
        }
    }
    return text;
}

int parseTime(const QString& text)
{
    // Two fields are minutes and seconds, so 12:34 gives 754; 1:02:03 fails here and gives 3723
    // with the second format. Minutes end at 59, so 90:00 is rejected with -1.
    QTime t = QTime::fromString(text, QStringLiteral("m:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("h:mm:ss"));
    if (!t.isValid())
        return -1;
    return t.msecsSinceStartOfDay() / 1000;
}

QString elideMiddle(const QString& text, int maxLength, const QString& ellipsis)
{
    if (text.size() <= maxLength)
        return text;
    // Ten letters a to j with limit 7 and "..." leave n = 4 and h = 2: "ab...ij". An odd n gives
    // the extra character to the front. If the ellipsis alone exceeds the limit, it is returned
    // whole.
    const int n = std::max(maxLength - ellipsis.size(), 0);
    const int h = (n + 1) / 2;
    return text.left(h) + ellipsis + text.right(n - h);
}

void trimLeftChars(QString& text, const QString& chars)
{
    // chars is a set, not a prefix: any of its characters is removed, in any order, up to the
    // first other one.
    int i = 0;
    while (i < text.size() && chars.contains(text.at(i)))
        ++i;
    if (i > 0)
        text.remove(0, i);
}

void trimRightChars(QString& text, const QString& chars)
{
    // "2.00" with the set "0." becomes "2". Text made up only of such characters ends empty.
    int n = text.size();
    while (n > 0 && chars.contains(text.at(n - 1)))
        --n;
    if (n < text.size())
        text.truncate(n);
}

QString fileWithoutSuffix(const QString& path)
{
    QString p = path;
    // The copy serves only the search. Replacing one character by one keeps positions valid for
    // path, whose own separators are returned untouched.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int dot = p.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name: "a.b/c" has no suffix.
    if (dot < 0 || p.lastIndexOf(QLatin1Char('/')) > dot)
        return path;
    return path.left(dot);
}

QString uniqueFilePath(const QDir& dir, const QString& prefix, const QString& suffix)
{
    // Tries 0, 1, 2 and so on. Nothing is created, so a second call before the file exists returns
    // the same path.
    for (int i = 0;; ++i) {
        const QString path = dir.filePath(prefix + QString::number(i) + suffix);
        if (!QFileInfo::exists(path))
            return path;
    }
}

QString displayWindowTitle(const QWidget* widget)
{
    if (!widget)
        return QString();
    QString title = widget->windowTitle();
    // "[*]" is Qt's placeholder for the modified mark: "Doc[*]" is shown as "Doc*" or "Doc".
    title.replace(QStringLiteral("[*]"),
                  widget->isWindowModified() ? QStringLiteral("*") : QString());
    return title;
}

// ---------------------------------------------------------------------------
// Files and JSON
// ---------------------------------------------------------------------------

bool readFile(const QString& path, std::vector<char>& bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // An empty file is a success with no bytes.
    if (size <= 0)
        return true;
    bytes.resize(size_t(size));
    const qint64 got = file.read(bytes.data(), size);
    // Also covers the -1 of a read error. The bytes are dropped so that no caller works with half
    // a file.
    if (got < size) {
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    return true;
}

bool writeFile(const QString& path, const std::vector<char>& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Opening has already truncated the file, so there is nothing left to write.
    if (bytes.empty())
        return true;
    const qint64 size = qint64(bytes.size());
    if (file.write(bytes.data(), size) != size)
        return false;
    // write() may only fill QFile's buffer; an error such as a full disk can show up as late as
    // this flush.
    return file.flush();
}

QString fileMd5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads from the device in blocks, so large files are not held in memory as a whole.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// A missing key keeps the target, so callers can preset defaults. A present value of another type
// does overwrite it, with false here and with 0 or an empty string in the sibling functions.
void readJsonBool(const QJsonObject& object, const QString& key, bool& target)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        target = it.value().toBool();
}

void readJsonDouble(const QJsonObject& object, const QString& key, double& target)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        target = it.value().toDouble();
}

// Qt 5's QJsonValue::toInt gives 0 for a number with a fraction and qRound
// rounds negative halves upward, so the number is rounded here.
void readJsonInt(const QJsonObject& object, const QString& key, int& target)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        target = roundToInt(it.value().toDouble());
}

void readJsonInt8(const QJsonObject& object, const QString& key, std::int8_t& target)
{
    const auto it = object.constFind(key);
    // Rounded first, then narrowed: the number must lie within -128..127 to keep its value.
    if (it != object.constEnd())
        target = std::int8_t(roundToInt(it.value().toDouble()));
}

void readJsonInt16(const QJsonObject& object, const QString& key, std::int16_t& target)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        target = std::int16_t(roundToInt(it.value().toDouble()));
}

void readJsonString(const QJsonObject& object, const QString& key, QString& target)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        target = it.value().toString();
}

QString moduleDir(bool useArgument, bool* fromArgument)
{
    // Set first so that the flag is defined on every path, including a call that ignores the
    // arguments.
    if (fromArgument)
        *fromArgument = false;
    if (useArgument) {
        const QString prefix = QStringLiteral("-moduleDir=");
        const QStringList args = QCoreApplication::arguments();
        for (const QString& arg : args) {
            // The first match wins. An argument with nothing after the equals sign returns an
            // empty string, still flagged as given.
            if (arg.startsWith(prefix)) {
                if (fromArgument)
                    *fromArgument = true;
                return arg.mid(prefix.size());
            }
        }
    }
    return QCoreApplication::applicationDirPath();
}

bool isRunningRosetta()
{
    // The answer is a constant; the debug lines are the only effect.
    qDebug() << "isRunningRosetta ...";
    qDebug() << "... no mac";
    return false;
}
