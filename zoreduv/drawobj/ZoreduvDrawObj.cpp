/*
 * Answers the host's questions about one drawing object by passing them to the wrapped DrawObj,
 * and supplies default fonts, icons, picture suffixes and new chord symbols through static
 * methods. Music fonts are looked up first in the document's score, then in the library's current
 * style, then in a default-constructed style. Chord symbols come from two long-lived producers
 * that keep their settings between calls, so setup has to run before a symbol is created. The
 * placement is written to the finished object afterwards, and the caller receives its handle.
 */
#include "drawobj/ZoreduvDrawObj.h"

#include "base/LibraryContext.h"
#include "base/MusicFontRegistry.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/props/DrawObjProps.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QPainter>
#include <QResizeEvent>

#include <memory>

namespace {

// Placement of a new chord symbol as the host asks for it.
void chordSymbolPlacement(DrawObj* obj, int placement, double yOffset)
{
    if (placement <= 0)
        return;
    // The anchor mode is edited as a copy, so none of the mode changes reach the object until
    // SetAnchorMode hands the copy back at the end.
    AnchorMode mode = obj->anchorMode;
    mode.yPlacement = yOffset >= 0 ? AnchorMode::YPlacementAbove : AnchorMode::YPlacementBelow;
    mode.placementHint = 11;
    // Only 2 selects automatic placement. Any other positive value, 3 as well as 1, takes the raw
    // anchor branch.
    if (placement == 2)
        mode.SetPlacementMode(AnchorMode::PlacementAuto);
    else
        obj->rawAnchor = 1;
    obj->SetAnchorMode(mode);
}

ChordSymbolProducer& chordSymbolProducer()
{
    static ChordSymbolProducer producer;
    return producer;
}

ChordSymbolProducer& transposableChordSymbolProducer()
{
    // A separate instance from the one for plain symbols, so the two kinds are set up
    // independently.
    static ChordSymbolProducer producer;
    return producer;
}

} // namespace

ZoreduvDrawObj::ObjType ZoreduvDrawObj::objType() const
{
    // The bare cast relies on both enums giving a type the same number. A type added to one must
    // get the same value in the other.
    return static_cast<ObjType>(object->objType());
}

ZoreduvDrawObj::ObjType ZoreduvDrawObj::effObjType() const
{
    return static_cast<ObjType>(object->effObjType());
}

QString ZoreduvDrawObj::description() const
{
    return object->description();
}

QString ZoreduvDrawObj::extraDescription() const
{
    return object->extraDescription();
}

int ZoreduvDrawObj::placement() const
{
    return object->GetPlacement();
}

int ZoreduvDrawObj::yStaveHintFromCoord() const
{
    return object->yStaveHintFromCoord();
}

bool ZoreduvDrawObj::isOnlySingle() const
{
    return object->anchorMode.onlySingle;
}

int ZoreduvDrawObj::levelEffect() const
{
    return object->LevelEffect();
}

bool ZoreduvDrawObj::isMaxLevel() const
{
    // The owner is tested first, so an object without one is neither at the top nor at the bottom.
    return object->Owner() && object->IsTopLevel();
}

bool ZoreduvDrawObj::isMinLevel() const
{
    return object->Owner() && object->IsBottomLevel();
}

void ZoreduvDrawObj::getProps(DrawObjProps& props) const
{
    // The record is reset before the owner test, so values left from another object cannot survive
    // and an object without owner yields the defaults.
    props = DrawObjProps();
    if (object->Owner())
        object->getProps(props);
}

QIcon ZoreduvDrawObj::icon() const
{
    return IconForType(object->objType(), object->SubTypeName());
}

QIcon ZoreduvDrawObj::iconForType(ObjType type, const QString& subTypeKey)
{
    return IconForType(type, subTypeKey);
}

QFont ZoreduvDrawObj::defaultTextFont()
{
    QFont font;
    // Without a library instance the application's default font is returned unchanged.
    if (const LibraryContext* impl = LibraryContext::instance()) {
        const ZoreduvPropsGeneral& general = impl->propsGeneral();
        // An empty family name keeps the application's family, while size, weight and slant are
        // still taken from the library's settings.
        if (!general.font.isEmpty())
            font.setFamily(general.font);
        font.setPointSize(general.fontSize);
        font.setWeight(general.fontBold ? 75 : 50);
        font.setItalic(general.fontItalic);
    }
    return font;
}

