#pragma once

#include "zoreduv_global.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class DrawObjList;
class QFile;
class Score;
class ZoreduvDrawObj;

// The exported gallery interface of one score: the score's named collection
// of drawing objects, listed, changed as undo steps, filled from gallery files
// and saved as one. Made and deleted by its score; it owns nothing.
class ZOREDUV_EXPORT ZoreduvGallery : public QObject
{
    Q_OBJECT

public:
    // The save types of saveAsFile, in the order of getFormats.
    enum SaveType { SaveXml52 = 0, SaveXml40 = 1, SaveXml30 = 2, SaveLegacy = 3 };

    explicit ZoreduvGallery(Score* score);
    ~ZoreduvGallery() override;

    Score* score() const { return m_score; }

    // ---- queries (an index outside the gallery gives null or the empty text)
    int numObjs() const;
    ZoreduvDrawObj* obj(int i) const;
    QVector<ZoreduvDrawObj*> objs() const;
    QString objName(int i) const;
    QStringList objNames() const;

    // ---- changes, each one undo step
    // Appends a copy of the object (without owner) under name; the step is
    // named stepName, or "Objekt in Galerie einfügen". Returns the copy's
    // handle; null for a null object.
    ZoreduvDrawObj* insertObj(const ZoreduvDrawObj* object, const QString& name, const QString& stepName);
    // Moves the objects at indices (valid and distinct) to target, keeping
    // their order; *newTarget receives the position of the first of them.
    // False, and nothing changed, for an empty list or an order that stays.
    bool moveObjs(const QVector<int>& indices, int target, int* newTarget = nullptr);
    // Deletes the objects at indices (valid) with their names.
    void removeObjs(const QVector<int>& indices);
    // Nothing for an index outside the gallery or an unchanged name.
    void renameObj(int i, const QString& name);

    // ---- gallery files
    // Appends the objects of a gallery file ("zrgx" the XML kind, any other
    // suffix the legacy kind). False with the reason in error, the gallery
    // and the undo list as they were; a warning (when given) is set for a
    // file of a newer format generation.
    bool addFile(const QString& path, QString& error, QString* warning = nullptr);
    // Writes the whole gallery as a gallery file of a SaveType, beside the
    // target first; *lost receives the number of objects and features the
    // format cannot hold.
    bool saveAsFile(const QString& path, int type, QString& error, int* lost = nullptr);
    // The file-dialog lists: the four save types, and the two file kinds.
    static void getFormats(QStringList& extensions, QStringList& descriptions);
    static void getFormatsShort(QStringList& extensions, QStringList& descriptions);

signals:
    void si_changed();

private:
    // prepare, the command that keeps the gallery as it is, the change, the
    // score's gallery element, the step closed under stepName, si_changed.
    void runStep(const QString& stepName, const std::function<void()>& change);
    // Appends objects read from a file, with their names, as one step; nothing without objects.
    void appendAsStep(const DrawObjList& objects, const QStringList& names);
    bool addXmlFile(QFile& file, QString& error, QString* warning);
    bool addLegacyFile(QFile& file, QString& error);
    bool saveXmlFile(const QString& path, int mode, QString& error, int* lost);
    bool saveLegacyFile(const QString& path, QString& error, int* lost);
    // Names unnamed objects "G1", "G2" ... (by their place in the names list); they keep these names.
    void completeNames();
    // After a save named unnamed objects: the score's gallery element and the hosts learn it.
    void namesCompleted(int namesBefore);

    Score* m_score;   // not owned
};
