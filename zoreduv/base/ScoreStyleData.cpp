/*
 * Supplies the default geometry of a music font style and moves styles to and from settings. The
 * constructor copies the constant tables into the arrays, and loading first resets to those
 * defaults and then overlays whatever the group holds. intList and readIntList convert the arrays
 * to and from variant lists, with the array length given by the caller.
 */
#include "base/ScoreStyleData.h"

#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

const int kNoteSpaces[3] = {64, 30, 43};
const int kHeadWidth[4] = {512, 384, 307, 307};
const int kLineWidth[3] = {24, 21, 21};
const int kXStemDown[2] = {0, 0};
const int kYStemDown[2] = {-43, -43};
const int kXStemUp[2] = {307, 307};
const int kYStemUp[2] = {43, 43};
// Four single values come first, then seven points of two numbers each: 4 + 14 = 18.
const int kBracket[18] = {-16, -16, 8, 1, -24, -16, 8, -16, 30, -32, 40, -48, 30, -32, 8, -4, -24, -4};

// Both arrays share the deduced length N, so comparing members of different lengths does not
// compile.
template<size_t N>
bool sameArray(const int (&a)[N], const int (&b)[N])
{
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

} // namespace

ScoreStyleData::ScoreStyleData()
{
    // The array members have no initializers in the class, so they would hold indeterminate values
    // without these copies. Each table must have the length of its member; SMuFL and
    // LegerLineJutOut get their defaults in the class.
    std::copy(std::begin(kNoteSpaces), std::end(kNoteSpaces), NoteSpaces);
    std::copy(std::begin(kHeadWidth), std::end(kHeadWidth), HeadWidth);
    std::copy(std::begin(kLineWidth), std::end(kLineWidth), LineWidth);
    std::copy(std::begin(kXStemDown), std::end(kXStemDown), xStemDown);
    std::copy(std::begin(kYStemDown), std::end(kYStemDown), yStemDown);
    std::copy(std::begin(kXStemUp), std::end(kXStemUp), xStemUp);
    std::copy(std::begin(kYStemUp), std::end(kYStemUp), yStemUp);
    std::copy(std::begin(kBracket), std::end(kBracket), Bracket);
}

ScoreStyleData::ScoreStyleData(const ScoreStyleData &other) = default;
ScoreStyleData::ScoreStyleData(ScoreStyleData &&other) noexcept = default;
ScoreStyleData &ScoreStyleData::operator=(const ScoreStyleData &other) = default;
ScoreStyleData &ScoreStyleData::operator=(ScoreStyleData &&other) noexcept = default;
ScoreStyleData::~ScoreStyleData() = default;

// ScoreStyleContainer::indexOfData finds styles by this comparison, so a member left out here
// would make different styles look the same there.
bool ScoreStyleData::operator==(const ScoreStyleData &o) const
{
    return FontName == o.FontName && SMuFL == o.SMuFL && sameArray(NoteSpaces, o.NoteSpaces)
           && sameArray(HeadWidth, o.HeadWidth) && sameArray(LineWidth, o.LineWidth)
           && LegerLineJutOut == o.LegerLineJutOut && sameArray(xStemDown, o.xStemDown)
           && sameArray(yStemDown, o.yStemDown) && sameArray(xStemUp, o.xStemUp)
           && sameArray(yStemUp, o.yStemUp) && sameArray(Bracket, o.Bracket);
}

// The caller must pass a count no larger than the array, since only the pointer arrives here.
QVariantList ScoreStyleData::intList(const int *fields, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(fields[i]);
    return list;
}

// Overwrites only the entries the list supplies. With HeadWidth at its defaults, a stored list of
// 600, 400 gives 600, 400, 307, 307; entries beyond count are ignored, and a missing key changes
// nothing.
void ScoreStyleData::readIntList(const QSettings &settings, const QString &key, int *fields, int count)
{
    if (!settings.contains(key))
        return;
    // A list of one entry reads back from an INI file as a plain text.
    const QVariant value = settings.value(key);
    // The single text "64" is wrapped into a one-entry list, so it still sets the first field.
    const QVariantList list = value.type() == QVariant::String ? QVariantList { value } : value.toList();
    const int n = std::min(count, int(list.size()));
    for (int i = 0; i < n; ++i)
        fields[i] = list.at(i).toInt();   // a non-numeric entry gives 0
}

// The group is opened once and there are three ways out, each of which must call endGroup, or the
// caller's later keys would land below this group.
void ScoreStyleData::serialize(QSettings &settings, const QString &group, bool store)
{
    settings.beginGroup(group);
    if (store) {
        settings.setValue(QStringLiteral("FontName"), FontName);
        // Stored as text rather than as a bool. Loading compares in lower case, so "True" also
        // turns the flag on, while "1" leaves it off.
        settings.setValue(QStringLiteral("SMuFL"), SMuFL ? QStringLiteral("true") : QStringLiteral("false"));
        settings.setValue(QStringLiteral("NoteSpaces"), intList(NoteSpaces, 3));
        settings.setValue(QStringLiteral("HeadWidth"), intList(HeadWidth, 4));
        settings.setValue(QStringLiteral("LineWidth"), intList(LineWidth, 3));
        settings.setValue(QStringLiteral("xStemDown"), intList(xStemDown, 2));
        settings.setValue(QStringLiteral("yStemDown"), intList(yStemDown, 2));
        settings.setValue(QStringLiteral("xStemUp"), intList(xStemUp, 2));
        settings.setValue(QStringLiteral("yStemUp"), intList(yStemUp, 2));
        settings.setValue(QStringLiteral("Bracket"), intList(Bracket, 18));
        settings.setValue(QStringLiteral("LegerLineJutOut"), LegerLineJutOut);
        settings.endGroup();
        return;
    }

    *this = ScoreStyleData();
    // An empty or missing group leaves the complete defaults in place.
    if (settings.allKeys().isEmpty()) {
        settings.endGroup();
        return;
    }
    FontName = settings.value(QStringLiteral("FontName")).toString();
    SMuFL = settings.value(QStringLiteral("SMuFL"), QStringLiteral("false")).toString().toLower()
            == QLatin1String("true");
    // The counts here must match both the member arrays and the counts in the store branch.
    readIntList(settings, QStringLiteral("NoteSpaces"), NoteSpaces, 3);
    readIntList(settings, QStringLiteral("HeadWidth"), HeadWidth, 4);
    readIntList(settings, QStringLiteral("LineWidth"), LineWidth, 3);
    readIntList(settings, QStringLiteral("xStemDown"), xStemDown, 2);
    readIntList(settings, QStringLiteral("yStemDown"), yStemDown, 2);
    readIntList(settings, QStringLiteral("xStemUp"), xStemUp, 2);
    readIntList(settings, QStringLiteral("yStemUp"), yStemUp, 2);
    readIntList(settings, QStringLiteral("Bracket"), Bracket, 18);
    // Without this test a missing key would convert to 0 and replace the default of 10.
    if (settings.contains(QStringLiteral("LegerLineJutOut")))
        LegerLineJutOut = settings.value(QStringLiteral("LegerLineJutOut")).toInt();
    settings.endGroup();
}
