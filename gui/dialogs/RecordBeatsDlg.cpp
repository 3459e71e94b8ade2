/*
 * Turns presses of the space bar into bar-start times. An event filter on the whole application
 * catches each press; while sound plays, it moves a beat counter round the bar, keeps the play
 * time when the counter is at the first beat, and shows the beat in the circle display. The beats
 * per bar are taken from the document once, in the constructor, so hints, display and counter
 * agree. The accept button is unlocked as soon as two bar starts are kept.
 */
#include "dialogs/RecordBeatsDlg.h"

#include "app/Kernel.h"
#include "bars/RecordBeatsDisplay.h"
#include "document/RecogDoc.h"
#include "frame/HelpManager.h"
#include "frame/HelpTopic.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

RecordBeatsDlg::RecordBeatsDlg(RecogView* view, QWidget* parent)
    : QDialog(parent)
    , m_pDoc(view ? view->recogDoc() : nullptr)
    , m_pView(view)
{
    setupUi();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Assigned once, so the count stays the same for the life of the dialog. Without a document
    // the default-built time signature stays, and beatsPerBar() still gives at least 1.
    if (m_pDoc)
        m_musicTime = m_pDoc->beatTable().musicTime;
    // -1 means no tap yet, which sets the first tap apart from a later beat 0.
    m_nBeat = -1;
    const int n = beatsPerBar();
    // A second bar start needs one tap more than a full bar: with 4 beats per bar, tap 5 is the
    // first that completes a bar.
    m_lbHint1->setText(m_lbHint1->text().arg(n + 1));
    m_lbHint4->setText(m_lbHint4->text().arg(n));
    QPushButton* ok = okButton();
    ok->setText(tr("Fertig"));
    ok->setEnabled(false);
    m_wiDisplay->setCount(n);
    connect(m_buBox, &QDialogButtonBox::helpRequested, this, &RecordBeatsDlg::on_help);
    if (QPushButton* help = m_buBox->button(QDialogButtonBox::Help))
        help->setShortcut(QKeySequence::HelpContents);
    // Installed on the application, the filter sees the space bar whichever widget has the focus;
    // otherwise a focused button would take the key as a click.
    qApp->installEventFilter(this);
}

RecordBeatsDlg::~RecordBeatsDlg()
{
    qApp->removeEventFilter(this);
}

void RecordBeatsDlg::setupUi()
{
    setObjectName(QStringLiteral("RecordBeatsDlg"));
    resize(376, 166);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    // The layout holds the dialog at its size hint, so longer hint texts widen it and the user
    // can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const auto label = [this, layout](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        layout->addWidget(l);
        return l;
    };
    const auto line = [this, layout](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        layout->addWidget(f);
        return f;
    };
    m_lbHint1 = label("lbHint1");
    m_lbHint2 = label("lbHint2");
    m_lbHint3 = label("lbHint3");
    m_lbHint4 = label("lbHint4");
    m_line = line("line");
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_wiDisplay = new RecordBeatsDisplay(this);
    m_wiDisplay->setObjectName(QStringLiteral("wiDisplay"));
    row->addWidget(m_wiDisplay);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    m_line2 = line("line_2");
    m_buBox = new QDialogButtonBox(this);
    m_buBox->setObjectName(QStringLiteral("buBox"));
    m_buBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(m_buBox);
    connect(m_buBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it writes into the labels created above.
    retranslateUi();
}

// Leaves the %1 placeholders in the first and fourth hint for the constructor to fill; another
// call would bring the bare placeholders back.
void RecordBeatsDlg::retranslateUi()
{
    setWindowTitle(tr("Taktschläge klopfen"));
    m_lbHint1->setText(tr("<b>Hören</b> Sie auf die Musik, und klopfen Sie mit der <b>Leertaste</b> einen<br>"
                          "zusammenhängenden Bereich von Taktschlägen (mindestens %1 Schläge)."));
    m_lbHint2->setText(tr("<b>Also: Schläge klopfen, nicht nur die Taktstriche!</b>"));
    m_lbHint3->setText(tr("Beginnen Sie auf der <b>Eins</b> eines Takts."));
    m_lbHint4->setText(tr("Bei jedem %1. Klopfer wird ein Taktstrich gesetzt."));
}

int RecordBeatsDlg::beatsPerBar() const
{
    // A time signature without beats counts one beat per bar.
    return std::max(1, m_musicTime.num);
}

// Needs the button box from setupUi(), which includes an Ok button.
QPushButton* RecordBeatsDlg::okButton() const
{
    return m_buBox->button(QDialogButtonBox::Ok);
}

void RecordBeatsDlg::on_help()
{
    Gui* gui = Gui::instance();
    if (HelpManager* help = gui ? gui->helpManager() : nullptr)
        help->openTarget(QLatin1String(helpTopic("tabBarlines")));
}

// Only a fresh press of the space bar is handled here. Auto-repeat is passed on uncounted, so
// holding the key down is a single tap.
bool RecordBeatsDlg::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress)
        return QDialog::eventFilter(pObj, pEvent);
    auto* key = static_cast<QKeyEvent*>(pEvent);
    if (key->key() != Qt::Key_Space || key->isAutoRepeat())
        return QDialog::eventFilter(pObj, pEvent);
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    // The key is swallowed here too, so it can't click a focused button; counter and kept times
    // stay as they are.
    if (!sound || sound->soundState() != SoundManager::SoundPlay)
        return true;
    const int a = m_nBeat;
    // With 3 beats per bar the counter runs 0, 1, 2, 0, so taps 1, 4 and 7 have their times kept.
    // With 1 beat per bar every tap is a bar start.
    m_nBeat = a < 0 ? 0 : (a + 1) % beatsPerBar();
    if (a < 0 || m_nBeat == 0)
        m_taps.append(sound->playTime());
    m_wiDisplay->setCurrent(m_nBeat);
    // True from the second kept time until the third, for example on taps 5 to 8 with 4 beats per
    // bar; repeating the calls changes nothing. The focus lets Enter finish the dialog while the
    // filter keeps the space bar for tapping.
    if (m_taps.size() == 2) {
        QPushButton* ok = okButton();
        ok->setEnabled(true);
        ok->setFocus();
    }
    return true;
}
