#pragma once

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QString>

namespace VezEdaviv {

class IconProvider;

// Icons by name from several folders: one IconProvider per folder, made at
// the first request for that folder and kept as a child of this object. The
// monochrome setting reaches every provider, those made before it changed
// and those made later.
class MultiDirIconProvider : public QObject
{
    Q_OBJECT
public:
    explicit MultiDirIconProvider(QObject* parent = nullptr);

    // The icon of that name from the folder (name.svg, name.png and the size
    // variants name_*.png, names compared ignoring case). A name the folder
    // did not hold when it was last scanned has the folder scanned again, so
    // an icon file put there later is found.
    QIcon icon(const QString& folder, const QString& name);

    void setMonochrome(bool monochrome);
    bool isMonochrome() const { return m_bMonochrome; }

    // The provider of a folder; null while nothing was asked of that folder.
    IconProvider* provider(const QString& folder) const { return m_providers.value(folder); }
    int providerCount() const { return m_providers.size(); }

private:
    bool m_bMonochrome = false;
    QMap<QString, IconProvider*> m_providers;
};

} // namespace VezEdaviv
