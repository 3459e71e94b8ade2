// The content of a gallery file's XML root: namespace, "info" and "gallery".
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "layout/FontTable.h"

// Fills the root element of a gallery file with a versioned namespace, the name of the encoding
// software and the gallery objects that can be stored. The current score and the code page are
// shared writer state: the code page is changed for the newer modes and put back before returning.
QString Score::GalleryNamespacePrefix()
{
    return QStringLiteral("https://www.ondivo.org/ZrgXML/");
}

int Score::WriteGalleryFile(XmlNode root, ZipIndex* archive)
{
    setCurrentXmlScore(this);
    const LibraryContext* impl = LibraryContext::instance();
    if (impl)
        impl->fontTable().ResetExportIndices();
    const int mode = xmlWriteMode();
    const int previousCodePage = currentCodePage();
    if (mode >= 4) {
        setCodePage(65001);
        // Mode 5, for instance, appends "4.0" to the prefix, which is why the prefix ends in a
        // slash.
        const char* version = mode >= 6 ? "5.2" : mode == 5 ? "4.0" : "3.0";
        const QByteArray ns = GalleryNamespacePrefix().toUtf8() + version;
        XmlAttr::setAttribute(root, "xmlns", ns.constData());
    }
    // The library's software, not the one a read score file named.
    const std::wstring software = impl ? impl->encodingSoftware().toStdWString() : encodingSoftware;
    XmlAttr::addTextW(root.addChild("info").addChild("encodingSoftware"), software);
    XmlNode gallery = root.addChild("gallery");
    const int storable = galleryObjects.CountMatching(true, mode);
    if (storable > 0)
        WriteGalleryObjects(gallery, archive);
    // Objects that cannot be stored are counted as lost: 10 objects with 8 storable add 2.
    addLostFeature(galleryObjects.size() - storable);
    setCodePage(previousCodePage);
    return 1;
}
