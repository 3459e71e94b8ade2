#pragma once

#include "zoreduv_global.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QVector>

class DrawObj;
class DrawObjProps;
class QGraphicsItem;
class QObject;
class TSelection;
class ZoreduvDoc;

// The host's handle of one drawing object. Made and deleted only by its
// drawing object; the handle never deletes the object.
class ZOREDUV_EXPORT ZoreduvDrawObj
{
public:
    // Type codes, as DrawObj::ObjType.
    enum ObjType {
        TypeGroup = 0, TypeTransposable, TypeMetafile, TypeSimpleText, TypeRichText, TypeRectEllipse, TypeLine,
        TypePolygon, TypeWavyLine, TypeSlur, TypeNotelines, TypeWedge, TypeVolta, TypeBracket, TypeGuitar,
        TypeTrill, TypeOctaveClef, TypePixmap, TypeSvg
    };
    // What the object hangs on.
    enum AnchorType { AnchorNote = 0, AnchorPage = 1, AnchorNone = 2 };
    // Moves in the stacking order of its group: to the top, to the bottom, one up, one down.
    enum Level { LevelTop = 0, LevelBottom = 1, LevelUp = 2, LevelDown = 3 };

    ZoreduvDrawObj(const ZoreduvDrawObj&) = delete;
    ZoreduvDrawObj& operator=(const ZoreduvDrawObj&) = delete;

    DrawObj* drawObj() const { return object; }
    ObjType objType() const;
    ObjType effObjType() const;
    QString description() const;
    QString extraDescription() const;
    AnchorType anchorType() const;
    int placement() const;
    int yStaveHintFromCoord() const;
    bool isOnlySingle() const;
    int levelEffect() const;
    bool isMaxLevel() const;
    bool isMinLevel() const;
    bool canMirror() const;
    bool canChangeLevel(Level level) const;
    // A fresh record, filled by the object when it has an owner.
    void getProps(DrawObjProps& props) const;
    QIcon icon() const;
    static QIcon iconForType(ObjType type, const QString& subTypeKey);
    // The library's general text font (weight 75 when bold, else 50).
    static QFont defaultTextFont();
    // The library's current music font at 18 points, normal weight, upright
    // (without a library instance its own music font); smufl (when given)
    // tells whether it is a SMuFL font.
    static QFont defaultMusicFont(bool* smufl = nullptr);
    // The same with the music font of the document's score; without a
    // document as defaultMusicFont.
    static QFont docMusicFont(ZoreduvDoc* doc, bool* smufl = nullptr);

    // A preview of the object, size in device-independent pixels at the
    // device pixel ratio ratio (a pixmap of size x ratio pixels); a null
    // pixmap for an empty size.
    QPixmap createPixmap(QSize size, int ratio) const;

    // The object's scene item outside any view, kept by the object under
    // key (not selectable); null when this kind makes no item. The caller
    // owns the item; deleting it makes the object forget it.
    QGraphicsItem* createItem(QObject* key) const;

    // The editing operations on this one object, each one undo step of its
    // score over the pages of the owner's system (every page for a page
    // object). False, and nothing changed, for an object without owner or
    // when the object cannot do it.
    bool canAdjustToNotes() const;
    bool adjustToNotes();
    bool mirror();
    // With a selection given, it then selects exactly this object at its
    // new place in its owner's list.
    bool changeLevel(Level level, TSelection* selection = nullptr);
    bool cloneWithOppositeVisibility();
    // An object of a note shown only while several parts are displayed, whose
    // scope reaches beyond its voice: a copy for each other voice of that
    // scope (staff, brace, bracket or system), shown in the single-part
    // display; one undo step over all pages when a copy was made.
    bool cloneToScope();
    bool setProps(const DrawObjProps& props, const QString& stepName);

    // A chord symbol (root, suffix, bass; "#" and "b" drawn as accidentals)
    // as a new unowned group that the caller attaches. placement above 0
    // puts it above (yOffset >= 0) or below with the chord-symbol hint,
    // 2 automatic, 1 manual at the raw anchor; 0 leaves it as produced.
    static ZoreduvDrawObj* createChordSymbol(const QString& root, const QString& suffix, const QString& bass,
                                            int placement, double yOffset, double size, bool sansSerif,
                                            int suffixPercent);
    // The same as a transposable object of 21 or 12 roots (slots from Fb or
    // from Ab on the line of fifths); referenceIndex names the entry shown.
    // Vectors of another length or of unequal lengths, or an index outside
    // them, give null with the library's last error set.
    static ZoreduvDrawObj* createTranspChordSymbol(const QVector<QString>& roots, const QVector<QString>& suffixes,
                                                  const QVector<QString>& basses, int referenceIndex,
                                                  int placement, double yOffset, double size, bool sansSerif,
                                                  int suffixPercent);

    // The file formats of raster and SVG pictures, as file suffixes.
    static QStringList supportedPixmapFormats();
    static QStringList supportedSvgFormats();

private:
    friend class DrawObj;
    explicit ZoreduvDrawObj(DrawObj* obj) : object(obj) {}
    ~ZoreduvDrawObj() = default;

    DrawObj* object;   // not owned: the object owns this handle
};
