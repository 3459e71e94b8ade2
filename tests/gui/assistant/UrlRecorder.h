#pragma once

#include <QObject>
#include <QStringList>
#include <QTranslator>
#include <QUrl>

namespace assistanttest {
// Records the addresses the system's handler is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Renders the given texts of the side bar as "no".
class NoTranslator : public QTranslator
{
public:
    QStringList dropped;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (QLatin1String(context) == QLatin1String("StartSideBar") && dropped.contains(QString::fromUtf8(source)))
            return QStringLiteral("no");
        return QString();
    }
    bool isEmpty() const override { return false; }
};
} // namespace assistanttest
