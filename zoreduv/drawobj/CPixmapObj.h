#pragma once

#include "drawobj/CFilePicture.h"
#include "drawobj/CRectObj.h"

#include <QPixmap>

#include <memory>

// A raster picture (PNG, JPEG, GIF, BMP, TIFF): the file's bytes as stored,
// decoded into a pixmap only when drawn. Exists only in the score XML of
// write mode 4 and later.
class ZOREDUV_EXPORT CPixmapObj : public CRectObj
{
public:
    explicit CPixmapObj(NoteObj* note = nullptr);
    ~CPixmapObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypePixmap; }
    QString description() const override;
    QString extraDescription() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    bool IsMemFileObj() const override { return true; }
    void AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element) override;
    bool IsStorable(bool xml, int writeMode) const override;
    void ToMimeData(QMimeData* mime) const override;
    void PaintPicture(QPainter* painter, const QRectF& target) override;

    // Takes a new picture file (its format in lower case); with an owner the
    // object takes the picture's natural size at the start anchor.
    void SetImage(const QString& fileFormat, const QByteArray& data);
    // The decoded pixmap (null for undecodable or oversized bytes). With
    // naturalSize the pixmap is decoded afresh and its size in scene units
    // returned: the printed size at the file's resolution, else 10 units a
    // pixel, fitted between 1000 and 20000 on the larger side.
    const QPixmap& LoadPixmap(QSize* naturalSize);

    QString Format() const { return file.format; }
    const QByteArray& Bytes() const { return file.bytes; }

    // Decoding refuses images larger than this on either side.
    static constexpr int MaxDecodedSide = 10000;

    CFilePicture file;

private:
    std::unique_ptr<QPixmap> cache;
};
