// The score's embedded files do not keep a picture object yet, and graphic
// objects cannot paint themselves into a pixmap yet: there is no picture to
// preview, so the item model shows none. When both exist, this answers the
// entry's picture drawn into a 64 x 64 pixmap at the application's device
// pixel ratio.
#include "document/ZrdXMLModelPictureSeam.h"

QVariant zrdXmlModelPicturePreview(const Score* /*score*/, int /*entry*/)
{
    return QVariant();
}
