/*
 * Edits a chord through two clickable keyboards or three combo boxes, shows its symbol and plays
 * it as an arpeggio. m_chord is the central value, with m_chordKeys and m_bassKey as the keys set
 * on the keyboards. Box input and setChord derive the keys from the chord, while key clicks derive
 * the chord from the keys; both then refresh the display and end in emitIfChanged. Playing waits
 * in local event loops, so other methods, even the destructor, can run in the middle of it.
 */
#include "panels/ChordWidget.h"

#include "analysis/PitchHelpers.h"
#include "claviature/Claviature.h"
#include "help/TipHelpField.h"
#include "panels/ChordSoundOutput.h"
#include "recog/CChordRecog.h"
#include "tools/GuiTools.h"
#include "tools/IncludeIcons.h"
#include "tools/PaintTools.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The (diatonic step, alteration) pairs of the tone boxes: C, C#, Db, D,
// D#, Eb, E, F, F#, Gb, G, G#, Ab, A, A#, Bb and the last step.
const int kToneSteps[17][2] = { { 0, 0 },  { 0, 1 }, { 1, -1 }, { 1, 0 },  { 1, 1 },  { 2, -1 },
                                { 2, 0 },  { 3, 0 }, { 3, 1 },  { 4, -1 }, { 4, 0 },  { 4, 1 },
                                { 5, -1 }, { 5, 0 }, { 5, 1 },  { 6, -1 }, { 6, 0 } };

// Spells the 17 entries of kToneSteps in their order. Any notation other than 0 counts as English
// here, the same test that updateBoxes and paintEvent use.
QStringList toneNames(char notation)
{
    QStringList names;
    for (const auto& t : kToneSteps)
        names.append(noteName(notation != 0, t[0], t[1], false));
    return names;
}

QSpacerItem* spacer(int w, int h, QSizePolicy::Policy hp, QSizePolicy::Policy vp)
{
    return new QSpacerItem(w, h, hp, vp);
}

} // namespace