namespace {

QFont musicFontOfStyle(const ScoreStyleData& style, bool* smufl)
{
    // A style without a font (no library instance) has the library's own music font.
    MusicFontRegistry::registerMusicFont();
    QFont font(style.FontName.isEmpty() ? MusicFontRegistry::referenceFamily() : style.FontName);
    font.setPointSize(18);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // The flag is the style's own, even when an empty font name was replaced by the reference
    // family above.
    if (smufl)
        *smufl = style.SMuFL;
    return font;
}

} // namespace

QFont ZoreduvDrawObj::defaultMusicFont(bool* smufl)
{
    const LibraryContext* impl = LibraryContext::instance();
    // The default-constructed style has to live only until the call returns, because the font is
    // returned by value.
    return musicFontOfStyle(impl ? impl->styles().currentStyle() : ScoreStyleData(), smufl);
}

QFont ZoreduvDrawObj::docMusicFont(ZoreduvDoc* doc, bool* smufl)
{
    if (const Score* score = ZoreduvDoc::score(doc))
        return musicFontOfStyle(score->layout.style, smufl);
    return defaultMusicFont(smufl);
}

ZoreduvDrawObj::AnchorType ZoreduvDrawObj::anchorType() const
{
    // The missing owner is decided before the page test, so an unattached page object reports
    // AnchorNone, not AnchorPage.
    if (!object->Owner())
        return AnchorNone;
    return object->IsPageObject() ? AnchorPage : AnchorNote;
}

QStringList ZoreduvDrawObj::supportedPixmapFormats()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

QStringList ZoreduvDrawObj::supportedSvgFormats()
{
    return {QStringLiteral("svg"), QStringLiteral("svgz")};
}

ZoreduvDrawObj* ZoreduvDrawObj::createChordSymbol(const QString& root, const QString& suffix, const QString& bass,
                                                  int placement, double yOffset, double size, bool sansSerif,
                                                  int suffixPercent)
{
    ChordSymbolProducer& producer = chordSymbolProducer();
    producer.setup(yOffset, size, sansSerif, suffixPercent);
    CGroupObj* group = producer.createSymbol(root, suffix, bass);
    chordSymbolPlacement(group, placement, yOffset);
    return group->Wrapper();
}

ZoreduvDrawObj* ZoreduvDrawObj::createTranspChordSymbol(const QVector<QString>& roots,
                                                        const QVector<QString>& suffixes,
                                                        const QVector<QString>& basses, int referenceIndex,
                                                        int placement, double yOffset, double size,
                                                        bool sansSerif, int suffixPercent)
{
    // The checks form one chain and the first failure supplies the message. With 12 roots, 11
    // suffixes gives the message about unequal lists whatever the index is; with three lists of
    // 12, index 11 is accepted and 12 is refused.
    QString problem;
    const int n = roots.size();
    if (n != 12 && n != 21)
        problem = QCoreApplication::translate("Zoreduv_draw", "Ein transponierbares Akkordsymbol braucht 12 oder 21 Grundtöne, nicht %1.").arg(n);
    else if (suffixes.size() != n || basses.size() != n)
        problem = QCoreApplication::translate("Zoreduv_draw", "Die Listen der Grundtöne, Zusätze und Basstöne sind verschieden lang.");
    else if (referenceIndex < 0 || referenceIndex >= n)
        problem = QCoreApplication::translate("Zoreduv_draw", "Der Bezugston %1 liegt außerhalb der Liste der Grundtöne.").arg(referenceIndex);
    if (!problem.isEmpty()) {
        // Without a library instance there is nowhere to store the message, but the result is null
        // all the same.
        if (LibraryContext* impl = LibraryContext::instance())
            impl->setLastError(problem);
        return nullptr;
    }
    // From here on all three lists have the same length, 12 or 21, and referenceIndex lies inside
    // them.
    ChordSymbolProducer& producer = transposableChordSymbolProducer();
    producer.setup(yOffset, size, sansSerif, suffixPercent);
    CTransposableObj* obj = producer.createTranspSymbol(roots, suffixes, basses, referenceIndex);
    chordSymbolPlacement(obj, placement, yOffset);
    return obj->Wrapper();
}
