// The voice extraction table: its entries from the score's layout, the name
// checks of part names and the path of a part file. Producing a part file is
// in VoiceExtractionProduce.cpp.
#include "scoredoc/VoiceExtractionTable.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvWidgetTools.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZoreduvVoiceExtractionTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The forbidden characters of a part name besides the control characters.
const QString vxtForbiddenChars = QStringLiteral("<>:\"/\\|?*");

// Without a library context the message is dropped, so callers signal failure through their return
// value as well.
void vxtSetLastError(const QString& text)
{
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setLastError(text);
}

// These are free functions without a class tr(), so the translation context is spelled out;
// changing it would cut the texts off from their translations.
QString vxtTr(const char* text)
{
    return QCoreApplication::translate("VoiceExtractionTable", text);
}

} // namespace

bool ZoreduvVoiceExtractionEntry::isValidNameChar(QChar c)
{
    // The bound lets the space (32) through and rejects a tab (9).
    return c.unicode() >= 32 && !vxtForbiddenChars.contains(c);
}

bool ZoreduvVoiceExtractionEntry::isValidName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!isValidNameChar(c))
            return false;
    }
    return true;
}

QString ZoreduvVoiceExtractionEntry::makeValidName(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("XXX");
    QString valid = name;
    for (QChar& c : valid) {
        if (!isValidNameChar(c))
            c = QLatin1Char('-');
    }
    return valid;
}

VoiceExtractionTable::VoiceExtractionTable(Score* owner)
    : score(owner), wrapper(new ZoreduvVoiceExtractionTable(this))
{
}

VoiceExtractionTable::~VoiceExtractionTable()
{
    delete wrapper;
    wrapper = nullptr;
}

void VoiceExtractionTable::createAll()
{
    // Clearing comes before the score check, so a table without a score ends up empty instead of
    // keeping old entries.
    entries.clear();
    if (!score)
        return;
    const CScoreLayout& layout = score->layout;
    const int n = layout.NStaveLayouts();
    for (int i = 0; i < n; ++i) {
        const CStaveLayout* staff = layout.StaveLayout(i);
        ZoreduvVoiceExtractionEntry entry;
        if (layout.IsNamedPair(i)) {
            // An empty pair name falls back to the abbreviation; if that is empty too,
            // makeValidName gives "XXX".
            const std::wstring& pair = staff->pairName.empty() ? staff->pairAbbrev : staff->pairName;
            entry.name = ZoreduvVoiceExtractionEntry::makeValidName(QString::fromStdWString(pair));
            // The staff keeps its description unaltered, because it is identified by that text;
            // only the entry name is made fit for a file name.
            entry.staves.append(ZoreduvVoiceExtractionStaff(QString::fromStdWString(staff->description), -1));
            entry.staves.append(
                ZoreduvVoiceExtractionStaff(QString::fromStdWString(layout.StaveLayout(i + 1)->description), -1));
            // The second staff of the pair is already in this entry: with three staves and a pair
            // at 0, the entries cover 0 and 1, then 2.
            ++i;
        } else {
            entry.name = ZoreduvVoiceExtractionEntry::makeValidName(QString::fromStdWString(staff->description));
            entry.staves.append(ZoreduvVoiceExtractionStaff(QString::fromStdWString(staff->description), -1));
        }
        entries.append(entry);
    }

    QStringList names;
    names.reserve(entries.size());
    for (const ZoreduvVoiceExtractionEntry& entry : qAsConst(entries))
        names.append(entry.name);
    // This has to follow makeValidName, which can make different names equal: "A/B" and "A:B" both
    // become "A-B", and equal names would give the same file path.
    VezEdaviv::makeUniqueStrings(names, QStringLiteral(" "), QString(), 2, false);
    for (int i = 0; i < entries.size(); ++i)
        entries[i].name = names.at(i);
}

bool VoiceExtractionTable::getEntryFilename(int index, QString& fileName) const
{
    fileName.clear();
    // The index must lie within entries; it is not checked here.
    const QString name = entries.at(index).name;
    // Entries are public and can be renamed after createAll, so the name is checked again.
    if (!ZoreduvVoiceExtractionEntry::isValidName(name)) {
        vxtSetLastError(vxtTr("Der Name '%1' des Stimmenauszugs ist ungültig.").arg(name));
        return false;
    }
    // A missing score gives an empty path and so ends in the same message as an unsaved one.
    const QString path = score ? score->PathName() : QString();
    const bool scoreFile = path.endsWith(QLatin1String(".zrdx"), Qt::CaseInsensitive)
                           || path.endsWith(QLatin1String(".ond"), Qt::CaseInsensitive);
    if (path.isEmpty() || !scoreFile || !QFileInfo(path).isAbsolute()) {
        vxtSetLastError(vxtTr("Bitte speichern Sie die Partitur, bevor Sie diese Funktion nutzen."));
        return false;
    }
    const QFileInfo info(path);
    QString folder;
    // For /a/Trio.v2.zrdx the untranslated default is /a/Trio.v2-Auszüge, as only the last suffix
    // is dropped; a relative folder "parts" gives /a/parts.
    if (props.outputFolder.isEmpty())
        folder = info.path() + QLatin1Char('/') + vxtTr("%1-Auszüge").arg(info.completeBaseName());
    else if (QDir::isRelativePath(props.outputFolder))
        folder = info.path() + QLatin1Char('/') + props.outputFolder;
    else
        folder = props.outputFolder;
    // cleanPath also resolves "..", so the output folder "../parts" beside /a/b/Trio.zrdx leads to
    // /a/parts. Only the path is built; no folder is created.
    fileName = QDir::cleanPath(folder + QLatin1Char('/') + name + QLatin1String(".zrdx"));
    return true;
}
