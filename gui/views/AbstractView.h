#pragma once

#include <QVariant>
#include <QWidget>

class AbstractDoc;

// Base of the widgets that show a document in a document window. A view is
// bound to its document for life; the document outlives its views.
class AbstractView : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractView(QObject* doc);
    ~AbstractView() override;

    QObject* doc() const { return m_doc; }

    // Applies saved presentation state; the base has none.
    virtual void setGuiData(const QVariant& data);
    // The presentation state; invalid for the base.
    virtual QVariant guiData() const;

    // A new view for the document (no parent yet: the caller places it);
    // null for a document kind without a view.
    static AbstractView* createView(AbstractDoc* doc);

private:
    QObject* const m_doc;
};

// The view of a sound document: nothing beyond the base.
class SoundView : public AbstractView
{
    Q_OBJECT
public:
    explicit SoundView(QObject* doc);
    ~SoundView() override;
};
