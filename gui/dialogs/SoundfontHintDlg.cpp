/*
 * Builds a small question dialog with three answers and ends it with a distinct exit code for
 * each. The constructor first lays out the widgets with their raw texts, then fills in the menu
 * path and the soundfont name. Every way out goes through done(), so the caller gets one of the
 * three answer codes.
 */
#include "dialogs/SoundfontHintDlg.h"

#include "bars/HelpField.h"
#include "records/ScoreSoundRecords.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "tools/GuiTools.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SoundfontHintDlg::SoundfontHintDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi();
    setContextHelpButton(this);

    Gui* gui = Gui::instance();
    MainWindow* window = gui ? gui->mainWindow() : nullptr;
    // Without a main window to ask, a fixed menu path stands in, so the help text still names a
    // place.
    const QString menuPath = window ? window->configMenuPath() : tr("Extras -- Einstellungen");
    m_hfInfo->setHelpText(
        tr("<p>Dies ist mit Absicht <i>nicht</i> der Standard-Soundfont aus zovadav.</p>"
           "<p>Er eignet sich besser zum Kontrollhören wegen seiner <b>klaren Tonanfänge</b> bei Streichern "
           "und Gesang.</p>"
           "<p>Sie können den Soundfont jederzeit ändern unter %1 -- Sound -- Vorspiel.</p>"
           "<p><a href='help:///configPlayback'>Details</a></p>")
            .arg(menuPath));
    // Must follow setupUi(), which writes the text with the XXX marker; the replacement works on
    // the label's current text.
    m_lbInfo->setText(m_lbInfo->text().replace(QStringLiteral("XXX"), ScoreSoundAbi::defaultSoundfontName(),
                                               Qt::CaseSensitive));
    // A word-wrapped label can shrink to a narrow column, and the fixed-size layout would adopt
    // that; the minimum keeps the lines readable.
    m_lbInfo->setMinimumWidth(200);
}

SoundfontHintDlg::~SoundfontHintDlg() = default;

void SoundfontHintDlg::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SoundfontHintDlg"));
    resize(175, 196);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_lbInfo = new QLabel(this);
    m_lbInfo->setObjectName(QStringLiteral("lbInfo"));
    m_lbInfo->setWordWrap(true);
    row->addWidget(m_lbInfo);
    m_hfInfo = new HelpField(this);
    m_hfInfo->setObjectName(QStringLiteral("hfInfo"));
    m_hfInfo->setMinimumSize(16, 16);
    row->addWidget(m_hfInfo);
    layout->addLayout(row);
    const auto button = [this, layout](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
        return b;
    };
    m_buYes = button("buYes");
    m_buCancel = button("buCancel");
    m_buNo = button("buNo");
    m_buYes->setDefault(true);
    retranslateUi();
    // Connects slots such as on_buYes_clicked() to the child named buYes. It needs the object
    // names set above, and renaming a button or slot on one side only breaks the connection.
    QMetaObject::connectSlotsByName(this);
}

void SoundfontHintDlg::retranslateUi()
{
    setWindowTitle(tr("Willkommen"));
    m_label->setText(tr("<b>Vorspiel der erkannten Töne</b>"));
    m_lbInfo->setText(tr("Für optimale Klangqualität empfehlen wir die Verwendung des Soundfonts <b>XXX</b>."));
    m_buYes->setText(tr("&Ja, jetzt verwenden"));
    m_buCancel->setText(tr("&Später erinnern"));
    m_buNo->setText(tr("&Nein, nicht mehr fragen"));
}

// QDialog sends Escape and the close button here. The base version would end with
// QDialog::Rejected, which is 0 and none of the answer codes.
void SoundfontHintDlg::reject()
{
    done(AnswerLater);
}

// The code differs from QDialog::Accepted, which is 1, so the result has to be compared with
// AnswerYes.
void SoundfontHintDlg::on_buYes_clicked()
{
    done(AnswerYes);
}

// Gives the same answer as reject(), so putting the question off and closing the window look alike
// to the caller.
void SoundfontHintDlg::on_buCancel_clicked()
{
    done(AnswerLater);
}

void SoundfontHintDlg::on_buNo_clicked()
{
    done(AnswerNo);
}
