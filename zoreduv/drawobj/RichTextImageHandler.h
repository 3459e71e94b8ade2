#pragma once

#include <QObject>
#include <QTextObjectInterface>

// Lays out and draws the images of a rich-text field. An image is taken only
// from what its document answers for the name (the field's document answers
// from the score's embedded files); unlike Qt's own handler it never falls
// back to reading the name as a file. An image that is not found takes the
// size the text gives it, or none, and draws nothing.
class RichTextImageHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit RichTextImageHandler(QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    // Puts a handler owned by the document's layout in place of Qt's image handler.
    static void installOn(QTextDocument* doc);
};
