// The inter-program server of this program registers in the same settings
// store as the application object uses.
#include "app/App.h"
#include "ipc/OndIPCClient.h"

#include <QScopedPointer>
#include <QSettings>

#include <gtest/gtest.h>

TEST(IpcRegistration, VersionStoreIsTheApplicationsStore)
{
    // Both values come from the constants of App, so the test follows a change of product or
    // edition name.
    const QString program = QString::fromLatin1(App::productFolderName);
    const QString version = QString::fromLatin1(App::editionKey) + QStringLiteral("-pro");
    QScopedPointer<QSettings> registry(VezEdaviv::OndIPCClient::registrySettings(program, version));
    const QSettings app(QString::fromLatin1(App::organizationNameText), App::applicationNameText());
    // Equal file names mean both QSettings objects work on one store.
    EXPECT_EQ(registry->fileName(), app.fileName());
    EXPECT_EQ(QString::fromLatin1(VezEdaviv::OndIPCClient::organizationName),
              QString::fromLatin1(App::organizationNameText));
    // The name joins organisation, program and version with dots; here version is "studio-pro",
    // the edition key plus "-pro".
    EXPECT_EQ(VezEdaviv::OndIPCClient::serverName(program, version),
              QStringLiteral("zovadav-software.zovadav ondivo.studio-pro"));
}
