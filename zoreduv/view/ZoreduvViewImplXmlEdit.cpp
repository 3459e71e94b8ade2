// The score XML editor of a view: one undo step around the modal dialog.
#include "view/ZoreduvViewImpl.h"

#include "base/LibraryContext.h"
#include "fileformat/XmlValues.h"
#include "layout/ZoreduvGallery.h"
#include "layout/ZoreduvLayout.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZrdXMLModel.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/TPos.h"
#include "view/XMLEdit.h"

#include <QBuffer>

#include <climits>
#include <memory>

namespace {

// Both interaction bits that allow editing the score's XML tree.
constexpr int kXmlEditFlags = 0x200 | 0x800;

} // namespace

void ZoreduvViewImpl::runXMLEdit(QWidget* parent)
{
    Score* score = m_pScore;
    if (!score || m_xmlEditOpen)
        return;
    score->prepareDocChange(false, false);
    score->lockXMLModel();
    std::unique_ptr<CmdScore> cmd(new CmdScore(score));
    ZrdXMLModel* model = score->getXMLModel();

    int result = QDialog::Rejected;
    if (model) {
        const bool readOnly = (m_interactionFlags & kXmlEditFlags) != kXmlEditFlags;
        m_xmlEditOpen = true;
        XMLEdit dialog(parent, model, selection(), readOnly, readOnly ? restrictionTip() : QString());
        result = dialog.exec();
        m_xmlEditOpen = false;
    }
    score->unlockXMLModel();

    LibraryContext* impl = LibraryContext::instance();
    if (result == QDialog::Accepted && score->xmlModel == model && model) {
        // The reader's complaints go into a buffer of their own, for the message when it fails.
        QBuffer log;
        log.open(QIODevice::ReadWrite);
        QIODevice* oldLog = xmlLogDevice();
        setXmlLogDevice(&log);
        const bool read = score->refreshXMLSubtree(model->index(0, 0));
        setXmlLogDevice(oldLog);
        if (read) {
            score->AddCommand(cmd.release());
            score->CloseUndoCmd(tr("ZrdXML-Baum ändern"), 0, INT_MAX, 0);
            emit score->zoreduvLayout->si_changed(1);
            emit score->zoreduvGallery->si_changed();
            return;
        }
        // Nothing is lost: the score goes back to the snapshot taken before the dialog opened,
        // and the tree is rebuilt from it. No step is recorded.
        TPos cursor;
        int flags = 0;
        cmd->Redo(cursor, &flags);
        score->UpdateScoreNode(6);
        score->finishDocChange(0, INT_MAX, flags, false);
        const QString reason = QString::fromUtf8(log.data()).trimmed();
        const QString message = tr("Der bearbeitete XML-Baum kann nicht gelesen werden: %1").arg(reason);
        score->lastError = message;
        if (impl)
            impl->setLastError(message);
        return;
    }
    // Cancelled: the tree is rebuilt from the unchanged score, which throws the edits away, and the
    // change the editor opened ends without pages, flags or step.
    score->UpdateScoreNode(6);
    score->finishDocChange(0, -1, 0, false);
}
