#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class ScoreWizardItem;

// The item model of a score-creation wizard over the wizard data (a
// "scoreWizardData" element): the instrument tree of its display part in 13
// columns, its languages and its score order types. The model works on a tree
// of its own; the language filter and setScoreType change that tree.
class ZOREDUV_EXPORT ScoreWizardModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum { ColumnCount = 13 };
    // The roles answered besides Qt::DisplayRole (0).
    enum Role {
        InstrumentRowRole = 5,             // true for an instrument row, false for a group row
        AbbrevRole = Qt::UserRole,         // short abbreviation (256)
        FullAbbrevRole,                    // whole abbreviation (257)
        NumberRole,                        // "number" set by setScoreType, -1 without (258)
        GroupRole,                         // "group" set by setScoreType (259)
        ClefsRole,                         // the staves' clefs (260)
        BraceRole,                         // "brace" of the first "staff" (261)
        LyricsRole,                        // lyrics flag (262)
        OutputAssignmentRole               // (from, to) points of the sound's assignment (263)
    };

    // The language is taken when the data lists it among the display
    // languages of "en"; otherwise (and for ids longer than three bytes) the
    // model shows "en".
    ScoreWizardModel(const XmlNode& data, const QString& language, QObject* parent = nullptr);
    ~ScoreWizardModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The ids of the display languages listed for the current language.
    QStringList supportedLanguageIDs() const;
    // The name of a display language in the current language; empty when not listed.
    QString languageStringFromID(const QString& id) const;
    QString languageID() const { return m_language; }
    // Later look-ups use the language; the filter is not applied again. An id
    // longer than three bytes is ignored.
    void setLanguage(const QString& id);

    QStringList supportedScoreTypeIDs() const;
    // The name of the first score order type of that id in the current language.
    QString scoreTypeFromID(const QString& id) const;
    QString scoreTypeID() const { return m_scoreType; }
    // Numbers the instruments of the type's groups in order and sets their
    // group; false when an instrument of them has no data (the others are
    // still numbered).
    bool setScoreType(const QString& id);

    // The row of an index; the root row for an invalid index.
    ScoreWizardItem* getItem(const QModelIndex& index) const;
    // The whole tree the model works on (its top element "modelRoot").
    XmlNode tree() const { return m_tree; }

protected:
    // The "name" of the first "translations"/"lang" child in the current language.
    QString getTranslatedName(const XmlNode& element) const;
    // Removes the instruments of a display group, and of its nested groups,
    // that the current language excludes.
    void languageFilterGroup(const XmlNode& group);

private:
    struct Names
    {
        QString name;
        QString abbrev;
    };
    // Name and abbreviation of a display instrument in the current language;
    // withTransposition appends the transposition's texts.
    Names instrumentNames(const XmlNode& display, bool fullAbbrev, bool withTransposition) const;
    QVariant instrumentData(const XmlNode& display, int column, int role) const;
    XmlNode firstInstrumentData(const char* id) const;
    XmlNode languageEntry(const QString& language) const;
    static bool isUsableLanguage(const QString& id);

    XmlNode m_tree;
    XmlNode m_data;
    std::unique_ptr<ScoreWizardItem> m_root;
    QString m_language;
    QString m_scoreType;
    // Instrument id to its "instrumentData" child; a later duplicate wins.
    QMap<QByteArray, XmlNode> m_instruments;
};
