#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QVariant>

class FifthsGraphicsScene;
class QGraphicsItem;
class QGraphicsScene;
class QObject;

// The ready-made scenes the library hands to its host: a small music preview
// drawn from a list of symbol commands, and the circle-of-fifths key chooser.
// Every scene goes to the caller, who owns it.
//
// A preview command is a QVariant list whose element 0 is its kind:
//   0  three ints, ignored                                 (draws nothing)
//   1  value index, line (0 middle line, half spaces up), stem direction
//      (negative down), attachment marker, [attachment]    a note
//   2  clef form (0 G, 1 C, 2 F, 3 percussion), line (0 top .. 4 bottom),
//      octave (0 up, 1 none, 2 down)                       a clef
//   3  fifths (8 none), [naturals]                         a key signature
//   4  numerator, denominator, symbol                      a time signature
//   5  barline type (0 single)                             a barline
// A command shorter than its kind needs draws nothing and leaves x.
// The attachment of a note (marker above 7): marker, dx, dy (1/32 space),
// music font, text, face, size, bold, italic.

// Five staff lines from x0 to x1 around y (lines space apart), added to the
// scene without a parent; returns the middle line, the parent of the symbols.
ZOREDUV_EXPORT QGraphicsItem* addStaffLines(QGraphicsScene* scene, double x0, double x1, double y, double penWidth,
                                            double space, const QColor& color);

// Draws one command as children of parent from the running x, which it advances.
ZOREDUV_EXPORT void addPreviewSymbol(QList<QVariant> command, QGraphicsItem* parent, double& x, double penWidth,
                                     double space, const QFont& font, const QColor& color);

// The attached text of a note command (attachment from its marker on), at x.
ZOREDUV_EXPORT void addPreviewAttachment(QGraphicsItem* parent, double x, double space, const QFont& font,
                                         const QList<QVariant>& attachment);

// A preview of the commands on a staff of staff space 10 from x 0 to 130;
// the first symbol starts at x 40. Scene rectangle (-10, -40, 150, 80).
ZOREDUV_EXPORT QGraphicsScene* buildPreviewScene(const QList<QVariant>& commands);

// The circle of fifths with the key fifths selected (-7..7; any other value
// selects nothing and names no key), the key's signature and names in the
// middle and, unless noButtons, the two step buttons. The scene reports the
// choice through site.
ZOREDUV_EXPORT FifthsGraphicsScene* buildKeyScene(QObject* site, int fifths, const QColor& background,
                                                  bool showMnemonics, const QColor& textColor,
                                                  const QColor& segmentColor, bool noButtons);
