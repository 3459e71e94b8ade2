/*
 * Shows and edits the standard pitch and the musical key of the bound document. updateGui fills
 * the labels, the semitone box and the key controls from the document with the editing signals
 * blocked. The two slots turn a user's change into an operation, run it through the document's
 * editor and give the view the resulting selection. The semitone box counts from the pitch found
 * by the analysis, not from the pitch now in force, so analysedStdPitch is the common base of
 * display and editing.
 */
#include "panels/RecogTuneKeyWidget.h"

#include "analysis/PitchHelpers.h"
#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogOpStdPitchFrq.h"
#include "edit/RecogSel.h"
#include "panels/CMusicKeyGuiGroup.h"
#include "panels/RecogPanelBinding.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

// Holds the controls and builds their layout. The type is complete only in this file, so code that
// needs its members, such as the accessors, has to live here.
struct RecogTuneKeyWidget::Form
{
    QLabel* label_6 = nullptr;
    QLabel* label_2 = nullptr;
    HelpField* hfTune = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* lbTuneSemitones = nullptr;
    QLabel* label_12 = nullptr;
    QSpinBox* spTuneSemitones = nullptr;
    QLabel* label_13 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* lbTuneFrq = nullptr;
    QLabel* label = nullptr;
    QComboBox* cbKeyAccs = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* cbKeyMajMin = nullptr;

    // Creates a control as a child of the form, so Qt deletes it with the panel and the pointers
    // in this struct own nothing.
    template <typename T>
    static T* child(QWidget* form, const char* name)
    {
        auto* w = new T(form);
        w->setObjectName(QLatin1String(name));
        return w;
    }
    static QSpacerItem* indent() { return new QSpacerItem(15, 1, QSizePolicy::Fixed, QSizePolicy::Minimum); }
    static QSpacerItem* stretch() { return new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum); }

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("RecogTuneKeyWidget"));
        form->resize(224, 136);
        auto* verticalLayout_2 = new QVBoxLayout(form);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

        auto* horizontalLayout_3 = new QHBoxLayout;
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        label_6 = child<QLabel>(form, "label_6");
        label_2 = child<QLabel>(form, "label_2");
        hfTune = child<HelpField>(form, "hfTune");
        hfTune->setMinimumSize(16, 16);
        horizontalLayout_3->addWidget(label_6);
        horizontalLayout_3->addWidget(label_2);
        horizontalLayout_3->addItem(stretch());
        horizontalLayout_3->addWidget(hfTune);
        verticalLayout_2->addLayout(horizontalLayout_3);

        // This row reads as a sum: "=", the analysed pitch, "+", the semitone box, "HT". The row
        // after it gives the resulting frequency.
        auto* horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label_10 = child<QLabel>(form, "label_10");
        lbTuneSemitones = child<QLabel>(form, "lbTuneSemitones");
        label_12 = child<QLabel>(form, "label_12");
        spTuneSemitones = child<QSpinBox>(form, "spTuneSemitones");
        label_13 = child<QLabel>(form, "label_13");
        horizontalLayout->addItem(indent());
        horizontalLayout->addWidget(label_10);
        horizontalLayout->addWidget(lbTuneSemitones);
        horizontalLayout->addWidget(label_12);
        horizontalLayout->addWidget(spTuneSemitones);
        horizontalLayout->addWidget(label_13);
        horizontalLayout->addItem(stretch());
        verticalLayout_2->addLayout(horizontalLayout);

        auto* verticalLayout = new QVBoxLayout;
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        auto* horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        label_3 = child<QLabel>(form, "label_3");
        lbTuneFrq = child<QLabel>(form, "lbTuneFrq");
        horizontalLayout_2->addItem(indent());
        horizontalLayout_2->addWidget(label_3);
        horizontalLayout_2->addWidget(lbTuneFrq);
        horizontalLayout_2->addItem(stretch());
        verticalLayout->addLayout(horizontalLayout_2);
        verticalLayout_2->addLayout(verticalLayout);

        label = child<QLabel>(form, "label");
        verticalLayout_2->addWidget(label);

        auto* horizontalLayout_4 = new QHBoxLayout;
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        auto* horizontalLayout_5 = new QHBoxLayout;
        horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
        horizontalLayout_5->setSpacing(2);
        cbKeyAccs = child<QComboBox>(form, "cbKeyAccs");
        label_4 = child<QLabel>(form, "label_4");
        cbKeyMajMin = child<QComboBox>(form, "cbKeyMajMin");
        horizontalLayout_5->addWidget(cbKeyAccs);
        horizontalLayout_5->addWidget(label_4);
        horizontalLayout_5->addWidget(cbKeyMajMin);
        horizontalLayout_4->addItem(indent());
        horizontalLayout_4->addLayout(horizontalLayout_5);
        horizontalLayout_4->addItem(stretch());
        verticalLayout_2->addLayout(horizontalLayout_4);

        // Form is not a QObject and has no tr of its own; the context is named here so the texts
        // are looked up under the panel's class.
        const auto tr = [](const char* s) { return QCoreApplication::translate("RecogTuneKeyWidget", s); };
        form->setWindowTitle(tr("Form"));
        label_6->setText(tr("<b>Stimmung:</b>"));
        label_2->setText(tr("Kammerton a'"));
        label_10->setText(tr("="));
        // The X patterns here and in lbTuneFrq are placeholders that updateGui replaces.
        lbTuneSemitones->setText(tr("440 Hz + X.XX HT"));
        label_12->setText(tr("+"));
        label_13->setText(tr("HT"));
        label_3->setText(tr("="));
        lbTuneFrq->setText(tr("XXX.X Hz"));
        label->setText(tr("<b>Tonart:</b>"));
        label_4->setText(tr("-"));
    }
};

