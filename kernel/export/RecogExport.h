#pragma once

#include "export/RecogExportSettings.h"

#include "music/CFraction.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

class BeatTable;
class CMusicTime;
class CTempoMap;
class RecogDoc;
class ScoreLayoutTemplateParams;
class ScoreTempoRecord;
class Zoreduv;
class ZoreduvDoc;
class ZoreduvView;

// Turns the current state of a transcription into a score document of the
// score library (the export score): the staves of the voice table, the
// recognised key and time signature, the notes and rests of every voice, an
// optional pickup bar, a final barline, the tempo, chord symbols, a title,
// page and bar numbers and the division into systems. The export dialog and
// the assistant view each own one; the dialog's preview shows the document,
// exportScore and transferScore deliver it.
//
// The builder reads, never changes, the transcription: it works on copies of
// the voice chord model. The library is reached through the Zoreduv object of
// the kernel and the exported document interface only.
//
// Documents: every build creates a new document. A build closes the
// documents of all builds before the previous one (closeDoc detaches views
// still showing them); the previous document stays open, since its owner may
// still show it while the new one is put in place. The destructor closes the
// rest. However often a preview is rebuilt, at most two documents of one
// builder are open.
class RecogExport : public QObject
{
    Q_OBJECT
public:
    // Uses the kernel's library object (Kernel::instance()->zoreduv()).
    RecogExport();
    // Uses the given library object (which must outlive this object).
    explicit RecogExport(Zoreduv* library);
    ~RecogExport() override;

    // The export document of the current settings: the cached one when it
    // exists and was built from settings that give the same score
    // (RecogExportSettings::sameScore, the transposition of chord symbols
    // ignored in preview mode), else a new build from doc.
    ZoreduvDoc* updateExportDoc(RecogDoc* doc);
    // The settings of the next build (no rebuild).
    void setSettings(const RecogExportSettings& settings);
    const RecogExportSettings& settings() const { return m_settings; }
    // True while the owner shows a preview (no rebuild).
    void setPreviewMode(bool on);
    bool previewMode() const { return m_previewMode; }
    // True when there is no document or it was built from settings that give
    // another score.
    bool needsUpdate() const;
    // Forgets the document, so that the next updateExportDoc builds again
    // (the transcription changed). The document itself stays open.
    void invalidate();

    // The document of the last build; null before it and after invalidate.
    ZoreduvDoc* exportDoc() const { return m_exportDoc; }
    // The settings of the last build, as compared by needsUpdate.
    const RecogExportSettings& builtSettings() const { return m_builtSettings; }
    // The documents of this object that are still open, in creation order.
    const QVector<ZoreduvDoc*>& openDocs() const { return m_docs; }
    Zoreduv* library() const { return m_library; }

    // Delivering the export score (the document must be current: built and
    // needsUpdate false). Both use the view for the page layout (and the PDF);
    // on failure they return false and set message to the text the caller
    // shows.
    // Writes the score file, MusicXML or PDF named by the settings. On
    // success message is empty, or, when the format could not keep
    // everything (MusicXML), a notice for the user that says what was left out.
    bool exportScore(ZoreduvView* view, QString& message);
    // Saves a temporary score file and has the notation program open it.
    bool transferScore(ZoreduvView* view, QString& message);

    // ---- values of the build steps
    // The length of the pickup bar: the bar length less the upbeat when the
    // upbeat is positive, else 0.
    static CFraction pickupLength(const BeatTable& beats);
    // The template of the export score: one system with clefs, keys and time
    // signatures, the staves of the voice table with the keys written for
    // each staff, paper, margins and system distances of the settings, and
    // the extra distance of the chord-symbol staff (harmStaff; -1 none).
    static ScoreLayoutTemplateParams templateParams(const RecogDoc& doc, const RecogExportSettings& settings,
                                                    int harmStaff);
    // One tempo for the whole score: 240 / (seconds at endTime / endTime in
    // whole notes) quarter notes per minute, rounded half up and clamped to
    // 10 .. 720; 0 when endTime is not positive.
    static int uniformTempo(const CTempoMap& map, CFraction endTime);
    // A tempo record at every beat (1 / denominator of the time signature)
    // before endTime: system 0, position in ticks (1536 per whole note,
    // rounded half up), tempo 240 / seconds per whole note at that time.
    static QVector<ScoreTempoRecord> tempoRecords(const CTempoMap& map, const CMusicTime& time, CFraction endTime);
    // Where the title and the page-number texts stand (hundredths of a
    // millimetre inside the margins): horizontally centred between the
    // margins; the title 6 mm below the top margin, the page numbers 6 mm
    // below the bottom margin.
    static QPointF titlePosition(const RecogExportSettings& settings);
    static QPointF pageNumberPosition(const RecogExportSettings& settings);

    // The last steps of a build, on a score whose music is in place: the
    // division into systems by the settings, the title, page numbers and bar
    // numbers, and the room between the staves for what stands above and
    // below them (chord symbols over high notes, the title over the first
    // system).
    static void finishScore(ZoreduvDoc* score, const RecogExportSettings& settings);

private:
    ZoreduvDoc* build(RecogDoc* doc);
    // Closes every document of this object but the last one.
    void closeOlderDocs();

    Zoreduv* m_library = nullptr;
    RecogExportSettings m_settings;
    bool m_previewMode = false;
    ZoreduvDoc* m_exportDoc = nullptr;
    RecogExportSettings m_builtSettings;
    QVector<ZoreduvDoc*> m_docs;
};
