#pragma once

class ZrdXMLModel;
class QAbstractItemModel;
class QModelIndex;
class Score;

// The score's link to its XML item model, kept apart so that the item model
// can fill it in.

// A new item model over the score's kept tree (which is not empty); null when
// no model can be made.
ZrdXMLModel* scoreXmlModelCreate(Score* score);
// Cuts the model off the score's tree: from then on it reads nothing of it.
void scoreXmlModelDetach(ZrdXMLModel* model);
void scoreXmlModelDelete(ZrdXMLModel* model);
// The model as the exported item model interface.
QAbstractItemModel* scoreXmlModelItemModel(ZrdXMLModel* model);
