/*
 * Shows a vertical keyboard along the pitch axis and sounds the keys held on it. Scrolling,
 * zooming, resizing and document changes lead to layoutClaviature, which gives the keyboard the
 * height of the whole axis and shifts it by the scroll position. Key signals arrive in
 * on_keyPressedReleased, which collects the held keys and sends them to the SoundManager. While
 * painting, the claviature calls back into paintOverKeys for a veil and the C lines.
 */
#include "views/ToneScaleWidget.h"

#include "app/Kernel.h"
#include "claviature/Claviature.h"
#include "document/RecogDoc.h"
#include "frame/ConfigManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "views/RecogView.h"

#include <QAction>
#include <QBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>

ToneScaleWidget::ToneScaleWidget(RecogView* view, ScrollZoomWidget* pitchBar, QWidget* parent)
    : ScrollZoomClientWidget(nullptr, pitchBar, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("toneScaleWidget"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // The keyboard scrolls with the pitch axis through layoutClaviature.
    setScrollChildren(false);

    m_claviature = new VezEdaviv::Claviature(this);
    m_claviature->setObjectName(QStringLiteral("claviature"));
    m_claviature->setOrientation(Qt::Vertical);
    m_claviature->setMirrored(true);
    m_claviature->setTopEdgeColor(QColor(QStringLiteral("#666666")));
    m_claviature->setCMarkerEnabled(true);
    m_claviature->setCMarkerStyle(VezEdaviv::Claviature::CMarkerStyle(QColor(QStringLiteral("#000000")), false));
    m_claviature->setCMarkerCustom(QVector<int>(), QVector<VezEdaviv::Claviature::CMarkerStyle>());
    // The callback is a static function, so the widget passes itself along as the pointer that
    // paintOverKeys casts back.
    m_claviature->setPaintCallback(this, &ToneScaleWidget::paintOverKeys);
    Gui* gui = Gui::instance();
    if (gui && gui->mainWindow())
        m_claviature->setStatusBar(gui->mainWindow()->statusBar());
    m_claviature->setKeyMode(VezEdaviv::Claviature::KeyModePedal);
    m_claviature->setHoldTime(0.35);
    // Queued, so the slot runs from the event loop after the claviature has finished handling the
    // key, and it reads the key state as it is then.
    connect(m_claviature, &VezEdaviv::Claviature::si_keyPressed, this, &ToneScaleWidget::on_keyPressedReleased,
            Qt::QueuedConnection);
    connect(m_claviature, &VezEdaviv::Claviature::si_keyReleased, this, &ToneScaleWidget::on_keyPressedReleased,
            Qt::QueuedConnection);

    m_configAction = new QAction(tr("Einstellungen Mausklavier"), this);
    m_configAction->setObjectName(QStringLiteral("actClavConfig"));
    if (IconManager* icons = gui ? gui->iconManager() : nullptr)
        m_configAction->setIcon(icons->icon(QStringLiteral("config")));
    connect(m_configAction, &QAction::triggered, this, &ToneScaleWidget::on_config);
    // Created without a parent; the layout installed on this widget below adopts it.
    m_configBar = new QToolBar;
    m_configBar->setObjectName(QStringLiteral("clavConfigBar"));
    m_configBar->addAction(m_configAction);
    // The explicit hide keeps the bar from appearing together with the widget; enterEvent shows
    // it.
    m_configBar->hide();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->addStretch();
    row->addWidget(m_configBar);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addLayout(row);
    column->addStretch();

    connect(m_doc, &AbstractDoc::si_changed, this, &ToneScaleWidget::on_docChanged);
    layoutClaviature();
}

ToneScaleWidget::~ToneScaleWidget() = default;

QSize ToneScaleWidget::sizeHint() const
{
    return QSize(m_scaleWidth, 0);
}

void ToneScaleWidget::enterEvent(QEvent* e)
{
    ScrollZoomClientWidget::enterEvent(e);
    m_configBar->show();
}

void ToneScaleWidget::leaveEvent(QEvent* e)
{
    ScrollZoomClientWidget::leaveEvent(e);
    m_configBar->hide();
}

void ToneScaleWidget::resizeEvent(QResizeEvent* e)
{
    // The carpet beside it, of the same height, sizes the pitch axis; the
    // keyboard only follows it.
    QWidget::resizeEvent(e);
    on_yScrZUpdate();
    layoutClaviature();
}

void ToneScaleWidget::doScrZUpdate(bool, int, int)
{
    // The keyboard is placed from the absolute axis position, so the scroll flag and the distances
    // are not needed.
    layoutClaviature();
    update();
}

void ToneScaleWidget::on_docChanged(int)
{
    layoutClaviature();
    update();
}

void ToneScaleWidget::layoutClaviature()
{
    m_claviature->setPitches(m_doc->minPitch(), m_doc->maxPitch());
    m_claviature->setKeyColor(60, QColor(QStringLiteral("#80004d33")));
    // The widget cuts off what lies outside it: with yStart() 200 and yTotal() 900 the keyboard
    // reaches from -200 to 700. An empty axis still gives a height of 1.
    m_claviature->setGeometry(0, -yStart(), width(), std::max(1, yTotal()));
}

void ToneScaleWidget::paintOverKeys(void* self, VezEdaviv::Claviature* claviature, QPainter* p,
                                    const QRect& exposed)
{
    auto* w = static_cast<ToneScaleWidget*>(self);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->fillRect(QRect(0, 0, claviature->width() - 1, claviature->height()), QColor(0xff, 0xff, 0xff, 0x90));
    p->setPen(QPen(QColor(QStringLiteral("#004d33")), 1));
    const int lo = w->m_doc->minPitch();
    const int hi = w->m_doc->maxPitch();
    // The first C at or above the lowest pitch: 21 gives (32 / 12) * 12 = 24, and 24 stays 24. A
    // range that reaches down to 0 or below starts at 0.
    const int firstC = lo <= 0 ? 0 : ((lo + 11) / 12) * 12;
    for (int pitch = firstC; pitch <= hi; pitch += 12) {
        // Half a semitone below the C lies the lower edge of its row. Adding yStart() undoes the
        // shift of the keyboard, which sits at -yStart(), and the last 0.5 puts the line on the
        // middle of a pixel row so that it stays sharp.
        const double y = std::floor(w->m_view->pitchToY(pitch - 0.5)) + w->yStart() + 0.5;
        p->drawLine(QPointF(exposed.left() - 1, y), QPointF(exposed.right() + 2, y));
    }
    p->restore();
}

void ToneScaleWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), QColor(QStringLiteral("#f7f7f7")));
    p.setPen(QPen(QColor(QStringLiteral("#666666")), 1));
    if (yStart() < 0)
        p.drawLine(QPointF(0.0, -yStart() - 0.5), QPointF(width(), -yStart() - 0.5));
    p.drawLine(QPointF(width() - 0.5, 0.0), QPointF(width() - 0.5, height()));
}

void ToneScaleWidget::on_keyPressedReleased()
{
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    // Without a sound manager a default sound stands in, so the tone list and the counter below
    // are kept up all the same.
    const ScoreSoundSound clavSound = sound ? sound->config().clavSound : ScoreSoundSound();
    QList<FeedbackTone> tones;
    // The whole set is rebuilt on a press and on a release alike, so one slot serves both signals.
    // After the last release the list is empty, and sending it on silences the keyboard.
    for (int pitch = m_claviature->pitchMin(); pitch <= m_claviature->pitchMax(); ++pitch) {
        if (m_claviature->isKeyPressed(pitch))
            tones.append(FeedbackTone(pitch, 100, clavSound));
    }
    m_lastFeedback = tones;
    ++m_feedbackCount;
    if (sound)
        sound->playFeedbackTones(tones, m_doc->stdPitch(), false, false, false);
}

void ToneScaleWidget::on_config()
{
    Gui* gui = Gui::instance();
    if (ConfigManager* config = gui ? gui->configManager() : nullptr)
        config->execConfigDlg(QStringLiteral("ConfigSoundClavHarmPage"));
}
