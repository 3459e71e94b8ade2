// Stand-in for the MIDI import plug-in: it converts nothing and tells in its
// version text which language the library gave it.
#include "plugins/DezivudozInterface.h"

#include <QObject>

class ZoreduvTestDezivudoz : public QObject, public DezivudozInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZoreduvDezivudozInterface_iid)
    Q_INTERFACES(DezivudozInterface)

public:
    void setLanguage(const QString& language) override { m_language = language; }
    QString version() const override { return QStringLiteral("Dezivudoz test (%1)").arg(m_language); }
    bool convert(QFile*, MIDMORPARAMS*, QTemporaryFile*) override
    {
        m_error = QStringLiteral("not supported");
        return false;
    }
    QString lastError() const override { return m_error; }

private:
    QString m_language;
    QString m_error;
};

#include "zoreduv_test_dezivudoz.moc"
