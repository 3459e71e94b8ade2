#pragma once

#include "basics/Rounding.h"

// The non-graphical half of the program's shared tools unit: the
// program clock and the waiting functions built on it, and small numeric,
// vector, index-range, text, file and JSON functions. The fatal error
// reporter is in Err.h; the value coding tables that the unit builds at
// start-up are in codes/ValueCodes.h.
//
// Everything here is a reentrant free function without state of its own,
// except the program clock (one process-wide timer read under one mutex).

#include <QEventLoop>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

class QDir;
class QJsonObject;
class QWidget;

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// Starts the program clock and builds the value coding tables.
// Runs during static initialisation of the tools unit, before main; a flag
// makes it run only once, so code that runs before main in another unit may
// call it first to make sure the clock and the tables are ready.
void initTools();

// ---------------------------------------------------------------------------
// Clock and waiting
// ---------------------------------------------------------------------------

// Seconds since the program clock was started (elapsed nanoseconds / 1e9),
// read while holding the clock mutex. Any thread.
double getTime();

// Waits max(seconds, 0) seconds by the program clock, sleeping 10 ms per pass
// and letting the application process pending events with the given flags in
// every pass (0 = all events, 1 = QEventLoop::ExcludeUserInputEvents). A
// positive time makes at least one pass, however short it is; a time of 0
// or less returns at once without sleeping.
void wait(double seconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// The same with the flags given as a plain number (0 or 1).
inline void wait(double seconds, int flags)
{
    wait(seconds, QEventLoop::ProcessEventsFlags(QFlag(flags)));
}

// Sleeps the calling thread for ms milliseconds; nothing when ms <= 0.
void sleepMs(int ms);

// The platform's ideal thread count, at least 1.
int idealThreadCount();

// ---------------------------------------------------------------------------
// Integer functions (b > 0 is assumed wherever b is a divisor or step)
// ---------------------------------------------------------------------------

// roundToInt (halves away from zero) comes from basics/Rounding.h.
// Euclid's algorithm with its own defined results: b <= 0 returns a unchanged
// ((5, -3) gives 5), so it is no std::gcd.
int greatestCommonDivisor(int a, int b);
// a / b rounded toward minus infinity.
int divFloor(int a, int b);
// a mod b in 0 .. b-1.
int modPos(int a, int b);
// The largest multiple of b that is not above a.
int floorToMultiple(int a, int b);
// The smallest multiple of b that is not below a.
int ceilToMultiple(int a, int b);
// Moves a by whole steps up into [low, ...] and then down into [..., high].
int wrapIntoRange(int a, int low, int high, int step);
// The number of multiplications by base that take 1 to a value >= value
// (0 when value <= 1); base >= 2.
int intLog(int base, int value);
// a multiplied n times (1 for n <= 0).
int intPow(int a, int n);
// Whether value is a power of base (value 1 is a power of every base >= 1).
bool isPowerOf(int base, int value);
// The number of set bits of the 32-bit value.
int bitCount(int v);

// ---------------------------------------------------------------------------
// Floating-point functions
// ---------------------------------------------------------------------------

// fmod(a, b), plus b when negative.
double fmodPos(double a, double b);
// floor(a / b) * b.
double floorToMultiple(double a, double b);
// x folded into (-pi, pi].
double wrapAngle(double x);
// x * pi / 180.
double degToRad(double x);
// ln(x) / ln(base).
double logBase(double base, double x);
// Whether x equals x truncated to an int (false outside the int range and
// for NaN).
bool isInteger(double x);
// abs(x) < 2.220446049250313e-14.
bool isNearZero(double x);
// (1 - t) * a + t * b.
double interpolate(double a, double b, double t);
// Linear from a to b for t in 0 .. 0.5, from b to c for t in 0.5 .. 1.
double interpolate3(double a, double b, double c, double t);
// The normal density with the given mean and sigma at x.
double gaussian(double mean, double sigma, double x);
// 1 - 2^(-a / (b * 0.5)): 0 at a = 0, 0.5 at a = b / 2, approaching 1.
double saturate(double a, double b);
// A triangle of height 1 at centre falling to 0 at centre - leftWidth and
// centre + rightWidth; never below 0.
double triangleWeight(double centre, double leftWidth, double rightWidth, double x);

// ---------------------------------------------------------------------------
// Vector functions
// ---------------------------------------------------------------------------

// The largest element and, when index is given, its first position; for an
// empty vector the type's start value (lowest int, -FLT_MAX, -DBL_MAX) and
// index -1.
int getMax(const std::vector<int>& v, int* index = nullptr);
float getMax(const std::vector<float>& v, int* index = nullptr);
double getMax(const std::vector<double>& v, int* index = nullptr);
int getMax(const QVector<int>& v, int* index = nullptr);
double getMax(const QVector<double>& v, int* index = nullptr);

// The smallest element and its first position; DBL_MAX and -1 when empty.
double getMin(const std::vector<double>& v, int* index = nullptr);

// The n-th smallest value counting from 0 (each copy of a duplicate counts as
// its own rank). Changes the vector: every smaller value found on the way is
// overwritten with DBL_MAX. DBL_MAX when the vector is empty, when n is
// negative or when n is not below the number of values under DBL_MAX.
double nthSmallest(std::vector<double>& v, int n);

// The sum of the elements max(from, 0) .. min(to, size - 1); 0 when empty.
double sumRange(const std::vector<double>& v, int from, int to);

// The square root of the sum of squares.
float vectorNorm(const std::vector<float>& v);
double vectorNorm(const std::vector<double>& v);

// Multiplies every element in place.
void scaleVector(std::vector<float>& v, float factor);

// The weighted mean and standard deviation; false (mean and stdDev untouched)
// when the vectors are empty or differ in length, a weight is negative, or
// the weights sum to 0.
bool weightedMeanStdDev(const std::vector<double>& values, const std::vector<double>& weights,
                        double& mean, double& stdDev);

// Raises every element above floor that equals its (already changed) left
// neighbour by 1e-5 * max(floor, all elements); with setEnds the first and
// the last element are then set to floor.
void separateEqualNeighbours(std::vector<float>& v, float floor, bool setEnds);

// ---------------------------------------------------------------------------
// Index ranges ("areas" are inclusive index ranges first .. last)
// ---------------------------------------------------------------------------

// The relative position of index in the area; ERR when last < first.
double getAreaF(int first, int last, int index);
// (x - first) / (last - first); ERR when first >= last.
double getAreaFD(double first, double last, double x);
// The index at relative position f of the area; ERR when last < first.
int getAreaInd(int first, int last, double f);
// Splits first .. last into min(count, size) nearly equal areas; both vectors
// empty when last < first; ERR when count < 1.
void partitionAreas(int first, int last, int count, std::vector<int>& starts, std::vector<int>& ends);

// ---------------------------------------------------------------------------
// Text, time and file names
// ---------------------------------------------------------------------------

// "h:mm:ss" (hour not 0) or "m:ss" of the time of day seconds after midnight
// (wrapping after 24 hours; the fraction of a second is dropped). With
// widthTemplate every character except ':' becomes '0'.
QString formatTime(double seconds, bool widthTemplate = false);
// Whole seconds of a text "m:ss" or "h:mm:ss"; -1 when it is neither.
int parseTime(const QString& text);
// The text shortened to maxLength by an ellipsis in the middle.
QString elideMiddle(const QString& text, int maxLength, const QString& ellipsis = QStringLiteral("..."));
// Removes leading / trailing characters as long as they occur in chars.
void trimLeftChars(QString& text, const QString& chars);
void trimRightChars(QString& text, const QString& chars);
// The path without its last suffix (unchanged when it has none).
QString fileWithoutSuffix(const QString& path);
// dir.filePath(prefix + i + suffix) for the first i = 0, 1, ... that does not exist.
QString uniqueFilePath(const QDir& dir, const QString& prefix, const QString& suffix);
// The widget's window title with "[*]" shown as "*" when the window is marked
// modified, else removed. Empty for a null widget.
QString displayWindowTitle(const QWidget* widget);

// ---------------------------------------------------------------------------
// Files and JSON
// ---------------------------------------------------------------------------

// Reads the whole file; false (bytes emptied) when it cannot be opened or read.
bool readFile(const QString& path, std::vector<char>& bytes);
// Creates or truncates the file and writes all bytes; true when every byte was written.
bool writeFile(const QString& path, const std::vector<char>& bytes);
// The MD5 digest of the file as lowercase hexadecimal; empty when it cannot be read.
QString fileMd5Hex(const QString& path);

// Only when the object contains key: the value converted to the target's type
// is stored in target (integers rounded from the JSON number, halves away from
// zero); a missing key leaves target unchanged.
void readJsonBool(const QJsonObject& object, const QString& key, bool& target);
void readJsonDouble(const QJsonObject& object, const QString& key, double& target);
void readJsonInt(const QJsonObject& object, const QString& key, int& target);
void readJsonInt8(const QJsonObject& object, const QString& key, std::int8_t& target);
void readJsonInt16(const QJsonObject& object, const QString& key, std::int16_t& target);
void readJsonString(const QJsonObject& object, const QString& key, QString& target);

// The folder of the program's modules: with useArgument the remainder of the
// first application argument that starts with "-moduleDir=" (then
// *fromArgument is set true), else the executable's folder.
QString moduleDir(bool useArgument = true, bool* fromArgument = nullptr);

// Always false on this platform (writes two debug lines).
bool isRunningRosetta();
