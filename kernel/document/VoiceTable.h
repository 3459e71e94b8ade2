#pragma once

#include "base/Clef.h"
#include "base/ScoreSoundSound.h"
#include "document/VoiceTabTemplateIndex.h"
#include "document/VoiceValues.h"
#include "music/CMusicKey.h"
#include "music/CQuantSettings.h"

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

class CSerializer;
class RecogInstrSet;
struct RecogMethodInfo;

// The staves and voices into which a transcription is arranged, and how each
// voice is recognised. The master data is the score library's staff layout as
// XML text (root "layout"); the staff and voice counts, descriptions, clefs,
// transpositions, colours, sounds and distances are derived from it. Beside
// the text the table holds the instrument pool and one VoiceValues record per
// voice. A plain value.
//
// Voices are addressed by a global index in staff order. Per-voice and
// per-staff indices must lie inside the table (unchecked, except
// staffOfVoice).
class VoiceTable
{
    Q_DECLARE_TR_FUNCTIONS(VoiceTable)
public:
    // One piano staff (setDefaultLayout(0, 1)).
    VoiceTable();

    QString layoutXml() const { return m_layoutXml; }
    // Installs the text and derives the fields from it; voiceValues stays as
    // it is, so a caller changing the voice count installs matching values.
    void setLayoutXml(const QString& xml);
    // Re-derives every derived field from the layout text. Text that does not
    // parse derives no staves and no voices.
    void parseLayout();
    // n piano staves "Stimme 1" .. "Stimme n" with the palette colours, the
    // pool and one VoiceValues(pool) per voice.
    void setDefaultLayout(int pool, int staffCount);

    // Palette entry i modulo 14 for voice i.
    QVector<QColor> defaultColors() const;
    // One colour per voice, written as attribute "_color" (removed for black).
    void setColors(const QVector<QColor>& colors);
    void setSound(int voice, const ScoreSoundSound& sound);
    void setStaffClef(int staff, Clef clef);
    // One description per staff.
    void setStaffDescriptions(const QStringList& descriptions);

    QVector<VoiceValues>& voiceValues() { return m_voiceValues; }
    const QVector<VoiceValues>& voiceValues() const { return m_voiceValues; }
    void setVoiceValues(const QVector<VoiceValues>& values) { m_voiceValues = values; }

    int staffCount() const { return m_staffCount; }
    int voiceCount() const { return m_voiceCount; }
    const QVector<int>& voicesPerStaff() const { return m_voicesPerStaff; }
    const QStringList& staffDescrs() const { return m_staffDescrs; }
    const QVector<Clef>& staffClefs() const { return m_staffClefs; }
    const QVector<int>& staffTransposes() const { return m_staffTransposes; }
    const QVector<QColor>& voiceColors() const { return m_voiceColors; }
    const QVector<ScoreSoundSound>& voiceSounds() const { return m_voiceSounds; }
    double staffSpace() const { return m_staffSpace; }
    int systemsTop() const { return m_systemsTop; }
    int systemsBetween() const { return m_systemsBetween; }
    const QVector<int>& staffDistTop() const { return m_staffDistTop; }
    const QVector<int>& staffDistBottom() const { return m_staffDistBottom; }
    const QVector<int>& staffDistGroup() const { return m_staffDistGroup; }
    int instrPool() const { return m_instrPool; }
    const QString& voicesMarker() const { return m_voicesMarker; }

    // Staff s and index n within it of voice v; returns v. Beyond the last
    // voice: s = staffCount and the result is voiceCount.
    int staffOfVoice(int v, int& s, int& n) const;
    // The global index of voice n of staff s (unchecked).
    int voiceIndex(int s, int n) const;
    // The staff's description, with " (n)" when the staff has several voices.
    QString voiceName(int v) const;
    QStringList voiceNames() const;
    // The first staff with that description (case-sensitive), else -1.
    int staffIndex(const QString& description) const;
    // The written key of the staff: the key transposed by minus its
    // transposition.
    CMusicKey staffKey(int staff, CMusicKey key) const;
    // Exactly two voices, an ensemble or singing voice over an accompaniment
    // for the melody.
    bool isMelodyWithAccStaff(int staff) const;

    // Heights and ranges in staff spaces times staffSpace.
    double layoutHeight(bool withSystemsTop, bool withBetween) const;
    void staffYRange(int staff, double& top, double& bottom, bool withSystemsTop) const;
    void voiceYRange(int voice, double& top, double& bottom, bool withSystemsTop) const;

    // The voice's own ensemble or singing quantisation when defined, else the
    // fallback.
    CQuantSettings quantSettings(int voice, const CQuantSettings& fallback) const;
    // The ensemble records of the voices of type 0, in voice order.
    QVector<EnsRecogValues> ensRecogValues() const;
    // The global index of the n-th ensemble voice, -1 when there are fewer.
    int ensembleVoiceIndex(int n) const;
    // Per ensemble voice: the position (in this list) of its melody partner
    // when it is the lower accompaniment voice of its staff, else -1.
    QVector<int> ensemblePartners() const;
    // Clamps every voice's pitch range into [minPitch, maxPitch] and syncs
    // the ensemble records.
    void clampPitchRanges(int minPitch, int maxPitch);

