#pragma once

// Hand-written score files of tests/data/scores, and the systems of a score as
// a score view draws them, measured against the page setup. The score tests
// and the export tests share them.

#include <QString>
#include <QStringList>
#include <QVector>

class Zoreduv;
class ZoreduvDoc;

namespace drawnsystems {

// Opens the score.xml name of tests/data/scores as a score file written into
// folder; what the reader reports goes to messages instead of a message box.
// Null when the file cannot be made or read.
ZoreduvDoc* openHandWritten(Zoreduv& library, const QString& folder, const QString& name, QStringList& messages);

// How far each system reaches past the right margin of its page as drawn, in
// hundredths of a millimetre (negative: short of it), system by system: the
// right end of its stave lines against the paper's right edge less the right
// margin of the page setup. A system without drawn lines counts as far past.
QVector<double> overhangs(ZoreduvDoc* doc);

} // namespace drawnsystems
