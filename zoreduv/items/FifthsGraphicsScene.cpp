#include "items/FifthsGraphicsScene.h"

#include "items/FifthsSegmentItem.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QTransform>

namespace {

// The key of a mnemonic sequence without the Alt that QKeySequence::mnemonic adds.
int mnemonicKey(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return 0;
    return sequence[0] & ~int(Qt::ALT);
}

} // namespace

FifthsGraphicsScene::FifthsGraphicsScene(QObject* site)
    : QGraphicsScene(nullptr)
    , m_site(site)
{
}

FifthsGraphicsScene::~FifthsGraphicsScene()
{
    // The segments report to this scene while they go; let them go while it is whole.
    m_upButton = nullptr;
    m_downButton = nullptr;
    clear();
}

void FifthsGraphicsScene::addStepButton(QGraphicsProxyWidget* proxy, int direction, bool showMnemonics)
{
    auto* button = proxy ? qobject_cast<QAbstractButton*>(proxy->widget()) : nullptr;
    if (!button)
        return;
    if (direction <= 0) {
        m_downButton = proxy;
        connect(button, &QAbstractButton::clicked, this, &FifthsGraphicsScene::on_fifthsDown);
        m_downKey = QKeySequence::mnemonic(button->text());
    } else {
        m_upButton = proxy;
        connect(button, &QAbstractButton::clicked, this, &FifthsGraphicsScene::on_fifthsUp);
        m_upKey = QKeySequence::mnemonic(button->text());
    }
    if (showMnemonics) {
        QKeyEvent altPress(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, QString());
        sendToButton(proxy, &altPress);
    }
}

void FifthsGraphicsScene::stepFifths(int delta)
{
    int k = 0;
    const QList<QGraphicsItem*> selected = selectedItems();
    if (!selected.isEmpty())
        k = selected.first()->data(0).toInt();
    int fifths = k + delta;
    if (fifths > 7)
        fifths -= 12;
    else if (fifths < -7)
        fifths += 12;
    m_fifths = fifths;
    QTimer::singleShot(0, this, &FifthsGraphicsScene::on_timerEmitFifthsSelected);
}

void FifthsGraphicsScene::setFifths(int k)
{
    m_fifths = k;
    if (signalsBlocked())
        return;
    // A host that blocks the signals before the report leaves (the builder
    // selects the first key before the host has the scene) hears nothing either.
    QTimer::singleShot(0, this, [this]() {
        if (!signalsBlocked())
            on_timerEmitFifthsSelected();
    });
}

void FifthsGraphicsScene::on_fifthsUp()
{
    stepFifths(1);
}

void FifthsGraphicsScene::on_fifthsDown()
{
    stepFifths(-1);
}

void FifthsGraphicsScene::on_timerEmitFifthsSelected()
{
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(m_site.data()))
        emit site->si_keySceneFifthsSelected(m_fifths, this);
}

void FifthsGraphicsScene::on_timerEmitDoubleClicked()
{
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(m_site.data()))
        emit site->si_keySceneFifthsDoubleClicked(m_fifths, this);
}

void FifthsGraphicsScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() & Qt::AltModifier) {
        if (!m_upKey.isEmpty() && key == mnemonicKey(m_upKey)) {
            stepFifths(1);
            event->accept();
            return;
        }
        if (!m_downKey.isEmpty() && key == mnemonicKey(m_downKey)) {
            stepFifths(-1);
            event->accept();
            return;
        }
    }
    if (key == Qt::Key_Alt) {
        // Both buttons learn that Alt is down and show their mnemonics.
        sendToButton(m_downButton, event);
        sendToButton(m_upButton, event);
        return;
    }
    QGraphicsScene::keyPressEvent(event);
}

void FifthsGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* top = topLevelItemAt(event->scenePos());
    if (top && (dynamic_cast<FifthsSegmentItem*>(top) || top->isWidget())) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    // Beside the ring and on the central labels the selection stays.
    event->accept();
}

void FifthsGraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (auto* segment = dynamic_cast<FifthsSegmentItem*>(topLevelItemAt(event->scenePos()))) {
        // The key double-clicked is the one reported, also where a step
        // button changed the key since the segment was selected.
        m_fifths = segment->fifths();
        QTimer::singleShot(0, this, &FifthsGraphicsScene::on_timerEmitDoubleClicked);
    }
    event->accept();
}

QGraphicsItem* FifthsGraphicsScene::topLevelItemAt(const QPointF& pos) const
{
    QGraphicsItem* item = itemAt(pos, QTransform());
    return item ? item->topLevelItem() : nullptr;
}

void FifthsGraphicsScene::sendToButton(QGraphicsProxyWidget* button, QKeyEvent* event)
{
    if (!button || !button->widget())
        return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QCoreApplication::sendEvent(button->widget(), &copy);
}
