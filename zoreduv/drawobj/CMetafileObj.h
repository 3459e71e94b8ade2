#pragma once

#include "drawobj/CRectObj.h"

#include <QByteArray>

#include <memory>

class QPicture;

// A vector picture: WMF/EMF bytes that the converter turns into a QPicture
// when first drawn. Bytes it cannot convert show an empty 100 x 100 picture
// and are kept as they are.
class ZOREDUV_EXPORT CMetafileObj : public CRectObj
{
public:
    CMetafileObj();
    CMetafileObj(NoteObj* note, const QByteArray& data);
    ~CMetafileObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeMetafile; }
    QString description() const override;
    QString extraDescription() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    bool IsMemFileObj() const override { return true; }
    void AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element) override;
    void PaintPicture(QPainter* painter, const QRectF& target) override;

    // The converted picture, made when first needed (the empty 100 x 100
    // picture for bytes that cannot be converted).
    QPicture* Picture();
    // Appends an empty entry to the score's table for a file that is missing;
    // an object without width becomes a square of ten stave spaces. True
    // when it set that size.
    bool AddPlaceholderEntry(Score* score);

    QByteArray bytes;

private:
    // The converted picture of the bytes, or the empty one; size receives the
    // natural size (1000 x 1000 for the empty picture).
    static QPicture* makePicture(const QByteArray& data, QSize* size);
    std::unique_ptr<QPicture> picture;
};
