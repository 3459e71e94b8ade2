#pragma once

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QStringList>

namespace VezEdaviv {

// Builds icons by name from the files of a folder tree (in the program a
// resource folder): name.svg, name.png and the size variants name_*.png,
// names compared ignoring case and allowed to hold a sub-path. Icons are
// cached per name.
class IconProvider : public QObject
{
    Q_OBJECT
public:
    explicit IconProvider(QObject* parent = nullptr);

    void setDirectory(const QString& dir);
    const QString& directory() const { return m_sDir; }
    void setGray(bool gray);
    bool isGray() const { return m_bGray; }
    // The files found, relative to the folder.
    const QStringList& files() const { return m_files; }

    // A null icon (and a debug warning at every request) for a name without files.
    QIcon icon(const QString& name);

private:
    void rescan();
    void scanDir(const QString& subPath);

    QString m_sDir;
    bool m_bGray = false;
    QStringList m_files;
    QMap<QString, QIcon> m_cache;
};

} // namespace VezEdaviv
