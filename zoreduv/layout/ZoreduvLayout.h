#pragma once

#include "zoreduv_global.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class CScoreLayout;
class CmdScoreLayout;
class Score;
class ScoreLayoutTemplateParams;

// The exported template system of one score: its layout seen as a list of
// staff templates (one per stave layout; a staff index runs from 0 to
// numStaves() - 1), with the queries a host needs, the creation of a new
// score from a template text and the template edits with undo. Made and
// deleted by its score; hosts never create or delete one.
class ZOREDUV_EXPORT ZoreduvLayout : public QObject
{
    Q_OBJECT

public:
    explicit ZoreduvLayout(Score* score);
    ~ZoreduvLayout() override;

    Score* score() const { return m_score; }

    // ---- queries (indexes are taken as valid)
    // The template text: the layout element, indented UTF-8 without declaration.
    QByteArray content() const;
    int numStaves() const;
    int numBrackets() const;
    void bracketRange(int bracket, int& from, int& to) const;
    bool bracketCurly(int bracket) const;
    bool bracketThin(int bracket) const;
    QString staffDescr(int staff) const;
    // The descriptions of the score's stave layouts, in staff order.
    QStringList staffDescrs() const;
    QString staffName(int staff) const;
    QString staffAbbrev(int staff) const;
    int staffTranspose(int staff) const;
    // One more than the highest voice slot in use by some stave; 1 when none is.
    int staffNumVoices(int staff) const;
    // The use count of each of the staffNumVoices voice slots.
    QVector<int> staffVoiceCount(int staff) const;
    // The volume of each voice; voices beyond the last sound repeat its volume.
    QVector<int> staffVolumes(int staff) const;
    int staffMeanVolume(int staff) const;
    // Voices shown in single-part mode (bit i: voice i); 0 for a suppressed staff.
    int staffVisibleVoices(int staff) const;
    int staffEffVisibleVoices(int staff) const;
    bool isAllVoicesVisible() const;
    bool isStaffSuppressed(int staff) const;
    bool isStaffEffSuppressed(int staff) const;
    // Whether the stave layout staff is a harmonic staff.
    bool isStaffHarmonic(int staff) const;
    bool isSinglePartMode() const;
    bool isSinglePartInstr() const;
    bool hasSmallStaves() const;
    int applyKeyMapIn(int staff, int pitch) const;
    int applyKeyMapOut(int staff, int pitch) const;
    bool canDeleteStaves(const QList<int>& staves, QString* reason) const;

    // ---- creation
    // Replaces the whole score by an empty one built from a template text; no
    // undo step, and the undo list is emptied. A text without any stave layout
    // changes nothing.
    void createEmptyTemplate(const ScoreLayoutTemplateParams& params, const QByteArray& text);

    // ---- template edits (each one undo step unless said otherwise)
    void setContentStart();
    void setContentModified(const QByteArray& text);
    void setContentFinished(bool cancel, const QString& stepName);
    void setContent(const QByteArray& text, const QString& stepName);
    void insertStaves(int position, int count, const QByteArray& text);
    bool deleteStaves(const QList<int>& staves, const QByteArray& text, QString* reason);
    void moveStaves(int first, int last, int direction, const QByteArray& text);
    void transposeNotes(const QList<int>& staves, const QList<int>& semitones, const QByteArray& text);
    void scaleLineDist(double factor);
    void enlargeSmallStaves();
    void setBracketPropsNewDoc(bool newDoc);
    // Without undo step.
    void setSinglePartMode(bool on);
    void setStaffVisibleVoices(const QList<int>& masks);
    void setStaffMeanVolumes(const QVector<int>& volumes);

signals:
    // After each change made through this interface: 0 after the edits that
    // re-read a template text (the list of staves may have changed), 1 after all others.
    void si_changed(int nReason);

private:
    // Whether a template text yields at least one stave layout; logs why not.
    bool isUsableText(const QByteArray& text, const char* caller) const;
    // Reads a template text into the layout in template mode.
    void readText(const QByteArray& text);
    // Re-reads a template text into the score's layout, with the clef adjustment of
    // the staves whose default clef changed and the model rebuild when asked or needed.
    void reread(const QByteArray& text, bool adjustClefs, bool forceRebuild);
    CScoreLayout& layout() const;

    Score* m_score;                              // not owned
    CmdScoreLayout* m_pending = nullptr;         // owned until handed to the undo list
};
