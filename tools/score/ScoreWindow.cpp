#include "ScoreWindow.h"

#include "core/ScorePropsEditOptions.h"
#include "edit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The editing menu of the window: the automatic enlargement of stave
// distances is switched as the score's edit option, an undoable step; the
// entry follows the option when an edit or a failed resolution changes it.
QMenu* addEditMenu(QMenuBar* bar, ZoreduvDoc* doc, QLabel* notice)
{
    QMenu* menu = bar->addMenu(QStringLiteral("Bearbeiten"));
    QAction* resolve = menu->addAction(QStringLiteral("Zeilenabstände automatisch vergrößern"));
    resolve->setObjectName(QStringLiteral("resolveStaveCollisions"));
    resolve->setCheckable(true);
    resolve->setChecked(doc->isResolvingStaveCollisions());
    QObject::connect(resolve, &QAction::toggled, doc, [doc](bool on) {
        if (on == doc->isResolvingStaveCollisions())
            return;
        ScorePropsEditOptions options;
        doc->getScorePropsEditOptions(options);
        options.resolveStaveCollisions = on;
        doc->setScorePropsEditOptions(options,
                                      on ? QStringLiteral("Zeilenabstände automatisch vergrößern: an")
                                         : QStringLiteral("Zeilenabstände automatisch vergrößern: aus"),
                                      false);
    });
    QObject::connect(doc, &ZoreduvDoc::si_docChanged, resolve, [doc, resolve]() {
        const QSignalBlocker blocker(resolve);
        resolve->setChecked(doc->isResolvingStaveCollisions());
    });
    QObject::connect(doc, &ZoreduvDoc::si_staveCollisionResolveError, notice, [notice](const TSelection& sel) {
        notice->setText(QStringLiteral("Die Kollision der Notenzeile %1 in System %2 ließ sich nicht auflösen; "
                                       "die automatische Vergrößerung ist aus.")
                            .arg(sel.cursor.stave + 1)
                            .arg(sel.cursor.system + 1));
    });
    return menu;
}

} // namespace

ScoreWindow::ScoreWindow(ZoreduvDoc* doc, bool edit, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* pageMode = new QComboBox;
    pageMode->addItem(QStringLiteral("Fortlaufend"), int(ZoreduvView::PAGEMODE_CONTINUOUS));
    pageMode->addItem(QStringLiteral("Seiten"), int(ZoreduvView::PAGEMODE_MULTI));
    pageMode->addItem(QStringLiteral("Einzelseite"), int(ZoreduvView::PAGEMODE_SINGLE));
    auto* zoom = new QDoubleSpinBox;
    zoom->setRange(0.1, 8.0);
    zoom->setSingleStep(0.1);
    auto* colors = new QCheckBox(QStringLiteral("Farbmodus"));
    bar->addWidget(new QLabel(QStringLiteral("Ansicht:")));
    bar->addWidget(pageMode);
    bar->addWidget(new QLabel(QStringLiteral("Zoom:")));
    bar->addWidget(zoom);
    bar->addWidget(colors);
    bar->addStretch();
    layout->addLayout(bar);
    m_view = new ZoreduvView;
    ZoreduvView* view = m_view;
    layout->addWidget(view);
    view->setPageMode(1);
    if (edit) {
        view->setInteractionFlags(0xFFF);
        // Every key: notes, lyrics, clipboard and the held-letter corrections.
        view->setKeyboardFlags(0x3FFFFFFF);
        // The editing entries of the window's menu.
        auto* notice = new QLabel;
        notice->setWordWrap(true);
        auto* menuBar = new QMenuBar;
        QMenu* editMenu = addEditMenu(menuBar, doc, notice);
        QAction* xmlEdit = editMenu->addAction(QStringLiteral("Strukturbaum (ZrdXML)..."));
        xmlEdit->setObjectName(QStringLiteral("actionXmlEdit"));
        QObject::connect(xmlEdit, &QAction::triggered, view, [view, this]() { view->runXMLEdit(this); });
        layout->setMenuBar(menuBar);
        layout->addWidget(notice);
    }
    view->setDoc(doc);
    pageMode->setCurrentIndex(1);
    zoom->setValue(view->zoom());
    QObject::connect(pageMode, QOverload<int>::of(&QComboBox::currentIndexChanged), view,
                     [view, pageMode](int index) { view->setPageMode(pageMode->itemData(index).toInt()); });
    QObject::connect(zoom, QOverload<double>::of(&QDoubleSpinBox::valueChanged), view,
                     [view](double value) { view->setZoom(value); });
    QObject::connect(colors, &QCheckBox::toggled, view, [view](bool on) { view->setColorMode(on); });
    resize(1000, 900);
}

ScoreWindow::~ScoreWindow()
{
    m_view->setDoc(nullptr);
}
