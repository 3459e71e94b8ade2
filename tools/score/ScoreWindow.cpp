#include "ScoreWindow.h"

#include "core/ScorePropsEditOptions.h"
#include "core/Zoreduv.h"
#include "edit/ZoreduvDoc.h"
#include "view/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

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
        addInputMenu(menuBar);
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

void ScoreWindow::addInputMenu(QMenuBar* bar)
{
    QMenu* menu = bar->addMenu(QStringLiteral("Eingabe"));
    menu->setObjectName(QStringLiteral("menuInput"));
    Zoreduv library;

    // Notes entered and changed with the mouse: the library-wide switch,
    // followed when another host window changes it.
    QAction* mouse = menu->addAction(QStringLiteral("Mauseingabe"));
    mouse->setObjectName(QStringLiteral("actionMouseInput"));
    mouse->setCheckable(true);
    mouse->setChecked(library.mouseMode());
    QObject::connect(mouse, &QAction::toggled, mouse, [](bool on) {
        Zoreduv lib;
        if (lib.mouseMode() != on)
            lib.setMouseMode(on);
    });
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(library.qobj())) {
        QObject::connect(site, &ZoreduvQObjSite::si_mouseModeChanged, mouse, [mouse](bool on) {
            const QSignalBlocker blocker(mouse);
            mouse->setChecked(on);
        });
    }

    // When the handles that drag stave distances are shown.
    QMenu* bars = menu->addMenu(QStringLiteral("Abstandsbalken"));
    bars->setObjectName(QStringLiteral("menuDistBars"));
    auto* group = new QActionGroup(bars);
    const struct {
        const char* text;
        const char* name;
        ZoreduvView::ShowMode mode;
    } modes[] = {{"Nie", "actionDistBarsNever", ZoreduvView::SHOW_NEVER},
                 {"Im Farbmodus", "actionDistBarsColorMode", ZoreduvView::SHOW_COLORMODE},
                 {"Immer", "actionDistBarsAlways", ZoreduvView::SHOW_ALWAYS}};
    ZoreduvView* view = m_view;
    for (const auto& m : modes) {
        QAction* action = bars->addAction(QString::fromUtf8(m.text));
        action->setObjectName(QString::fromLatin1(m.name));
        action->setCheckable(true);
        action->setChecked(view->distBarsShowMode() == m.mode);
        group->addAction(action);
        const ZoreduvView::ShowMode mode = m.mode;
        QObject::connect(action, &QAction::triggered, view, [view, mode]() { view->setDistBarsShowMode(mode); });
    }

    menu->addSeparator();
    QAction* key = menu->addAction(QStringLiteral("Tonart wählen…"));
    key->setObjectName(QStringLiteral("actionChooseKey"));
    QObject::connect(key, &QAction::triggered, this, [this]() { chooseKey(); });
}

void ScoreWindow::chooseKey()
{
    // The library's key chooser in a dialog of its own; a double click on a
    // key takes it at once, "OK" takes the key last selected.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("keyChooserDialog"));
    dialog->setWindowTitle(QStringLiteral("Tonart wählen"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Zoreduv library;
    // On white: C major's light grey segment would vanish in a grey window.
    QGraphicsScene* scene = library.getKeyScene(m_chosenKey, Qt::white, true);
    scene->setParent(dialog);
    auto* graphics = new QGraphicsView(scene);
    graphics->setObjectName(QStringLiteral("keyChooserView"));
    graphics->setRenderHint(QPainter::Antialiasing);
    graphics->setMinimumSize(360, 360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(graphics);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto selected = std::make_shared<int>(m_chosenKey);
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(library.qobj())) {
        QObject::connect(site, &ZoreduvQObjSite::si_keySceneFifthsSelected, dialog,
                         [scene, selected](int fifths, QGraphicsScene* sender) {
                             if (sender == scene)
                                 *selected = fifths;
                         });
        QObject::connect(site, &ZoreduvQObjSite::si_keySceneFifthsDoubleClicked, dialog,
                         [scene, selected, dialog](int fifths, QGraphicsScene* sender) {
                             if (sender != scene)
                                 return;
                             *selected = fifths;
                             dialog->accept();
                         });
    }
    QObject::connect(dialog, &QDialog::accepted, this, [this, selected]() {
        m_chosenKey = *selected;
        writeLine(QStringLiteral("Tonart: %1").arg(m_chosenKey));
    });
    dialog->open();
}

void ScoreWindow::writeLine(const QString& line)
{
    if (m_out) {
        *m_out << line << '\n';
        m_out->flush();
        return;
    }
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}
