#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

// An empty widget with a given size hint.
class SizeHintWidget : public QWidget
{
public:
    SizeHintWidget(int width, int height, QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_sizeHint; }

private:
    QSize m_sizeHint;
};

// An empty widget of fixed size.
class SpacerWidget : public QWidget
{
public:
    SpacerWidget(int width, int height, QWidget* parent = nullptr);
};

// Owns a widget without parent and deletes it with itself (see hostedWidget).
class WidgetHost : public QObject
{
public:
    WidgetHost(QWidget* widget, QObject* owner);
    ~WidgetHost() override;
    QWidget* widget() const { return m_widget; }

private:
    QPointer<QWidget> m_widget;
};

// A new top-level widget that is deleted together with owner.
QWidget* hostedWidget(QObject* owner);
