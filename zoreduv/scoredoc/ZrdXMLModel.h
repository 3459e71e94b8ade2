#pragma once

#include "scoredoc/XMLModel.h"
#include "zoreduv_global.h"

class Score;

// The item model of a score's kept XML tree: XMLModel with a third column,
// "Dateiinhalt", through which the contents of the files embedded in the
// score (rich texts and pictures) are read and written.
class ZOREDUV_EXPORT ZrdXMLModel : public XMLModel
{
    Q_OBJECT

public:
    ZrdXMLModel(const XmlNode& element, Score* score);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The embedded-file entry whose main or HTML name the row's value names: its index, and whether the
    // HTML name matched; -1 when none does.
    int findEntry(const XMLModelItem* item, bool& html) const;

    Score* m_score;   // not owned
};
