/*
 * Gives a score style its default measurements and compares two styles. The defaults stand in
 * constant tables that the constructor copies into the member arrays, so each new object owns
 * values that can be changed without touching the tables.
 */
#include "core/ScoreStyleData.h"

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
const int kBracket[18] = {-16, -16, 8, 1, -24, -16, 8, -16, 30, -32, 40, -48, 30, -32, 8, -4, -24, -4};

// N is deduced from both arguments, so arrays of different lengths do not compile and the
// comparison cannot run past the end of the second.
template<size_t N>
bool sameArray(const int (&a)[N], const int (&b)[N])
{
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

} // namespace

ScoreStyleData::ScoreStyleData()
{
    // Each copy writes as many elements as its table has, so a table must not grow beyond its
    // member array.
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

// Arrays go through sameArray because == on plain arrays would compare addresses, and two separate
// styles would then never be equal.
bool ScoreStyleData::operator==(const ScoreStyleData &o) const
{
    return FontName == o.FontName && SMuFL == o.SMuFL && sameArray(NoteSpaces, o.NoteSpaces)
           && sameArray(HeadWidth, o.HeadWidth) && sameArray(LineWidth, o.LineWidth)
           && LegerLineJutOut == o.LegerLineJutOut && sameArray(xStemDown, o.xStemDown)
           && sameArray(yStemDown, o.yStemDown) && sameArray(xStemUp, o.xStemUp)
           && sameArray(yStemUp, o.yStemUp) && sameArray(Bracket, o.Bracket);
}
