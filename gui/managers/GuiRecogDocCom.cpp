/*
 * Puts the questions RecogDocCom raises about audio files to the user in modal dialogs over the
 * main window. Each signal carries a reference, which its handler passes to a dialog or overwrites
 * with the chosen file name, so the emitter can read the outcome once the emit returns.
 */
#include "managers/GuiRecogDocCom.h"

#include "app/Kernel.h"
#include "document/DocFileTypes.h"
#include "document/RecogDocCom.h"
#include "dialogs/CreateRecogDocDlg.h"
#include "dialogs/QueryAudioFileDlg.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "tools/GuiTools.h"

#include <QApplication>

namespace {
// An arrow cursor over any wait cursor while a dialog asks.
class ArrowCursor
{
public:
    // Qt stacks override cursors, so this push needs exactly one matching pop, even on early
    // return.
    ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
};

QWidget* recogDocComParent()
{
    Gui* gui = Gui::instance();
    return gui ? gui->mainWindow() : nullptr;
}
} // namespace

GuiRecogDocCom::GuiRecogDocCom()
{
    Kernel* kernel = Kernel::instance();
    RecogDocCom* com = kernel ? kernel->recogDocCom() : nullptr;
    // Without a RecogDocCom the object stays unconnected and its handlers are never triggered by
    // signals.
    if (!com)
        return;
    // Direct, so the handler runs inside the emit while the referenced argument is still alive.
    connect(com, &RecogDocCom::si_createFromAudioFile, this, &GuiRecogDocCom::on_createFromAudioFile,
            Qt::DirectConnection);
    connect(com, &RecogDocCom::si_queryAudioFile, this, &GuiRecogDocCom::on_queryAudioFile, Qt::DirectConnection);
    connect(com, &RecogDocCom::si_selectAudioFile, this, &GuiRecogDocCom::on_selectAudioFile,
            Qt::DirectConnection);
}

GuiRecogDocCom::~GuiRecogDocCom() = default;

void GuiRecogDocCom::on_createFromAudioFile(RecogAudioSource& info)
{
    Gui* gui = Gui::instance();
    // In silent mode info goes back unchanged.
    if (gui && gui->isSilent())
        return;
    ArrowCursor arrow;
    CreateRecogDocDlg dlg(info, recogDocComParent());
    dlg.exec();
}

void GuiRecogDocCom::on_queryAudioFile(RecogDocComQueryAudioFile& query)
{
    ArrowCursor arrow;
    QueryAudioFileDlg dlg(query, recogDocComParent());
    dlg.exec();
}

void GuiRecogDocCom::on_selectAudioFile(QString& sFileName)
{
    ArrowCursor arrow;
    const DocFileTypes types(0, true);
    // sFileName is both the starting value and the result; ";;" is Qt's separator between filters.
    sFileName = openFileDlg(recogDocComParent(), tr("Audio-Datei wählen"), sFileName,
                            types.openFilters.join(QStringLiteral(";;")), QStringLiteral("lastFileDlgDir"),
                            QStringLiteral("."));
}
