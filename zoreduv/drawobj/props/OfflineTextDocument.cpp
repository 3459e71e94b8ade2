/*
 * Answers the resource requests of a text document with an invalid QVariant, reading nothing.
 */
#include "drawobj/props/OfflineTextDocument.h"

#include <QUrl>
#include <QVariant>

OfflineTextDocument::OfflineTextDocument(QObject* parent)
    : QTextDocument(parent)
{
}

QVariant OfflineTextDocument::loadResource(int, const QUrl&)
{
    return QVariant();
}
