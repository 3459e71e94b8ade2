// A Qt plug-in without an interface of its own: the plug-in manager tests
// load it by file name and compare the root objects they get.
#include <QObject>
#include <QtPlugin>

class KernelTestPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ondivo.tests.KernelTestPlugin")
public:
    KernelTestPlugin() { setObjectName(QStringLiteral("KernelTestPlugin")); }
};

#include "KernelTestPlugin.moc"
