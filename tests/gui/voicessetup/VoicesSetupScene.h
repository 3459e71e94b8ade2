#pragma once

// Shared pieces of the recognition-settings tests: documents recognised by a
// given method and instrument set, the undo history, the status bar and the
// answering of popup menus.
#include "EditDockScene.h"

#include "recog/RecogInstrSet.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace voicessetuptest {

// Adjusts a document to the given recognition method and instrument set.
inline std::function<void(RecogDoc&)> recognisedWith(int method, const RecogInstrSet& set = RecogInstrSet())
{
    return [method, set](RecogDoc& doc) {
        doc.setAnalysisFormat(method, 1, 1000, 10.0);
        doc.contentInfo().valid = true;
        doc.contentInfo().file.instrSet = set;
    };
}

inline QString undoText(RecogDoc* doc)
{
    QString text;
    doc->editor()->undoText(&text);
    return text;
}

// Every message the main window's status bar shows while it lives.
struct StatusLog
{
    explicit StatusLog(MainWindow* window)
    {
        // The status bar takes messages only while the window shows.
        window->show();
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged, &guard,
                         [this](const QString& text) {
                             if (!text.isEmpty())
                                 messages.append(text);
                         });
    }
    QObject guard;
    QStringList messages;
};

// Chooses the entry with that text in the next popup menu, from a timer.
inline void chooseInNextMenu(const QString& text)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer->start();
}

// A slider drag as the slider reports it: press, the values on the way,
// release.
template <typename Slider>
void dragSlider(Slider* slider, const QVector<int>& values)
{
    slider->setSliderDown(true);
    for (int v : values)
        slider->setValue(v);
    slider->setSliderDown(false);
}

inline QVector<int> range(int from, int to)
{
    QVector<int> values;
    for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1)
        values.append(v);
    return values;
}

} // namespace voicessetuptest