    // Version 3: the layout text, the pool (v3; a pool above 1 throws
    // WrongVersionException), the voice values. Version 1 texts get the
    // palette colours. A newer version throws WrongVersionException; a
    // record that the stream cannot deliver completely leaves this table
    // unchanged and the stream status not Ok.
    void serialize(CSerializer& ser);

    // ---- template files (score files of the score library)
    // Loads a score file as this table: its layout with at most two voices
    // (one sound each) per staff, cleaned of single-part, suppression,
    // percussion and assignment settings. With voice data (a page text that
    // starts with voicesMarker) the colours, pool and values come from it;
    // without, the palette colours, the given pool and default values. On
    // failure this table is unchanged and error says why; layoutText, when
    // given, receives the cleaned layout text on success.
    bool loadTemplate(const QString& path, int pool, QString& error, QString* layoutText = nullptr);
    // Writes this table as a score file (kind 9), with the voice data as a
    // page text when asked. False with the library's error text on failure.
    bool saveTemplate(const QString& path, bool withVoiceData, QString& error) const;
    // The voice data text: voicesMarker, a line feed and the indented JSON
    // array with one object {"color", "instrPool", "voiceValues"} per voice.
    QString voiceDataText() const;
    // Takes the JSON text after the marker into this table (colours, pool,
    // values); the layout must already be installed. Refuses, leaving this
    // table unchanged, JSON that is no array with one object per voice and
    // data written for another pool than pool.
    bool applyVoiceData(const QString& json, int pool, QString& error);

    // ---- built-in arrangements
    // Builds the table of every built-in arrangement (the template indices
    // of any method for the classical set with singing, 3157) from the
    // compiled-in files and the reverse table that finds an index by its
    // table, unless they are built already. The tables live for the whole
    // run. GUI thread only.
    static void createTemplates();
    // This table becomes the built-in arrangement of the index. An index
    // that is not built gets a default table (one piano staff) first.
    void setTemplate(const VoiceTabTemplateIndex& index);
    // The built-in arrangement of the index; an index that is not built
    // gets a default table (one piano staff) first.
    static VoiceTable& templateTable(const VoiceTabTemplateIndex& index);
    // The index of the built-in arrangement equal to this table (the last
    // one enumerated among equal tables) when each of its fields is allowed
    // for the method and set; else all -1.
    VoiceTabTemplateIndex templateIndexOf(const RecogMethodInfo& info, const RecogInstrSet& set) const;

    // This table becomes the named compiled-in template of the pool, with a
    // singing staff (singingClef >= 0) and an instrumental-melody staff when
    // asked; plain files and variants are kept in a file cache. A file that
    // cannot be loaded, an unknown name or a colour count that does not
    // match the voices is fatal.
    void LOAD_TEMPL_FILE(const QString& name, int pool, int singingClef, bool melodyStaff);
    // The keys of the file cache, "<name>$<pool>$<singing clef>$<0 or 1>"
    // (the plain piano2 file: "piano2$0$-1$0").
    static QStringList templateFileCacheKeys();
    // The template file of a name in folder for the language, else for "en",
    // else for "de" (each "<folder><name>-<language>.zrdx"); empty when
    // none of them exists.
    static QString templateFilePath(const QString& folder, const QString& name, const QString& language);
    // The voice colours of a built-in template as voice palette entries, in
    // voice order; empty for a name that is none of the 29 templates.
    static QVector<int> templatePaletteEntries(const QString& name);

    // Turns this table (a plain template file of pool 0) into a variant of
    // a built-in arrangement: pool and default values of the pool when pool
    // is not 0; a singing staff at the top when singingClef >= 0 (0 and 1
    // treble, 2 tenor treble "G2-", 3 bass), then an instrumental-melody
    // staff when melodyStaff. The first staff of the file then gets top
    // distance 5, the brackets move down by the added staves and the file's
    // sounds play at 7/8 of their volume (default 80). altSingingColour
    // gives the singing staff palette entry 13 in place of 4.
    void makeTemplateVariant(int pool, int singingClef, bool melodyStaff, bool altSingingColour);

    // Layout text, pool and voice values equal (user data of the values not
    // compared).
    bool operator==(const VoiceTable& other) const;
    bool operator!=(const VoiceTable& other) const { return !(*this == other); }
    unsigned int hash(unsigned int seed) const;

private:
    void serializeFields(CSerializer& ser);

    QString m_layoutXml;
    int m_staffCount = 0;
    QVector<int> m_voicesPerStaff;
    int m_voiceCount = 0;
    QStringList m_staffDescrs;
    QVector<Clef> m_staffClefs;
    QVector<int> m_staffTransposes;
    QVector<QColor> m_voiceColors;
    QVector<ScoreSoundSound> m_voiceSounds;
    double m_staffSpace = 0.0;
    int m_systemsTop = 0;
    int m_systemsBetween = 0;
    QVector<int> m_staffDistTop;
    QVector<int> m_staffDistBottom;
    QVector<int> m_staffDistGroup;
    int m_instrPool = 0;
    QVector<VoiceValues> m_voiceValues;
    QString m_voicesMarker = QStringLiteral("ZOVADAV_ONDIVO_VOICES:");
};

inline unsigned int qHash(const VoiceTable& table, unsigned int seed = 0)
{
    return table.hash(seed);
}
