#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidgetAction>

class QAction;
class QMenu;
class RecogView;

// The tool bar's zoom field: shows the zoom of the current transcription
// view in percent (the mean of the visible axes, marked when the axes
// differ), takes a typed percentage and opens the zoom menu from its arrow.
class ZoomBox : public QLineEdit
{
    Q_OBJECT
public:
    ZoomBox(QMenu* menu, QWidget* parent = nullptr);
    ~ZoomBox() override;

    // Any view (null: empty and disabled); only a transcription view zooms.
    void setView(QObject* view);
    // The text for the view's current zoom ("100%", "Ø 120%"; empty
    // without a transcription view or with no axis visible).
    QString zoomText() const;
    QAction* arrowAction() const { return m_arrow; }
    static QString avgMarker() { return QStringLiteral("Ø"); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected slots:
    void on_actArrow();
    void on_editingFinished();

private:
    QMenu* m_menu;
    QAction* m_arrow = nullptr;
    QPointer<QObject> m_object;
    QPointer<RecogView> m_recogView;
};

// Places a zoom box in every tool bar that shows it; all boxes share the
// zoom menu.
class ZoomBoxAction : public QWidgetAction
{
    Q_OBJECT
public:
    ZoomBoxAction(QMenu* menu, QObject* parent);
    ~ZoomBoxAction() override;

    // Every box made so far (and every later one) shows the view.
    void setView(QObject* view);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QMenu* m_menu;
    QPointer<QObject> m_object;
};
