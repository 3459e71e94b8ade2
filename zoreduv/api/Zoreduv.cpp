/*
 * Forwards the host's calls to one shared implementation and counts the facade objects that keep
 * it alive. Every constructor goes through attach, which creates the implementation for the first
 * object, and the destructor deletes it with the last. In between, note-input calls go to the
 * implementation's input state, host signals leave through its site object, and scenes are built
 * by free functions. The pointer and the counter are plain static data without a lock, so creating
 * and destroying facades must not happen on several threads at once.
 */
#include "api/Zoreduv.h"

#include "api/ZoreduvImpl.h"
#include "base/ClavAlteration.h"
#include "base/SMuFLCodeTable.h"
#include "base/ZoreduvColors.h"
#include "base/ZoreduvPropsGeneral.h"
#include "items/FifthsGraphicsScene.h"
#include "items/passes/PreviewScenes.h"
#include "python/ZoreduvScriptInfo.h"
#include "scoreedit/ZoreduvInputState.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include "ZuroridiVersion.h"

#include <QColor>
#include <QGraphicsScene>
#include <QIcon>

// Set while facades are alive and null otherwise. The member functions dereference it without a
// test, which holds because a living facade has already attached.
ZoreduvImpl* Zoreduv::ms_pImpl = nullptr;
int Zoreduv::ms_nNumInst = 0;

Zoreduv::Zoreduv()
{
    attach(QStringLiteral("de"), QString());
}

Zoreduv::Zoreduv(const QString& language)
{
    attach(language, QString());
}

Zoreduv::Zoreduv(const QString& language, const QString& pluginsDir)
{
    attach(language, pluginsDir);
}

// The language passed here has no effect, because the object being copied already keeps an
// implementation alive.
Zoreduv::Zoreduv(const Zoreduv& /*other*/)
{
    // A copy is one more user of the same implementation.
    attach(QStringLiteral("de"), QString());
}

// Destroying the only facade and creating another one later starts with a new implementation, so a
// host that wants to keep its settings and open documents holds one facade for its whole run.
Zoreduv::~Zoreduv()
{
    --ms_nNumInst;
    if (ms_nNumInst == 0) {
        delete ms_pImpl;
        ms_pImpl = nullptr;
    }
}

// The counter must not change here: both objects have attached already, and each will detach once
// in its own destructor.
Zoreduv& Zoreduv::operator=(const Zoreduv& /*other*/)
{
    return *this;
}

// Language and plug-in folder count only for the first object. After Zoreduv("en"), a second
// Zoreduv("de") just raises the counter from 1 to 2, and the implementation created with "en"
// stays in use.
void Zoreduv::attach(const QString& language, const QString& pluginsDir)
{
    if (ms_nNumInst == 0)
        ms_pImpl = new ZoreduvImpl(language, pluginsDir);
    // Raised only after the implementation is complete, so an exception from its constructor
    // leaves the counter at 0 and the next facade tries again. Code that runs inside that
    // constructor still finds ms_pImpl null.
    ++ms_nNumInst;
}

// ---- identity, folders, logging, versions

QString Zoreduv::encodingSoftware() const
{
    return ms_pImpl->encodingSoftware();
}

void Zoreduv::setEncodingSoftware(const QString& software)
{
    ms_pImpl->setEncodingSoftware(software);
}

QString Zoreduv::specialDir(int dir) const
{
    return ms_pImpl->specialDir(dir);
}

void Zoreduv::setSpecialDir(int dir, const QString& path)
{
    ms_pImpl->setSpecialDir(dir, path);
}

QString Zoreduv::language() const
{
    return ms_pImpl->language();
}

QString Zoreduv::pluginsDir() const
{
    return ms_pImpl->pluginsDir();
}

bool Zoreduv::isExtendedLogging(bool /*unused*/) const
{
    return ZoreduvImpl::isExtendedLogging();
}

void Zoreduv::setExtendedLogging(bool on)
{
    ZoreduvImpl::setExtendedLogging(on);
}

QString Zoreduv::version()
{
    return QStringLiteral("%1.%2.%3.%4").arg(9).arg(1).arg(12).arg(0);
}

QString Zoreduv::maxZrdxVersion()
{
    return QStringLiteral("5.2");
}

QString Zoreduv::quazipVersion()
{
    // The macro has to expand to a string literal, because QStringLiteral builds its data at
    // compile time.
    return QStringLiteral(ZOREDUV_QUAZIP_VERSION);
}

