#pragma once

#include <QVector>

class DrawObj;
class Score;

// Chord sequences: the tuplet brackets an insertion made are fitted to the
// notes they cover; with the score's automatic placement they are placed
// automatically and get their placement hint, otherwise they are fixed where
// they stand so that the stave-collision resolution leaves them alone. Lives
// apart from the insertion so that the bracket kind can fill it in.
void zoreduvDocAdjustSequenceBrackets(Score* score, const QVector<DrawObj*>& brackets);
