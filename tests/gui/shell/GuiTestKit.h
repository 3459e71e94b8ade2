#pragma once

#include "TestSupport.h"

#include "app/Kernel.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "shell/Gui.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace guitest {

// A document kind of the tests: loads and saves without touching the file
// unless the path contains "broken".
class TestDoc : public AbstractDoc
{
    Q_OBJECT
public:
    explicit TestDoc(int kind) : m_kind(kind) {}
    int docKind() const override { return m_kind; }
    bool load(const QString& path, QString& error) override
    {
        if (path.contains(QLatin1String("broken"))) {
            error = QStringLiteral("Datei defekt");
            return false;
        }
        if (path.contains(QLatin1String("cancel"))) {
            error = QStringLiteral("CANCEL");
            return false;
        }
        ++loads;
        return true;
    }
    bool save(const QString& path, QString& error) override
    {
        if (path.contains(QLatin1String("broken"))) {
            error = QStringLiteral("Schreibfehler");
            return false;
        }
        savedTo = path;
        return true;
    }
    int loads = 0;
    QString savedTo;

private:
    int m_kind;
};

using testsupport::answerNextModal;

// The settings the GUI reads, removed so that every test starts afresh.
inline void clearGuiSettings()
{
    QSettings settings;
    settings.remove(QStringLiteral("gui"));
    settings.remove(QStringLiteral("app/lastFileDlgDocDir"));
}

// Kernel and GUI with the test document kind.
struct GuiScene
{
    GuiScene()
    {
        clearGuiSettings();
        kernel = std::make_unique<Kernel>();
        kernel->docManager()->setDocFactory([](int kind) { return new TestDoc(kind); });
        gui = std::make_unique<Gui>();
    }
    ~GuiScene()
    {
        gui.reset();
        kernel.reset();
    }
    DocManager* docs() const { return kernel->docManager(); }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
};

} // namespace guitest
