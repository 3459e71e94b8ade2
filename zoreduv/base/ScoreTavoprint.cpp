/*
 * Turns a constant table of names and millimetre sizes into QPageSize objects, translating the
 * names at the time of the call.
 */
#include "base/ScoreTavoprint.h"

#include <QCoreApplication>
#include <QSizeF>

namespace {

struct ServiceFormat
{
    const char *name;
    int width;
    int height;
};

// QT_TRANSLATE_NOOP only marks the texts for extraction; tr() looks them up later, so the context
// written here must match the one in tr().
const ServiceFormat kServiceFormats[] = {
    {QT_TRANSLATE_NOOP("ScoreTavoprint", "rizarudezora: Klavierauszug"), 196, 276},
    {QT_TRANSLATE_NOOP("ScoreTavoprint", "rizarudezora: A4"), 216, 303},
    {QT_TRANSLATE_NOOP("ScoreTavoprint", "rizarudezora: Concert"), 234, 311},
    {QT_TRANSLATE_NOOP("ScoreTavoprint", "rizarudezora: B4"), 256, 359},
    {QT_TRANSLATE_NOOP("ScoreTavoprint", "rizarudezora: A3"), 303, 426},
    {QT_TRANSLATE_NOOP("ScoreTavoprint", "rizarudezora: Dirigierpartitur"), 321, 466},
};

} // namespace

QList<QPageSize> ScoreTavoprint::paperSizes()
{
    QList<QPageSize> sizes;
    // ExactMatch keeps Qt from replacing a size by a standard one that is merely close.
    for (const ServiceFormat &f : kServiceFormats)
        sizes.append(QPageSize(QSizeF(f.width, f.height), QPageSize::Millimeter, tr(f.name),
                               QPageSize::ExactMatch));
    return sizes;
}

QString ScoreTavoprint::tr(const char *sourceText, const char *disambiguation, int n)
{
    return QCoreApplication::translate("ScoreTavoprint", sourceText, disambiguation, n);
}