// The widgets are children of the ChordWidget and are deleted by Qt; Form just gives access to
// them.
struct ChordWidget::Form
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* lbTone0 = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* cbTone0 = nullptr;
    QComboBox* cbType = nullptr;
    QToolButton* buPlay = nullptr;
    QToolButton* buDel = nullptr;
    VezEdaviv::Claviature* wiClav1 = nullptr;
    QWidget* wiSlash = nullptr;
    VezEdaviv::Claviature* wiClav0 = nullptr;
    QComboBox* cbToneBass = nullptr;
    VezEdaviv::TipHelpField* hfToneBass = nullptr;
    QLabel* label_3 = nullptr;
    QFrame* line = nullptr;
    QWidget* wiChord = nullptr;
    VezEdaviv::TipHelpField* hfChord = nullptr;
    QLabel* lbDesc = nullptr;

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("ChordWidget"));
        form->resize(247, 235);
        verticalLayout_2 = new QVBoxLayout(form);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

        auto* horizontalLayout_3 = new QHBoxLayout;
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        auto* gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        lbTone0 = new QLabel(form);
        lbTone0->setObjectName(QStringLiteral("lbTone0"));
        gridLayout->addWidget(lbTone0, 0, 0);
        label_2 = new QLabel(form);
        label_2->setObjectName(QStringLiteral("label_2"));
        gridLayout->addWidget(label_2, 0, 1);
        cbTone0 = new QComboBox(form);
        cbTone0->setObjectName(QStringLiteral("cbTone0"));
        gridLayout->addWidget(cbTone0, 1, 0);
        cbType = new QComboBox(form);
        cbType->setObjectName(QStringLiteral("cbType"));
        gridLayout->addWidget(cbType, 1, 1);
        horizontalLayout_3->addLayout(gridLayout);
        horizontalLayout_3->addItem(spacer(5, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* verticalLayout = new QVBoxLayout;
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        auto* horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        buPlay = new QToolButton(form);
        buPlay->setObjectName(QStringLiteral("buPlay"));
        horizontalLayout->addWidget(buPlay);
        buDel = new QToolButton(form);
        buDel->setObjectName(QStringLiteral("buDel"));
        horizontalLayout->addWidget(buDel);
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout->addItem(spacer(20, 2, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_3->addLayout(verticalLayout);
        verticalLayout_2->addLayout(horizontalLayout_3);

        auto* horizontalLayout_4 = new QHBoxLayout;
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        wiClav1 = new VezEdaviv::Claviature(form);
        wiClav1->setObjectName(QStringLiteral("wiClav1"));
        wiClav1->setMinimumSize(30, 20);
        horizontalLayout_4->addWidget(wiClav1);
        horizontalLayout_4->addItem(spacer(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_2->addLayout(horizontalLayout_4);

        auto* horizontalLayout_6 = new QHBoxLayout;
        horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
        // An empty widget that reserves space in the layout. paintEvent draws the slash between
        // chord and bass at its geometry.
        wiSlash = new QWidget(form);
        wiSlash->setObjectName(QStringLiteral("wiSlash"));
        wiSlash->setMinimumSize(5, 5);
        horizontalLayout_6->addWidget(wiSlash);
        horizontalLayout_6->addItem(spacer(2, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_2->addLayout(horizontalLayout_6);

        auto* horizontalLayout_5 = new QHBoxLayout;
        horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
        wiClav0 = new VezEdaviv::Claviature(form);
        wiClav0->setObjectName(QStringLiteral("wiClav0"));
        wiClav0->setMinimumSize(30, 20);
        horizontalLayout_5->addWidget(wiClav0);
        horizontalLayout_5->addItem(spacer(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_2->addLayout(horizontalLayout_5);

        auto* horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        auto* gridLayout_2 = new QGridLayout;
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        cbToneBass = new QComboBox(form);
        cbToneBass->setObjectName(QStringLiteral("cbToneBass"));
        gridLayout_2->addWidget(cbToneBass, 0, 0);
        hfToneBass = new VezEdaviv::TipHelpField(form);
        hfToneBass->setObjectName(QStringLiteral("hfToneBass"));
        hfToneBass->setMinimumSize(16, 16);
        gridLayout_2->addWidget(hfToneBass, 0, 1);
        label_3 = new QLabel(form);
        label_3->setObjectName(QStringLiteral("label_3"));
        gridLayout_2->addWidget(label_3, 1, 0, 1, 2);
        horizontalLayout_2->addLayout(gridLayout_2);
        horizontalLayout_2->addItem(spacer(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_2->addLayout(horizontalLayout_2);

        line = new QFrame(form);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        verticalLayout_2->addWidget(line);

        auto* horizontalLayout_7 = new QHBoxLayout;
        horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
        // Also just reserved space: the chord symbol is painted there by the ChordWidget itself.
        wiChord = new QWidget(form);
        wiChord->setObjectName(QStringLiteral("wiChord"));
        wiChord->setMinimumSize(10, 10);
        horizontalLayout_7->addWidget(wiChord);
        hfChord = new VezEdaviv::TipHelpField(form);
        hfChord->setObjectName(QStringLiteral("hfChord"));
        hfChord->setMinimumSize(16, 16);
        horizontalLayout_7->addWidget(hfChord);
        horizontalLayout_7->setStretch(0, 1);
        verticalLayout_2->addLayout(horizontalLayout_7);

        lbDesc = new QLabel(form);
        lbDesc->setObjectName(QStringLiteral("lbDesc"));
        lbDesc->setWordWrap(true);
        verticalLayout_2->addWidget(lbDesc);
        verticalLayout_2->addItem(spacer(20, 2, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // Item 8 is the expanding spacer added last: items 0 to 4 are the input rows, 5 the line,
        // 6 the symbol row and 7 the description. A row inserted above shifts this index.
        verticalLayout_2->setStretch(8, 1);
        QWidget::setTabOrder(cbTone0, cbType);

        // Form is a plain struct without a tr of its own, so the translation context is named
        // explicitly.
        const auto tr = [](const char* s) { return QCoreApplication::translate("ChordWidget", s); };
        form->setWindowTitle(tr("Form"));
        lbTone0->setText(tr("<p style='font-size: small'>Grundton</p>"));
        label_2->setText(tr("<p style='font-size: small'>Typ</p>"));
        buPlay->setText(tr("play"));
        buDel->setText(tr("del"));
        label_3->setText(tr("<p style='font-size: small'>Basston</p>"));
        lbDesc->setText(tr("<Desc>"));
    }
};

ChordWidget::ChordWidget(QWidget* parent)
    : QWidget(parent)
    , m_form(std::make_unique<Form>())
    , m_chordKeys(24, false)
    , m_chordLitTimes(24, -1.0)
    , m_recog(std::make_unique<CChordRecog>())
{
    // Both chords start out invalid, so there is no change to report until a chord is set.
    m_chord.invalidate();
    m_lastChord.invalidate();
    // Redraws the fading key colours every 20 ms. The timer is started and stopped by on_buPlay
    // and is idle otherwise.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ChordWidget::updateColors);
    m_recog->init();

    m_form->setupUi(this);
    // The numbering runs from the bottom: wiClav0 is the bass keyboard and wiClav1 the chord
    // keyboard above it.
    m_clavBass = m_form->wiClav0;
    m_clavChord = m_form->wiClav1;
    // Tone names may be typed as well as chosen. Without a completer the typed text is not
    // extended to a list entry, and NoInsert stops the Enter key from adding it to the list.
    for (QComboBox* box : { m_form->cbTone0, m_form->cbToneBass }) {
        box->setEditable(true);
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // The text signal fires for each edit as well as for a choice from the list, so the chord
    // follows the typing.
    for (QComboBox* box : { m_form->cbTone0, m_form->cbType, m_form->cbToneBass })
        connect(box, &QComboBox::currentTextChanged, this, &ChordWidget::on_chordBoxesChanged);
    {
        // The connection above already exists, so filling the box without the block would run
        // on_chordBoxesChanged.
        const QSignalBlocker block(m_form->cbType);
        std::vector<int> types;
        CChord::editorTypeOrder(types);
        for (int type : types)
            m_form->cbType->addItem(CChord::editorSuffix(type), type);
        m_form->cbType->setMaxVisibleItems(m_form->cbType->count());
    }

    const int keyHeight = int(std::lround(m_keyWidth * VezEdaviv::Claviature::keyLengthRatio * 0.7));
    const struct
    {
        VezEdaviv::Claviature* clav;
        int low;
        int high;
    } keyboards[] = { { m_clavBass, m_bassLowPitch, m_bassHighPitch },
                      { m_clavChord, m_chordLowPitch, m_chordHighPitch } };
    for (const auto& k : keyboards) {
        k.clav->setPitches(k.low, k.high);
        // The width covers both end pitches, hence the + 1: a range from 48 to 59 would be 12 keys
        // wide.
        k.clav->setFixedSize((k.high - k.low + 1) * m_keyWidth, keyHeight);
        for (int p = k.low; p <= k.high; ++p)
            k.clav->setKeyCursor(p, QCursor(Qt::PointingHandCursor));
    }
    connect(m_clavBass, &VezEdaviv::Claviature::si_keyClicked, this,
            [this](int pitch, Qt::MouseButton button, int) { on_clav0KeyClicked(pitch, button); });
    connect(m_clavChord, &VezEdaviv::Claviature::si_keyClicked, this,
            [this](int pitch, Qt::MouseButton button, int) { on_clav1KeyClicked(pitch, button); });

    m_form->wiSlash->setFixedSize(m_slashWidth, m_slashHeight);
    m_form->wiChord->setFixedHeight(m_symbolHeight);

    m_form->buPlay->setIcon(loadIncludeIcon(QStringLiteral("sound")));
    m_form->buPlay->setToolTip(tr("Vorspielen"));
    connect(m_form->buPlay, &QToolButton::clicked, this, &ChordWidget::on_buPlay);
    m_form->buDel->setIcon(loadIncludeIcon(QStringLiteral("delete")));
    m_form->buDel->setToolTip(tr("Zurücksetzen [Rechte Maustaste]"));
    connect(m_form->buDel, &QToolButton::clicked, this, &ChordWidget::on_buDel);
    m_form->hfToneBass->setHelpText(tr("leer = Grundton"));

    updateColors();
    updateBoxes();
}

ChordWidget::~ChordWidget()
{
    // A running arpeggio waits in a local event loop: it ends, and the play
    // call releases its notes and voice without touching this widget.
    if (m_waitLoop)
        m_waitLoop->quit();
}

// ---------------------------------------------------------------- setters

void ChordWidget::setChord(const CChord& chord)
{
    if (chord == m_chord)
        return;
    m_chord = chord;
    // Comes before the two updates, because updateColors reads the key state that is derived here.
    keysFromChord();
    updateColors();
    updateBoxes();
    emitIfChanged();
}

void ChordWidget::setNotation(char notation)
{
    if (notation == m_notation)
        return;
    m_notation = notation;
    // The notation affects the painted symbol as well as the names in the boxes, so both are
    // refreshed. The chord stays the same and no signal is sent.
    updateColors();
    updateBoxes();
}

void ChordWidget::setKey(int fifths)
{
    if (fifths == m_key)
        return;
    // The key is used to spell and draw the tones and does not transpose anything.
    m_key = fifths;
    updateColors();
    updateBoxes();
}

void ChordWidget::setMusicSigns(bool on)
{
    if (on == m_musicSigns)
        return;
    m_musicSigns = on;
    // Affects just the painted symbol, which updateColors schedules for repainting; the box texts
    // do not depend on it.
    updateColors();
}

void ChordWidget::setToneWhiteColor(const QColor& color)
{
    if (color != m_toneWhiteColor) {
        m_toneWhiteColor = color;
        updateColors();
    }
}

void ChordWidget::setToneBlackColor(const QColor& color)
{
    if (color != m_toneBlackColor) {
        m_toneBlackColor = color;
        updateColors();
    }
}

void ChordWidget::setRootWhiteColor(const QColor& color)
{
    if (color != m_rootWhiteColor) {
        m_rootWhiteColor = color;
        updateColors();
    }
}

void ChordWidget::setRootBlackColor(const QColor& color)
{
    if (color != m_rootBlackColor) {
        m_rootBlackColor = color;
        updateColors();
    }
}

void ChordWidget::setOctaveSepColor(const QColor& color)
{
    if (color != m_octaveSepColor) {
        m_octaveSepColor = color;
        updateColors();
    }
}

void ChordWidget::setScoreSound(VezEdaviv::ScoreSound* sound)
{
    if (sound == m_scoreSound)
        return;
    m_scoreSound = sound;
    m_output = sound ? std::make_shared<ScoreSoundOutput>(sound) : nullptr;
    // Needed because the play button is visible only while there is an output.
    updateColors();
}

void ChordWidget::setSoundOutput(std::shared_ptr<ChordSoundOutput> output)
{
    // Forgotten here so that a later setScoreSound with the former component is not dismissed as
    // unchanged.
    m_scoreSound = nullptr;
    m_output = std::move(output);
    updateColors();
}

void ChordWidget::setSound(const ScoreSoundSound& sound)
{
    // Nothing to refresh: the sound is read when the next playback creates its voice.
    if (sound != m_sound)
        m_sound = sound;
}

void ChordWidget::setStdPitch(double hz)
{
    if (hz != m_stdPitch)
        m_stdPitch = hz;
}

void ChordWidget::setHelpIcon(const QIcon& icon)
{
    m_form->hfToneBass->setHelpIcon(icon);
    m_form->hfChord->setHelpIcon(icon);
}

void ChordWidget::setChordHelpText(const QString& text)
{
    m_form->hfChord->setHelpText(text);
}

void ChordWidget::setPlayToolTip(const QString& text)
{
    m_form->buPlay->setToolTip(text);
}

void ChordWidget::play()
{
    // isVisibleTo asks whether the button would be visible if this widget were, so playing also
    // works while the whole editor is hidden. The button's state stands for the conditions set in
    // updateColors: an output and at least one key.
    if (m_form->buPlay->isVisibleTo(this) && m_form->buPlay->isEnabled())
        on_buPlay();
}

// ------------------------------------------------------------ chord/keys

void ChordWidget::keysFromChord()
{
    // Positions are semitones above the lowest key, and pitch classes are used as such directly.
    // This requires both keyboards to begin at a pitch with class 0.
    m_chordKeys.fill(false);
    if (m_chord.isInvalid()) {
        m_bassKey = -1;
        return;
    }
    m_bassKey = m_chord.bass;
    std::vector<int> tones;
    m_chord.getTones(tones, nullptr);
    // A close voicing from the root up: each further tone in the lowest
    // octave at or above the one before.
    int previous = -1;
    // The tones 9, 0, 4 become the positions 9, 12, 16: 0 lies below 9 and moves up to 12, then 4
    // lies below 12 and moves up to 16.
    for (int pc : tones) {
        int pos = pc;
        while (previous >= 0 && pos < previous)
            pos += 12;
        // A tone above the last key is not shown but still counts as the one before for the next
        // tone.
        if (pos >= 0 && pos < m_chordKeys.size())
            m_chordKeys[pos] = true;
        previous = pos;
    }
}

void ChordWidget::chordFromKeys()
{
    const int n = m_chordKeys.size();
    // The recogniser works on amplitudes, so a set key becomes 1 and the others 0, all with equal
    // weight. Index 0 stands for m_chordLowPitch.
    std::vector<double> ampl(size_t(n), 0.0);
    std::vector<double> weights(size_t(n), 1.0);
    int lowest = -1;
    for (int i = 0; i < n; ++i) {
        if (m_chordKeys[i]) {
            ampl[size_t(i)] = 1.0;
            if (lowest < 0)
                lowest = i;
        }
    }
    CChord result;
    // The lowest set key is passed as a pitch, or -1 when no key is set.
    bool found = m_recog->analyzeChord(m_chordLowPitch, ampl, weights,
                                       lowest >= 0 ? m_chordLowPitch + lowest : -1, result);
    // The result is accepted only if each set key belongs to it. With C, E, G and F sharp set, a
    // result of C major is rejected because F sharp is not one of its tones. Chord tones without a
    // set key are allowed.
    if (found) {
        std::vector<int> tones;
        result.getTones(tones, nullptr);
        for (int i = 0; i < n && found; ++i) {
            if (!m_chordKeys[i])
                continue;
            const int pc = pitchClass(m_chordLowPitch + i);
            bool member = false;
            for (int t : tones)
                member = member || t == pc;
            found = member;
        }
    }
    // Without an accepted result the chord stays invalid, while the keys remain as the user set
    // them and can be completed by further clicks.
    m_chord.invalidate();
    if (found) {
        m_chord = result;
        // A bass key set by the user takes precedence over the bass that the recogniser chose.
        if (m_bassKey >= 0)
            m_chord.bass = m_bassKey;
    }
}

void ChordWidget::emitIfChanged()
{
    if (m_chord == m_lastChord)
        return;
    // Stored before the signal, so that a listener calling back into this widget is compared with
    // the new chord and does not cause a second signal.
    m_lastChord = m_chord;
    emit si_chordChanged(m_chord);
}

// ------------------------------------------------------------------ slots

void ChordWidget::on_chordBoxesChanged()
{
    // The chord stays invalid unless the root, and the bass if given, can be read. A half-typed
    // name therefore clears the keyboards until it makes sense.
    m_chord.invalidate();
    const int root = pitchClassFromName(m_form->cbTone0->currentText().trimmed());
    if (root >= 0) {
        const int type = getComboData(m_form->cbType, 2).toInt();
        const QString bassText = m_form->cbToneBass->currentText().trimmed();
        // An empty bass box means that the root is the bass. Root C with an empty box gives root 0
        // and bass 0; with G in the box the bass is 7.
        if (bassText.isEmpty()) {
            m_chord = CChord(type, root, root);
        } else {
            const int bass = pitchClassFromName(bassText);
            if (bass >= 0)
                m_chord = CChord(type, root, bass);
        }
    }
    keysFromChord();
    // The boxes are left alone here: updateBoxes clears and refills them, which would disturb the
    // text being typed.
    updateColors();
    emitIfChanged();
}

void ChordWidget::afterKeyClick()
{
    chordFromKeys();
    // A recognised chord also lights its bass key, so C, E and G alone bring up a bass. Without
    // one the clicked bass key stays.
    if (m_chord.isValid())
        m_bassKey = m_chord.bass;
    updateColors();
    updateBoxes();
    emitIfChanged();
}

void ChordWidget::on_clav0KeyClicked(int nPitch, Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        on_buDel();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const int offset = nPitch - m_bassLowPitch;
    // Clicking the set bass key again removes it. If the remaining keys form a chord,
    // afterKeyClick sets the bass key again from that chord.
    m_bassKey = offset == m_bassKey ? -1 : offset;
    afterKeyClick();
}

void ChordWidget::on_clav1KeyClicked(int nPitch, Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        on_buDel();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const int index = nPitch - m_chordLowPitch;
    // Protects the access below, as the pitch comes from the keyboard and the key list has a fixed
    // size.
    if (index < 0 || index >= m_chordKeys.size())
        return;
    m_chordKeys[index] = !m_chordKeys[index];
    afterKeyClick();
}

void ChordWidget::on_buDel()
{
    m_chord.invalidate();
    // With an invalid chord this clears the chord keys and the bass key.
    keysFromChord();
    updateColors();
    updateBoxes();
    emitIfChanged();
}

// Waits in a local event loop, so that the colour timer and user input go on working. Returns
// false if the widget was deleted meanwhile; the caller must not touch any member after that.
bool ChordWidget::waitPlaying(double seconds)
{
    QPointer<ChordWidget> self(this);
    QEventLoop loop;
    m_waitLoop = &loop;
    // With a time scale of 1, 0.5 seconds become 500 ms. The loop is the context object, so a
    // pending shot is dropped if the loop has been left earlier.
    QTimer::singleShot(std::max(0, int(std::lround(seconds * m_playTimeScale * 1000.0))), &loop,
                       &QEventLoop::quit);
    loop.exec();
    // Has to come before the member access below, which would write to a deleted object.
    if (!self)
        return false;
    m_waitLoop = nullptr;
    return true;
}

void ChordWidget::on_buPlay()
{
    // A request while an arpeggio runs is ignored.
    if (m_playing || !m_output)
        return;
    // The local copy keeps the output alive when setSoundOutput replaces it, or the widget is
    // deleted, during a wait.
    std::shared_ptr<ChordSoundOutput> output = m_output;
    const int voice = output->createVoice(m_sound);
    if (voice < 0) {
        QMessageBox::critical(this, tr("Akkord vorspielen"), output->errorText(), QMessageBox::Ok);
        return;
    }
    // Converts the standard pitch to thousandths of a semitone relative to 440 Hz, rounded to the
    // nearest: 440 Hz gives 0, 442 Hz gives 79.
    const int shift = int(std::floor(12.0 * std::log2(m_stdPitch / 440.0) * 1000.0 + 0.5));

    struct Note
    {
        int pitch;
        int chordIndex; // -1 for the bass
    };
    // Collected before the first wait, bass first and then upwards, so clicks during the playback
    // do not change what is played.
    QVector<Note> notes;
    if (m_bassKey >= 0)
        notes.append({ m_bassLowPitch + m_bassKey, -1 });
    for (int i = 0; i < m_chordKeys.size(); ++i)
        if (m_chordKeys[i])
            notes.append({ m_chordLowPitch + i, i });

    // Set before the first wait, because another click on the play button can be delivered in
    // there.
    m_playing = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_timer.start();
    QList<int> ids;
    bool alive = true;
    for (const Note& note : notes) {
        // The notes start one by one and are not stopped in between, so they add up to the full
        // chord.
        ids += output->playNotes({ VezEdaviv::NoteRequest{ voice, note.pitch, 100, 0 } }, shift);
        if (note.chordIndex < 0)
            m_bassLitTime = getTime();
        else
            m_chordLitTimes[note.chordIndex] = getTime();
        // Half a second after the bass and a tenth after each chord tone. A bass with three tones
        // takes 0.5 + 0.3 seconds plus the final 0.5, so 1.3 seconds at time scale 1.
        alive = waitPlaying(note.chordIndex < 0 ? 0.5 : 0.1);
        if (!alive)
            break;
    }
    if (alive)
        alive = waitPlaying(0.5);
    // Uses local variables only, so the notes, the voice and the wait cursor are released even
    // when the widget no longer exists.
    output->stopNotes(ids);
    output->deleteVoice(voice);
    QApplication::restoreOverrideCursor();
    if (!alive)
        return;
    // Reached only while the widget exists. The lit times go back to negative, which keyColor
    // takes as not lit, and the last update draws the plain colours.
    m_playing = false;
    m_bassLitTime = -1;
    m_chordLitTimes.fill(-1.0);
    m_timer.stop();
    updateColors();
}

// ---------------------------------------------------------------- display

QColor ChordWidget::keyColor(int pitch, bool root, double litTime, double now) const
{
    const bool black = isBlackKey(pitch);
    QColor color = root ? (black ? m_rootBlackColor : m_rootWhiteColor)
                        : (black ? m_toneBlackColor : m_toneWhiteColor);
    // The blend factor starts at 1 when the note sounds, is 0.5 after one m_fadeHalfLife and 0.25
    // after two. The blended colours differ in their opacity alone.
    if (litTime >= 0) {
        QColor opaque = color;
        opaque.setAlpha(255);
        color = blendColors(std::pow(2.0, -(now - litTime) / m_fadeHalfLife), color, opaque);
    }
    return color;
}

// Refreshes all that depends on the keys and the chord except the boxes. The timer calls it
// repeatedly during playback, so it must neither change the chord nor emit anything.
void ChordWidget::updateColors()
{
    const double now = getTime();
    m_form->lbTone0->setStyleSheet(
        QStringLiteral("color: %1;").arg(m_rootBlackColor.darker(120).name(QColor::HexArgb)));

    for (int p = m_bassLowPitch; p <= m_bassHighPitch; ++p) {
        // Keys that are not set receive the transparent colour, which also replaces a tint from an
        // earlier call.
        QColor color(Qt::transparent);
        if (p - m_bassLowPitch == m_bassKey)
            color = keyColor(p, false, m_bassLitTime, now);
        m_clavBass->setKeyColor(p, color);
    }

    m_clavChord->setOctavSepColor(m_octaveSepColor);
    bool rootSeen = false;
    for (int p = m_chordLowPitch; p <= m_chordHighPitch; ++p) {
        const int i = p - m_chordLowPitch;
        QColor color(Qt::transparent);
        if (m_chordKeys.value(i)) {
            // Only the lowest set key with the root's pitch class gets the root colour. With a
            // root of 0 and the positions 0 and 12 set, just position 0 is marked.
            const bool root = !rootSeen && m_chord.isValid() && pitchClass(p) == m_chord.root;
            rootSeen = rootSeen || root;
            color = keyColor(p, root, m_chordLitTimes.value(i, -1.0), now);
        }
        m_clavChord->setKeyColor(p, color);
    }

    // Schedules paintEvent, which draws the chord symbol; the keyboards get their colours
    // directly.
    update();
    m_form->lbDesc->setText(m_chord.isValid() ? CChord::typeName(m_chord.type) : QString());

    m_form->buPlay->setVisible(bool(m_output));
    // Any set key is enough, so keys that form no known chord can be played too.
    m_form->buPlay->setEnabled(m_bassKey >= 0 || m_chordKeys.contains(true));
}

void ChordWidget::updateBoxes()
{
    const QStringList names = toneNames(m_notation);
    const bool english = m_notation != 0;
    {
        // Clearing and refilling would otherwise call on_chordBoxesChanged with an empty text,
        // which would invalidate the chord being shown.
        const QSignalBlocker block(m_form->cbTone0);
        m_form->cbTone0->clear();
        m_form->cbTone0->addItems(names);
        m_form->cbTone0->setMaxVisibleItems(m_form->cbTone0->count());
        // The box is editable, so a spelling that is missing from the list is still shown as text.
        m_form->cbTone0->setCurrentText(
            m_chord.isValid() ? m_chord.noteNameOf(english, false, m_key, m_chord.root) : QString());
    }
    {
        const QSignalBlocker block(m_form->cbType);
        // Type 2 is preselected without a chord, the same fallback that on_chordBoxesChanged uses.
        const int type = m_chord.isValid() ? m_chord.type : 2;
        const int index = m_form->cbType->findData(type);
        // A type that the box does not offer leaves the previous choice standing.
        if (index >= 0)
            m_form->cbType->setCurrentIndex(index);
    }
    {
        const QSignalBlocker block(m_form->cbToneBass);
        m_form->cbToneBass->clear();
        // The empty first entry lets the user go back to the root as bass.
        m_form->cbToneBass->addItem(QString());
        m_form->cbToneBass->addItems(names);
        m_form->cbToneBass->setMaxVisibleItems(m_form->cbToneBass->count());
        // A bass equal to the root is shown as empty, matching how on_chordBoxesChanged reads the
        // box. Root 0 with bass 7 shows the name of 7.
        m_form->cbToneBass->setCurrentText(m_chord.isValid() && m_chord.bass != m_chord.root
                                               ? m_chord.noteNameOf(english, false, m_key, m_chord.bass)
                                               : QString());
    }
}

void ChordWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine));
    // The geometry of a direct child is in this widget's coordinates, so it can be painted to
    // without conversion. The line runs from bottom left to top right.
    const QRect slash = m_form->wiSlash->geometry();
    painter.drawLine(slash.bottomLeft(), slash.topRight());
    m_chord.draw(&painter, QRectF(m_form->wiChord->geometry()), Qt::black, m_notation != 0, m_musicSigns, m_key);
}
