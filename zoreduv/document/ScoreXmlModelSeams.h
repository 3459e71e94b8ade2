#pragma once

class MorXMLModel;
class QAbstractItemModel;
class QModelIndex;
class Score;

// The score's link to its XML item model, kept apart so that the item model
// can fill it in.

// A new item model over the score's kept tree (which is not empty); null when
// no model can be made.
MorXMLModel* scoreXmlModelCreate(Score* score);
// Cuts the model off the score's tree: from then on it reads nothing of it.
void scoreXmlModelDetach(MorXMLModel* model);
void scoreXmlModelDelete(MorXMLModel* model);
// The model as the exported item model interface.
QAbstractItemModel* scoreXmlModelItemModel(MorXMLModel* model);