QString Zoreduv::zuroridiVersion()
{
    return QString::fromLatin1(Zuroridi::versionText());
}

QString Zoreduv::xpdfVersion() const
{
    return ms_pImpl->xpdfVersion();
}

QString Zoreduv::dezivudozVersion() const
{
    return ms_pImpl->dezivudozVersion();
}

QString Zoreduv::rororizideraVersion() const
{
    return ms_pImpl->rororizideraVersion();
}

QString Zoreduv::lastError() const
{
    return ms_pImpl->lastError();
}

QStringList Zoreduv::lastSaveLosses() const
{
    return ms_pImpl->lastSaveLosses();
}

bool Zoreduv::runPyScript(const QString& path, ZoreduvView* view)
{
    return ms_pImpl->runPyScript(path, view);
}

bool Zoreduv::showScriptHelpFile(const QString& path)
{
    return ms_pImpl->showScriptHelpFile(path);
}

void Zoreduv::setActiveView(ZoreduvView* view)
{
    ms_pImpl->setActiveView(view);
}

void Zoreduv::getScriptDescription(const QString& path, QString& title, QString& description, QIcon& icon) const
{
    // Goes to a free function and not through the implementation; the three references are there
    // to receive the results.
    scriptDescription(path, title, description, icon);
}

QString Zoreduv::getScriptHelpFile(const QString& path) const
{
    return scriptHelpFile(path);
}

QString Zoreduv::mimeTypeForFile(const QString& fileName)
{
    return ZoreduvImpl::mimeTypeForFile(fileName);
}

// ---- styles

void Zoreduv::initStyles()
{
    ms_pImpl->initStyles();
}

QStringList Zoreduv::styleNames() const
{
    return ms_pImpl->styleNames();
}

// Returns a copy, so changes take effect only when the whole object is handed back through
// setPropsGeneral. Library code reads the properties by reference through LibraryContext.
ZoreduvPropsGeneral Zoreduv::propsGeneral() const
{
    return ms_pImpl->propsGeneral();
}

void Zoreduv::setPropsGeneral(const ZoreduvPropsGeneral& props)
{
    ms_pImpl->setPropsGeneral(props);
}

// ---- note input

int Zoreduv::curDuration(int level) const
{
    // The note-input functions work on one state for the whole library: a value set through one
    // facade is read by all others and by library code that asks LibraryContext::input().
    return ms_pImpl->input().curDuration(level);
}

void Zoreduv::setCurDuration(STEP step)
{
    ms_pImpl->input().setCurDuration(step);
}

int Zoreduv::dotState() const
{
    return ms_pImpl->input().dotState();
}

void Zoreduv::setDotState(int kind)
{
    ms_pImpl->input().setDotState(kind);
}

int Zoreduv::curAlteration() const
{
    return ms_pImpl->input().curAlteration();
}

void Zoreduv::setCurAlteration(int alteration)
{
    ms_pImpl->input().setCurAlteration(alteration);
}

int Zoreduv::octaveShift() const
{
    return ms_pImpl->input().octaveShift();
}

void Zoreduv::setOctaveShift(int shift)
{
    ms_pImpl->input().setOctaveShift(shift);
}

int Zoreduv::keyboardShift() const
{
    return ms_pImpl->input().keyboardShift();
}

QString Zoreduv::keyboardMessage() const
{
    return ms_pImpl->input().keyboardMessage();
}

bool Zoreduv::chordMode() const
{
    return ms_pImpl->input().chordMode();
}

void Zoreduv::setChordMode(bool on)
{
    ms_pImpl->input().setChordMode(on);
}

bool Zoreduv::mouseMode() const
{
    return ms_pImpl->input().mouseMode();
}

void Zoreduv::setMouseMode(bool on)
{
    ms_pImpl->input().setMouseMode(on);
}

bool Zoreduv::tinkleMode() const
{
    return ms_pImpl->input().tinkleMode();
}

void Zoreduv::setTinkleMode(bool on)
{
    ms_pImpl->input().setTinkleMode(on);
}

bool Zoreduv::durationScale() const
{
    return ms_pImpl->input().durationScale();
}

void Zoreduv::setDurationScale(bool on)
{
    ms_pImpl->input().setDurationScale(on);
}

int Zoreduv::noteScale() const
{
    return ms_pImpl->input().noteScale();
}

void Zoreduv::setNoteScale(int scale)
{
    ms_pImpl->input().setNoteScale(scale);
}

