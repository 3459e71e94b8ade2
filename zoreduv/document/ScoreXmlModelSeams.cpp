// Placeholder of the score's XML item model, until the item-model issue
// builds ZrdXMLModel: no model is made (a request logs that the model is not
// built and answers null), so there is never one to detach or delete, and an
// edit made through a model item cannot reach the score yet. The item-model
// issue replaces this file, with the model's detach operation and
// Score::refreshXMLSubtree.
#include "document/ScoreXmlModelSeams.h"

#include "core/ZoreduvTools.h"
#include "document/Score.h"

#include <QtGlobal>

ZrdXMLModel* scoreXmlModelCreate(Score* /*score*/)
{
    qWarning("Score::getXMLModel - the XML item model is not built yet");
    return nullptr;
}

void scoreXmlModelDetach(ZrdXMLModel* model)
{
    if (model)
        Zoreduv_Tools_ERR("scoreXmlModelDetach - the XML item model is not built yet");
}

void scoreXmlModelDelete(ZrdXMLModel* model)
{
    if (model)
        Zoreduv_Tools_ERR("scoreXmlModelDelete - the XML item model is not built yet");
}

QAbstractItemModel* scoreXmlModelItemModel(ZrdXMLModel* model)
{
    if (model)
        Zoreduv_Tools_ERR("scoreXmlModelItemModel - the XML item model is not built yet");
    return nullptr;
}

void Score::refreshXMLSubtree(const QModelIndex& /*index*/)
{
    qWarning("Score::refreshXMLSubtree - the XML item model is not built yet");
}
