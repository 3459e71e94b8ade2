#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

class CSerializer;
class QColor;
class QPainter;
class QRectF;

// A chord as type (0 .. 11, -1 = no chord), root pitch class and bass pitch
// class (C = 0). The types, in order: root only, power chord, major, minor,
// sus2, sus4, major sixth, minor sixth, dominant seventh, minor seventh,
// diminished seventh, augmented. Names and symbol texts spell the chord's
// tones in a key (fifths -6 .. 6). A plain value type.
class CChord
{
    Q_DECLARE_TR_FUNCTIONS(CChord)

public:
    static constexpr int typeCount = 12;

    // {2, 0, 0}: C major with bass C.
    CChord() = default;
    CChord(int type, int root, int bass) : type(type), root(root), bass(bass) {}

    void invalidate() { type = root = bass = -1; }
    bool isValid() const { return type >= 0; }
    bool isInvalid() const { return type < 0; }

    bool operator==(const CChord& o) const { return type == o.type && root == o.root && bass == o.bass; }
    bool operator!=(const CChord& o) const { return !(*this == o); }

    // Root and bass move by n semitones; the type stays.
    void transpose(int n);
    // The pitch classes of the chord, root first, and their recognition
    // weights; both untouched for a type outside 0 .. 11.
    void getTones(std::vector<int>& tones, std::vector<double>* weights) const;

    // The translated name of a type ("Dur-Dreiklang", ...); empty for others.
    static QString typeName(int type);
    // The chord editor's suffix of a type ("m 7", ...); empty for others.
    static QString editorSuffix(int type);
    // The types in the order the chord editor offers them.
    static void editorTypeOrder(std::vector<int>& types);

    // 0 when the pitch is diatonic in the major key of fifths, +1 when it is
    // spelled as a sharpened letter as a tone of this chord, -1 flattened.
    int toneDirection(int fifths, int pitch) const;
    // The name of the pitch as a tone of this chord in the key.
    QString noteNameOf(bool english, bool musicSigns, int fifths, int pitch) const;
    // The symbol text: main (root name, "m" for minor types), suffix ("7",
    // "sus4", ...) and bass ("/E" when it differs from the root); "-" for
    // an invalid chord.
    void textParts(bool english, bool musicSigns, int fifths, QString& main, QString& suffix, QString& bass) const;
    // textParts with "#"/"b", the bass without its "/", and German "Hb" as "B".
    void displayParts(bool english, int fifths, QString& main, QString& suffix, QString& bass) const;
    // The chord with the same type and bass interval on the 12 roots in the
    // order of fifths from Ab to C#, named in C major; index = own root.
    void rootVariants(bool english, QStringList& mains, QStringList& suffixes, QStringList& basses,
                      int& index) const;
    // The chord on the 21 root names Fb .. B#, each named in the key moved
    // by its distance from the own root's name; index = own root's name.
    void enharmonicVariants(bool english, int fifths, QStringList& mains, QStringList& suffixes,
                            QStringList& basses, int& index) const;
    // Draws the chord symbol into the rectangle, clipped to it.
    void draw(QPainter* painter, const QRectF& rect, const QColor& color, bool english, bool musicSigns,
              int fifths) const;

    // int32 version 1 (newer versions throw WrongVersionException), type,
    // root, bass. Reading refuses (marks the stream damaged, keeps this chord)
    // a type outside -1 .. 11 or a valid chord whose root or bass is no pitch
    // class.
    void serialize(CSerializer& ser);

    std::int32_t type = 2;
    std::int32_t root = 0;
    std::int32_t bass = 0;
};
