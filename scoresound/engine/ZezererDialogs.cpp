/*
 * Provides list-based Qt dialogs and the lookup of names and icons for sounds. Both dialogs build
 * their widgets in the constructor, leave ownership to their Qt parents and share one helper for
 * the help button, which turns a click into the Help signal of the library's global object. The
 * chooser merely reports a row, whose meaning is up to the caller. The soundfont dialog fills its
 * list from a folder scan; adding a file copies it into the user's folder and scans again, so the
 * list follows the disk. Icons sit in one shared map that setIcon fills and icon reads.
 */
#include "ZezererDialogs.h"

#include "records/ScoreSoundRecords.h"
#include "ZezererObject.h"
#include "ZezererSoundfonts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZezererDialogs {

namespace {

// Indexed by the zero-based program number, so the order must stay as it is. The size is fixed at
// 128: a dropped entry would still compile and leave a null pointer at the end.
const char* const gmNames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box",
    "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ",
    "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass",
    "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1", "Slap Bass 2",
    "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings",
    "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1", "String Ensemble 2",
    "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Choir", "Orchestra Hit", "Trumpet",
    "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
    "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba",
    "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum",
    "Melodic Tom", "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore",
    "Bird Tweet", "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// The first call creates the map, so it does not depend on the order in which static objects of
// different source files are constructed.
QHash<int, QIcon>& icons()
{
    static QHash<int, QIcon> map;
    return map;
}

// The box owns the returned button. The lambda keeps its own copy of target, because the caller's
// string may be gone by the time the user clicks.
QPushButton* addHelpButton(QDialogButtonBox* box, const QString& target)
{
    QPushButton* help = box->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("buHelp"));
    QObject::connect(help, &QPushButton::clicked,
                     [target] { emit Zezerer::zezererObject::instance()->Help(target); });
    return help;
}

} // namespace

// Programs 128 to 255 repeat the names of the lower half: 130 gives 130 % 128 = 2, Electric Grand
// Piano. Below 0 or above 256 the result is a null string.
QString programName(int program)
{
    if (program == 256)
        return QObject::tr("Schlagzeug");
    if (program >= 0 && program < 128)
        return QString::fromLatin1(gmNames[program]);
    if (program >= 128 && program < 256)
        return QString::fromLatin1(gmNames[program % 128]);
    return QString();
}

// An unknown id yields a default-constructed icon and adds no entry to the map.
QIcon icon(int id)
{
    return icons().value(id);
}

// A second call with the same id replaces the earlier icon.
void setIcon(int id, const QIcon& i)
{
    icons().insert(id, i);
}

ChooserDialog::ChooserDialog(QWidget* parent, const QString& title, const QStringList& entries, int current,
                             const QString& helpTarget)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwEntries"));
    m_list->addItems(entries);
    // With four entries only 0 to 3 preset a row; -1 or 4 is skipped and the dialog opens without
    // a preset choice.
    if (current >= 0 && current < entries.size())
        m_list->setCurrentRow(current);
    layout->addWidget(m_list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    addHelpButton(box, helpTarget);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click counts as choosing and pressing OK; the clicked entry is already the current
    // row, so chosenRow returns it.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Reads the list as it stands, whether the dialog was accepted or cancelled, so the caller has to
// look at the dialog's result first.
int ChooserDialog::chosenRow() const
{
    return m_list->currentRow();
}

SoundfontDialog::SoundfontDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Soundfonts"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Gefundene Soundfonts (Ordner: %1)")
                                 .arg(ZezererSoundfonts::folders().join(QStringLiteral(", "))),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwSoundfonts"));
    layout->addWidget(m_list);
    // Close carries the reject role, so rejected is the signal that ends this dialog. Nothing is
    // left to confirm, since files are copied as soon as they are added.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role neither accepts nor rejects, so the dialog stays open and several files can
    // be added in turn.
    QPushButton* add = box->addButton(tr("Hinzufügen..."), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("buAdd"));
    addHelpButton(box, QStringLiteral("configPlayback"));
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Soundfont hinzufügen"), QString(),
                                                          tr("Soundfonts (*.sf2 *.sf3)"));
        // Empty when the user cancels the file picker.
        if (file.isEmpty())
            return;
        QString error;
        if (!addSoundfont(file, error))
            QMessageBox::warning(this, windowTitle(), error);
    });
    refill();
}

// Each scan gives the whole set, so the old rows go first; otherwise every refill would list the
// soundfonts again.
void SoundfontDialog::refill()
{
    m_list->clear();
    const auto found = ZezererSoundfonts::scan();
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        m_list->addItem(it.key() + QStringLiteral("  (") + it.value() + QLatin1Char(')'));
}

bool SoundfontDialog::addSoundfont(const QString& file, QString& error)
{
    const QString folder = ZezererSoundfonts::userFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = tr("Der Ordner %1 kann nicht angelegt werden.").arg(folder);
        return false;
    }
    // Only the file name is kept: /a/b/piano.sf2 becomes piano.sf2 in the user's folder.
    const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
    // An installed soundfont is not overwritten, even if the new file has other contents.
    if (QFileInfo::exists(target)) {
        error = tr("Ein Soundfont dieses Namens ist schon vorhanden: %1").arg(target);
        return false;
    }
    // Copied beside its place and renamed only when complete.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy refuses to write over an existing file, so a remnant of an interrupted copy
    // would block every later attempt.
    QFile::remove(part);
    // The rename runs only after a full copy. It does not replace an existing file either, so a
    // target that has appeared meanwhile makes this step fail.
    if (!QFile::copy(file, part) || !QFile::rename(part, target)) {
        QFile::remove(part);
        error = tr("Der Soundfont kann nicht nach %1 kopiert werden.").arg(target);
        return false;
    }
    refill();
    return true;
}

} // namespace ZezererDialogs
