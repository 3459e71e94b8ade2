/*
 * Supplies the base view's empty presentation state and picks the view class for a document. Views
 * start without a parent, and whoever calls createView() must place or delete the result.
 */
#include "views/AbstractView.h"

#include "document/AbstractDoc.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

AbstractView::AbstractView(QObject* doc)
    : QWidget(nullptr)
    , m_doc(doc)
{
}

AbstractView::~AbstractView() = default;

void AbstractView::setGuiData(const QVariant&)
{
}

QVariant AbstractView::guiData() const
{
    return QVariant();
}

// Kind 0 is also checked by class, since RecogView needs a real RecogDoc; kind 1 gives a
// SoundView, and a null document or another kind gives null.
AbstractView* AbstractView::createView(AbstractDoc* doc)
{
    if (!doc)
        return nullptr;
    switch (doc->docKind()) {
    case 0:
        if (auto* recog = qobject_cast<RecogDoc*>(doc))
            return new RecogView(recog);
        // A transcription-kind document of another class gets the base view.
        return new AbstractView(doc);
    case 1:
        return new SoundView(doc);
    default:
        return nullptr;
    }
}

SoundView::SoundView(QObject* doc)
    : AbstractView(doc)
{
}

SoundView::~SoundView() = default;
