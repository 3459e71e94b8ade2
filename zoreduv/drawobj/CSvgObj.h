#pragma once

#include "drawobj/CFilePicture.h"
#include "drawobj/CRectObj.h"

#include <memory>

class QSvgRenderer;

// An SVG drawing (plain or compressed): the file's bytes as stored, loaded
// into a renderer only when drawn. Exists only in the score XML of write
// mode 4 and later.
class ZOREDUV_EXPORT CSvgObj : public CRectObj
{
public:
    explicit CSvgObj(NoteObj* note = nullptr);
    ~CSvgObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeSvg; }
    QString description() const override;
    QString extraDescription() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    bool IsMemFileObj() const override { return true; }
    void AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element) override;
    bool IsStorable(bool xml, int writeMode) const override;
    void ToMimeData(QMimeData* mime) const override;
    void PaintPicture(QPainter* painter, const QRectF& target) override;

    void SetImage(const QString& fileFormat, const QByteArray& data);
    // The renderer of the bytes. With naturalSize it is loaded afresh and the
    // view box fitted into 5000 x 5000 returned (1000 x 1000 when invalid).
    QSvgRenderer* LoadRenderer(QSize* naturalSize);

    QString Format() const { return file.format; }
    const QByteArray& Bytes() const { return file.bytes; }

    CFilePicture file;

private:
    std::unique_ptr<QSvgRenderer> cache;
};