RecogTuneKeyWidget::RecogTuneKeyWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    // The group drives both combo boxes and reports a change as one key through si_keyChanged; the
    // panel is its parent.
    m_group = new CMusicKeyGuiGroup(m_form->cbKeyAccs, m_form->cbKeyMajMin, this);
    // Two octaves down to two octaves up.
    m_form->spTuneSemitones->setRange(-24, 24);
    // With tracking off, typing 12 reports one change when the entry is finished, not a 1 and then
    // a 12, each of which would file an operation.
    m_form->spTuneSemitones->setKeyboardTracking(false);
    connect(m_form->spTuneSemitones, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &RecogTuneKeyWidget::on_spTuneSemitones);
    connect(m_group, &CMusicKeyGuiGroup::si_keyChanged, this, &RecogTuneKeyWidget::on_keyChanged);
    setTitle(tr("Stimmung und Tonart"));
    setTitleToolTip(tr("Stimmung und Tonart einstellen"));
    setExpanded(true);
    m_form->hfTune->setHelpText(tr("<p>HT = Halbtöne</p><p>Indem Sie die Stimmung ändern, können Sie das gesamte "
                                   "Notenbild transponieren.</p><p><a href='help:///tabScore2'>Details</a></p>"));
    hide();
}

// Defined here because the unique_ptr can delete Form only where that type is complete.
RecogTuneKeyWidget::~RecogTuneKeyWidget() = default;

// This and the next four accessors hand out controls that the panel still owns; callers must not
// delete them.
QLabel* RecogTuneKeyWidget::tuneSemitonesLabel() const
{
    return m_form->lbTuneSemitones;
}

QLabel* RecogTuneKeyWidget::tuneFrqLabel() const
{
    return m_form->lbTuneFrq;
}

QSpinBox* RecogTuneKeyWidget::tuneSemitonesBox() const
{
    return m_form->spTuneSemitones;
}

QComboBox* RecogTuneKeyWidget::keyAccsBox() const
{
    return m_form->cbKeyAccs;
}

QComboBox* RecogTuneKeyWidget::keyMajMinBox() const
{
    return m_form->cbKeyMajMin;
}

double RecogTuneKeyWidget::analysedStdPitch(const RecogDoc& doc)
{
    const double hz = doc.toneAreaData().stdPitchFrq();
    // A pitch that is NaN, infinite, zero or negative is replaced by 440 Hz, so the label and the
    // calculation in on_spTuneSemitones have a usable base.
    return std::isfinite(hz) && hz > 0.0 ? hz : 440.0;
}

void RecogTuneKeyWidget::updateGui(RecogView* view, int)
{
    // Past this line both pointers are set, so the document can be used unchecked.
    if (!bindRecogPanel(this, view, m_view, m_doc))
        return;
    m_form->lbTuneSemitones->setText(Wave_formatStdPitchFrq(analysedStdPitch(*m_doc), tr("HT")));
    {
        // Unblocked, a changed value would run on_spTuneSemitones and file an operation just for
        // showing the document.
        const QSignalBlocker block(m_form->spTuneSemitones);
        m_form->spTuneSemitones->setValue(m_doc->stdPitchTranspose());
    }
    // The pitch in force, with one decimal, as opposed to the analysed pitch shown above it.
    m_form->lbTuneFrq->setText(tr("%1 Hz").arg(QString::number(m_doc->stdPitch(), 'f', 1)));
    // Blocks the group's own signals until the end of the function, so setKey does not reach
    // on_keyChanged.
    const QSignalBlocker block(m_group);
    m_group->setKey(m_doc->result().key);
}

void RecogTuneKeyWidget::on_spTuneSemitones(int nValue)
{
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    // The new pitch is worked out from the analysed one, so successive changes do not add up:
    // going to 12 and then to 0 returns to the analysed pitch. One octave up, a ratio of 2, takes
    // 440 Hz to 880 Hz.
    const double hz = analysedStdPitch(*m_doc) * semitonesToRatio(nValue);
    // The editor gets the address of this copy, and what it leaves there is set as the view's
    // selection at the end.
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpStdPitchFrq(m_doc, sel, hz);
    m_doc->editor()->execOpChanged(op, tr("Stimmung"), &sel);
    m_view->setSelection(sel, true, 127);
}

void RecogTuneKeyWidget::on_keyChanged(const CMusicKey& key)
{
    // Needs a view for the selection, and a document with an editor to run the operation; if one
    // is lacking, the change is not filed.
    if (!m_view || !m_doc || !m_doc->editor())
        return;
    RecogSel sel = m_view->selection();
    // Takes the same path as a pitch change, but as an undo step named "Tonart".
    auto* op = new RecogOpMusicKey(m_doc, sel, key);
    m_doc->editor()->execOpChanged(op, tr("Tonart"), &sel);
    m_view->setSelection(sel, true, 127);
}
