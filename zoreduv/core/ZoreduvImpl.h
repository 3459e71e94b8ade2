#pragma once

#include <QString>
#include <QStringList>

// The library-wide state behind every Zoreduv facade. Exactly one exists
// while at least one facade lives; library code that does not go through
// the facade reaches it through instance().
class ZoreduvImpl
{
public:
    ZoreduvImpl(const QString& language, const QString& pluginsDir);
    ~ZoreduvImpl();

    ZoreduvImpl(const ZoreduvImpl&) = delete;
    ZoreduvImpl& operator=(const ZoreduvImpl&) = delete;

    static ZoreduvImpl* instance() { return s_instance; }

    QString language() const { return m_language; }
    QString pluginsDir() const { return m_pluginsDir; }

    QString encodingSoftware() const { return m_encodingSoftware; }
    void setEncodingSoftware(const QString& software) { m_encodingSoftware = software; }

    QString specialDir(int dir) const;
    void setSpecialDir(int dir, const QString& path);

    static constexpr int specialDirCount = 6;

private:
    void initSpecialDirs();

    static ZoreduvImpl* s_instance;

    QString m_language;
    QString m_pluginsDir;
    QString m_encodingSoftware;
    QStringList m_specialDirs;
};
