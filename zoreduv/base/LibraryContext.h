#pragma once

#include "base/ZoreduvColors.h"

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <string>

class FontMetrCache;
class FontRealMetrCache;
class FontTable;
class QCursor;
class QFont;
class QPrinter;
class RororizideraInterface;
class ScoreStyleData;
class TLogFont;
class ZoreduvColors;
class ZoreduvDoc;
class ZoreduvInputState;
class ZoreduvPropsGeneral;
class ZoreduvQObjSite;
class ZoreduvStyleRegistry;

// What the library-wide state offers the code below the facade: settings,
// styles, fonts and symbols, colours and cursors, note input, the host's
// signal site, the last error and saving. instance() is null while no
// library instance lives (a model used on its own); otherwise every call
// goes to that instance (api/LibraryContext.cpp, beside the facade that
// owns it). GUI thread only.
class LibraryContext
{
public:
    static LibraryContext* instance();
    static bool isExtendedLogging();

    // ---- folders, errors, saving
    QString specialDir(int dir) const;
    QString encodingSoftware() const;
    QString lastError() const;
    void setLastError(const QString& text);
    bool readWarnings() const;
    int undoLimit() const;
    bool saveDoc(ZoreduvDoc* doc, const QString& path, int kind, int* lossCount, bool keepPath, bool noBackup,
                 int firstSystem, int lastSystem);
    RororizideraInterface* rororizidera() const;

    // ---- styles and settings
    ZoreduvStyleRegistry& styles();
    const ZoreduvStyleRegistry& styles() const;
    const ZoreduvPropsGeneral& propsGeneral() const;
    const QVector<QRect>& referenceGlyphBoxes() const;
    bool tempoDisplay() const;

    // ---- note input and host signals
    ZoreduvInputState& input();
    const ZoreduvInputState& input() const;
    ZoreduvQObjSite* site() const;
    void setKeyboardShift(int shift);
    void setKeyboardMessage(const QString& message);

    // ---- fonts and symbols
    FontTable& fontTable() const;
    FontMetrCache& fontMetrCache() const;
    FontRealMetrCache& fontRealMetrCache() const;
    QSize GetTextExtent(const QString& text, const QFont& font, const TLogFont* descriptor = nullptr) const;
    QPoint symbolOffset(const ScoreStyleData& style, const QVector<QRect>& boxes, int glyph) const;

    // ---- paper
    void GetPrinterSizeOffset(QSize* paperSize, QPoint* printableOffset, QSize* resolution,
                              QPrinter* printer = nullptr);
    QSize GetPaperSize(std::string* name);

    // ---- display
    const ZoreduvColors& colors() const;
    QIcon iconByName(const QString& name) const;
    // The icons the host may replace (Zoreduv::setIcon): the collision mark
    // and the handle of a graphic object without anchor.
    QIcon collisionIcon() const;
    QIcon handleIcon() const;
    QCursor selectionCursor() const;
    QCursor multiSelCursor() const;
    QCursor mouseInputCursor(const QString& suffix) const;
    QCursor anchorCursor() const;
    double selectionCornerRadius() const;
    bool staffLineFading() const;
    void setStaffLineFading(bool on);
    double screenScale() const;
    int handleSize() const;
    int handlePixelSize() const;

private:
    LibraryContext() = default;
};
