/*
 * Gives library code access to the one library-wide implementation. Callers get the context from
 * instance(), which answers null while no implementation exists, and the forwarding functions then
 * fetch the implementation through impl() and pass their arguments on unchanged. The pointer is
 * looked up at every call and not cached here, so calls made after the implementation was
 * destroyed and created again reach the new one.
 */
#include "base/LibraryContext.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"

#include <QCursor>

namespace {

// The result is dereferenced below without a test, so the forwarding functions may run only while
// instance() answers non-null.
ZoreduvImpl* impl()
{
    return ZoreduvImpl::instance();
}

} // namespace

// The context object is built at the first call and stays until the process ends; only the answer
// depends on the implementation. Code that may run after the last facade is gone has to ask again
// and not rely on a pointer it kept.
LibraryContext* LibraryContext::instance()
{
    static LibraryContext context;
    return ZoreduvImpl::instance() ? &context : nullptr;
}

// Asks a static function of the implementation class, so unlike the functions that go through
// impl() it needs no living implementation.
bool LibraryContext::isExtendedLogging()
{
    return ZoreduvImpl::isExtendedLogging();
}

QString LibraryContext::specialDir(int dir) const
{
    return impl()->specialDir(dir);
}

QString LibraryContext::encodingSoftware() const
{
    return impl()->encodingSoftware();
}

QString LibraryContext::lastError() const
{
    return impl()->lastError();
}

void LibraryContext::setLastError(const QString& text)
{
    impl()->setLastError(text);
}

bool LibraryContext::readWarnings() const
{
    return impl()->readWarnings();
}

int LibraryContext::undoLimit() const
{
    return impl()->undoLimit();
}

// Unlike the facade's saveDoc, this one also takes the range of systems; the voice extraction
// passes -1 for both ends when it saves a whole part.
bool LibraryContext::saveDoc(ZoreduvDoc* doc, const QString& path, int kind, int* lossCount, bool keepPath, bool noBackup, int firstSystem, int lastSystem)
{
    return impl()->saveDoc(doc, path, kind, lossCount, keepPath, noBackup, firstSystem, lastSystem);
}

RororizideraInterface* LibraryContext::rororizidera() const
{
    return impl()->rororizidera();
}

ZoreduvStyleRegistry& LibraryContext::styles()
{
    return impl()->styles();
}

const ZoreduvStyleRegistry& LibraryContext::styles() const
{
    return impl()->styles();
}

const ZoreduvPropsGeneral& LibraryContext::propsGeneral() const
{
    return impl()->propsGeneral();
}

const QVector<QRect>& LibraryContext::referenceGlyphBoxes() const
{
    return impl()->referenceGlyphBoxes();
}

bool LibraryContext::tempoDisplay() const
{
    return impl()->tempoDisplay();
}

// Hands out the same state that the facade's note-input functions read and set, so a change on
// either side is seen by the other.
ZoreduvInputState& LibraryContext::input()
{
    return impl()->input();
}

const ZoreduvInputState& LibraryContext::input() const
{
    return impl()->input();
}

ZoreduvQObjSite* LibraryContext::site() const
{
    return impl()->site();
}

void LibraryContext::setKeyboardShift(int shift)
{
    impl()->setKeyboardShift(shift);
}

void LibraryContext::setKeyboardMessage(const QString& message)
{
    impl()->setKeyboardMessage(message);
}

// const covers only the context here: this function and the two cache getters below return
// references through which the caller can change the shared object.
FontTable& LibraryContext::fontTable() const
{
    return impl()->fontTable();
}

FontMetrCache& LibraryContext::fontMetrCache() const
{
    return impl()->fontMetrCache();
}

FontRealMetrCache& LibraryContext::fontRealMetrCache() const
{
    return impl()->fontRealMetrCache();
}

QSize LibraryContext::GetTextExtent(const QString& text, const QFont& font, const TLogFont* descriptor) const
{
    return impl()->GetTextExtent(text, font, descriptor);
}

QPoint LibraryContext::symbolOffset(const ScoreStyleData& style, const QVector<QRect>& boxes, int glyph) const
{
    return impl()->symbolOffset(style, boxes, glyph);
}

void LibraryContext::GetPrinterSizeOffset(QSize* paperSize, QPoint* printableOffset, QSize* resolution, QPrinter* printer)
{
    impl()->GetPrinterSizeOffset(paperSize, printableOffset, resolution, printer);
}

QSize LibraryContext::GetPaperSize(std::string* name)
{
    return impl()->GetPaperSize(name);
}

const ZoreduvColors& LibraryContext::colors() const
{
    return impl()->colors();
}

QIcon LibraryContext::iconByName(const QString& name) const
{
    return impl()->iconByName(name);
}

QCursor LibraryContext::selectionCursor() const
{
    return impl()->selectionCursor();
}

QCursor LibraryContext::multiSelCursor() const
{
    return impl()->multiSelCursor();
}

QCursor LibraryContext::mouseInputCursor(const QString& suffix) const
{
    return impl()->mouseInputCursor(suffix);
}

QCursor LibraryContext::anchorCursor() const
{
    return impl()->anchorCursor();
}

double LibraryContext::selectionCornerRadius() const
{
    return impl()->selectionCornerRadius();
}

bool LibraryContext::staffLineFading() const
{
    return impl()->staffLineFading();
}

void LibraryContext::setStaffLineFading(bool on)
{
    impl()->setStaffLineFading(on);
}

double LibraryContext::screenScale() const
{
    return impl()->screenScale();
}

int LibraryContext::handleSize() const
{
    return impl()->handleSize();
}

int LibraryContext::handlePixelSize() const
{
    return impl()->handlePixelSize();
}

// Uses the icon numbers that Zoreduv::setIcon takes, as handleIcon does.
QIcon LibraryContext::collisionIcon() const
{
    return impl()->iconById(Zoreduv::ZoreduvIconCollision);
}

QIcon LibraryContext::handleIcon() const
{
    return impl()->iconById(Zoreduv::ZoreduvIconHandle);
}