QStringList Zoreduv::noteScales()
{
    QStringList scales;
    // Entry i of the list belongs to scale i. Only the first seven characters, the note-name keys,
    // are taken; anything after them in the key string is dropped.
    for (int i = 0; i < ZoreduvInputState::noteScaleCount; ++i)
        scales.append(ZoreduvInputState::noteScaleKeys(i).left(7));
    return scales;
}

Zoreduv::FillerConditions Zoreduv::fillersActive() const
{
    return ms_pImpl->input().fillersActive();
}

void Zoreduv::setFillersActive(FillerConditions fillers)
{
    ms_pImpl->input().setFillersActive(fillers);
}

QList<Qt::KeyboardModifiers> Zoreduv::allowedNoteModifiers() const
{
    return ms_pImpl->input().allowedNoteModifiers();
}

void Zoreduv::setAllowedNoteModifiers(const QList<Qt::KeyboardModifiers>& modifiers)
{
    ms_pImpl->input().setAllowedNoteModifiers(modifiers);
}

ClavAlteration Zoreduv::clavAlteration() const
{
    return ms_pImpl->input().clavAlteration();
}

void Zoreduv::setClavAlteration(const ClavAlteration& alteration)
{
    ms_pImpl->input().setClavAlteration(alteration);
}

// Halving rounds down, so a value between two powers of two counts as the lower one: 6 becomes 3,
// then 1, and gives 2, just as 4 does. The limit ends the loop early for large values: 512 stops
// at step 8 with n still at 2.
int Zoreduv::intDurToStep(int n)
{
    int step = 0;
    while (n > 1 && step < 8) {
        n /= 2;
        ++step;
    }
    return step;
}

// Reverses intDurToStep for the powers of two from 1 to 256, so STEP_EIGHTH gives 8. STEP_BREVE is
// -1 and is raised to 0, which gives 1 as for a whole note. Without the lower limit the shift
// count could be negative, which C++ leaves undefined.
int Zoreduv::stepToIntDur(STEP step)
{
    const int s = qBound(0, int(step), 8);
    return 1 << s;
}

// ---- host signals

QObject* Zoreduv::qobj() const
{
    // The same object emits the two signals below and reports the choices made in key scenes, so a
    // host needs only this one object for its connections.
    return ms_pImpl->site();
}

void Zoreduv::stopChord()
{
    // Qt signals are public member functions, so the facade can emit them for the site. Directly
    // connected slots have finished when this call returns.
    emit ms_pImpl->site()->si_stopChord();
}

void Zoreduv::midiOutCmd(int cmd, int val1, int val2, int val3)
{
    emit ms_pImpl->site()->si_midiOutCmd(cmd, val1, val2, val3);
}

// ---- services

bool Zoreduv::clipboardHasNotes() const
{
    return ms_pImpl->clipboardHasNotes();
}

bool Zoreduv::clipboardHasSections() const
{
    return ms_pImpl->clipboardHasSections();
}

ZoreduvColors Zoreduv::colors() const
{
    return ms_pImpl->colors();
}

void Zoreduv::setColors(const ZoreduvColors& colors)
{
    ms_pImpl->setColors(colors);
}

bool Zoreduv::correctSymbolFlags(QTextDocument* document)
{
    return ms_pImpl->correctSymbolFlags(document);
}

int Zoreduv::SMuFLToOndIndex(QChar c)
{
    return SMuFLCodeTable::SMuFLToOndIndex(c);
}

QChar Zoreduv::ondToSMuFL(QChar c)
{
    return SMuFLCodeTable::ondToSMuFL(c);
}

void Zoreduv::setIcon(ZoreduvIcon id, const QIcon& icon)
{
    ms_pImpl->setIcon(id, icon);
}

// ---- scenes

QGraphicsScene* Zoreduv::getKeyScene(int fifths, QColor background, bool showMnemonics)
{
    return getKeyScene2(fifths, background, showMnemonics, QColor(Qt::black), QColor(Qt::blue), false);
}

QGraphicsScene* Zoreduv::getKeyScene2(int fifths, QColor background, bool showMnemonics, QColor textColor,
                                      QColor segmentColor, bool noButtons)
{
    // The site goes along so that the scene can report the user's choices through its signals. The
    // preview scene below is built from its commands alone and gets no site.
    return buildKeyScene(ms_pImpl->site(), fifths, background, showMnemonics, textColor, segmentColor, noButtons);
}

QGraphicsScene* Zoreduv::getPreviewScene(const QList<QVariant>& commands)
{
    return buildPreviewScene(commands);
}
