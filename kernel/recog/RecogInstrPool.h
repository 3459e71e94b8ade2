#pragma once

#include <QColor>
#include <QString>

#include <vector>

// The instrument pools of the recognition: two fixed tables of three
// instrument classes each. Pool 0 holds timbre classes (piano-like, strings,
// wind), pool 1 the parts of a pop arrangement (accompaniment, instrumental
// melody, vocals). A transcription uses pool 1 for a pop instrument set,
// otherwise pool 0.
//
// An instrument mask is an int whose bit i selects instrument i of a pool.
// Its text form is "ALL" (every instrument of the pool) or the keys of the
// selected instruments in ascending index order joined by "|".
//
// Everything here is a pure function apart from two constant tables built on
// first use (thread-safe); callable from any thread.

// The largest instrument count of any pool: 3.
int maxInstrCount();
// 3 for pools 0 and 1, 0 for any other pool.
int instrCount(int pool);
// 7 for pools 0 and 1, 0 for any other pool.
int allInstrMask(int pool);
// The indices of the bits of the pool's all-instruments mask, ascending
// (0, 1, 2 for pools 0 and 1; empty for any other pool).
const std::vector<int>& instrIndicesOfGroup(int pool);
// The order in which lists and check boxes show the pool's instruments
// (2, 1, 0 for pools 0 and 1; empty for any other pool).
std::vector<int> instrDisplayOrder(int pool);
// 2 for pool 1, -1 for every other pool.
int vocalsInstrIndex(int pool);
// Whether the instrument's notes start with a struck or plucked onset.
bool instrHasStruckOnset(int pool, int index);

// The key ("PIANO", "P1_VOCALS", ...), the translated short name and the
// translated description (context "RecogInstrPool"), and the colour; empty
// texts and black outside the table.
QString instrKey(int pool, int index);
QString instrShortName(int pool, int index);
QString instrDescription(int pool, int index);
QColor instrColor(int pool, int index);

// The number of set bits among the lowest maxInstrCount bits.
int instrMaskCount(int mask);
// Clears out, then appends the indices of the set bits below maxInstrCount.
void instrMaskToIndices(int mask, std::vector<int>& out);
// OR of 1 << index for each index; 0 for an empty vector.
int instrIndicesToMask(const std::vector<int>& indices);
// The mask text; see above.
QString instrMaskToString(int pool, int mask);
// The mask of a mask text; "ALL" (case-sensitive) is the all-instruments
// mask, parts that match no key are ignored.
int instrMaskFromString(int pool, const QString& text);
// CSerializer::serInstrMask (the stored form of a mask) is defined in
// RecogInstrPool.cpp; reading a newer version throws WrongVersionException.

// A readable, translated list of the selected instruments' short names joined
// by ", ". With allNoneWords, mask 0 gives "Keine" and the all-instruments
// mask "Alle". With displayOrder the names follow the pool's display order.
QString InstrRecog_instrSetToString(int pool, int mask, bool allNoneWords, bool displayOrder);
