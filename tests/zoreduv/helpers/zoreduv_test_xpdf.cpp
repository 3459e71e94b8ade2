// Stand-in for the PDF display plug-in: it opens no file.
#include "plugins/XpdfInterface.h"

#include <QObject>

// Answers each call with a fixed empty result and keeps no state, so calls may come in any order;
// the moc output is included at the end because Q_OBJECT stands in a .cpp file.
class ZoreduvTestXpdf : public QObject, public XpdfInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZoreduvXpdfInterface_iid)
    Q_INTERFACES(XpdfInterface)

public:
    QString version() const override { return QStringLiteral("Xpdf test"); }
    void setLanguage(const QString&) override {}
    quint64 open(const QString&) override { return 0; }
    void close(quint64) override {}
    int pageCount(quint64) override { return 0; }
    void pageSize(quint64, int, double* width, double* height) override
    {
        // Either pointer may be null; a size that is asked for is set to zero, never left unset.
        if (width)
            *width = 0.0;
        if (height)
            *height = 0.0;
    }
    void render(quint64, QPainter*, int, double, double, int, int, int, int, bool) override {}
    // The output lists stay untouched, so they keep what the caller had in them.
    bool annotationAt(quint64, int, double, double, QStringList*, QStringList*) override { return false; }
    int links(quint64, int, QList<QPointF>*, QStringList*, QStringList*) override { return 0; }
};

#include "zoreduv_test_xpdf.moc"
