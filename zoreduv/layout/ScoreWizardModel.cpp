// The score wizard's item model: the instrument tree of the wizard data with
// its 13 columns and roles, the language filter, languages and score order types.
#include "layout/ScoreWizardModel.h"

#include "layout/ScoreWizardItem.h"

#include <QPoint>
#include <QVariantList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool wizardNamed(const XmlNode& node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

// A missing attribute gives a null QString, which compares equal to an empty one; a look-up for an
// empty id therefore also matches an element without "id".
QString wizardText(const XmlNode& node, const char* attribute)
{
    const char* value = node.getAttribute(attribute);
    return value ? QString::fromUtf8(value) : QString();
}

// A missing attribute and text that does not start with a number both give 0. Callers that must
// tell "absent" from 0 test hasAttribute() first, as NumberRole does.
int wizardInt(const XmlNode& node, const char* attribute)
{
    const char* value = node.getAttribute(attribute);
    return value ? std::atoi(value) : 0;
}

// Only the exact text "true" counts; "1", "TRUE" or a missing attribute is false.
bool wizardFlag(const XmlNode& node, const char* attribute)
{
    const char* value = node.getAttribute(attribute);
    return value && std::strcmp(value, "true") == 0;
}

// The first child of element whose "id" is id.
XmlNode wizardChildWithId(const XmlNode& element, const QString& id)
{
    for (XmlNode c = element.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (wizardText(c, "id") == id)
            return c;
    }
    return XmlNode();
}

// Keeps what stands before the first semicolon, so "Kl.;Klar." gives "Kl."; a text without a
// semicolon is returned whole.
QString wizardShortAbbrev(const QString& abbrev)
{
    const int cut = abbrev.indexOf(QLatin1Char(';'));
    return cut >= 0 ? abbrev.left(cut) : abbrev;
}

// Indexed by column number, so the order must match the column cases in instrumentData().
// QT_TRANSLATE_NOOP only marks the texts for extraction; headerData() translates them with tr(),
// which looks them up under the class name given here as context.
const char* const kWizardHeaders[ScoreWizardModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Name, ggf. Transposition"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "ID"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Name"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Abk."),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Standardschlüssel"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Transposition"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "immer ohne Vorzeichen"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Zeilen mit { geklammert"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Liedtext vorgesehen"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "MIDI-Instrument"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Schlagzeug"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Klang"),
    QT_TRANSLATE_NOOP("ScoreWizardModel", "Transposition verbergen"),
};

} // namespace

ScoreWizardModel::ScoreWizardModel(const XmlNode& data, const QString& language, QObject* parent)
    : QAbstractItemModel(parent)
    , m_tree(XmlNode::createTopNode("modelRoot"))
    , m_language(QStringLiteral("en"))
{
    m_data = m_tree.attachChild(data);
    // The root row collects its child elements here, before the language filter runs. That works
    // because the filter deletes instruments inside groups, not the top-level elements, and a
    // group row reads its "instruments" only when child() first creates it.
    m_root.reset(new ScoreWizardItem(m_data.child("instrumentDisplay"), nullptr, 0));
    // m_language is still "en" here, so the requested language is checked against the display
    // languages listed in the "en" entry.
    if (isUsableLanguage(language) && supportedLanguageIDs().contains(language))
        m_language = language;
    const XmlNode display = m_data.child("instrumentDisplay");
    // Must run after the language is settled and before any group row is created, since a row
    // keeps the list of child elements it found at construction.
    for (XmlNode g = display.firstChild("group"); !g.isEmpty(); g = g.nextSibling("group"))
        languageFilterGroup(g);
    const XmlNode instruments = m_data.child("instrumentData");
    for (XmlNode i = instruments.firstChild(); !i.isEmpty(); i = i.nextSibling()) {
        const char* id = i.getAttribute("id");
        // An instrument without an id is filed under the empty key. setScoreType() treats a member
        // without an id the same way.
        m_instruments.insert(QByteArray(id ? id : ""), i);
    }
}

ScoreWizardModel::~ScoreWizardModel() = default;

// Counts UTF-8 bytes, not characters, and lets an empty id pass. Whether the data knows the
// language is a separate question, which only the constructor asks.
bool ScoreWizardModel::isUsableLanguage(const QString& id)
{
    return id.toUtf8().size() <= 3;
}

void ScoreWizardModel::languageFilterGroup(const XmlNode& group)
{
    XmlNode c = group.child("instruments").firstChild();
    while (!c.isEmpty()) {
        // The successor is fetched first because c may be deleted below and could then no longer
        // lead to it.
        XmlNode next = c.nextSibling();
        if (wizardNamed(c, "group")) {
            languageFilterGroup(c);
        } else if (wizardNamed(c, "instrument")) {
            const char* only = c.getAttribute("iflang");
            const char* never = c.getAttribute("iflangnot");
            // Both attributes are searched for the language id as a substring. With "en" current,
            // iflang="de,en" keeps the instrument, iflang="de" drops it and iflangnot="en" drops
            // it; an instrument with neither attribute stays.
            const bool drop = (only && !QString::fromUtf8(only).contains(m_language))
                || (never && QString::fromUtf8(never).contains(m_language));
            if (drop)
                c.deleteNode();
        }
        c = next;
    }
}

// Maps the invalid index to the root row, which lets the other methods treat top-level rows like
// any others. The pointer comes from createIndex() in index() and parent(), so an index is usable
// only while its row exists.
ScoreWizardItem* ScoreWizardModel::getItem(const QModelIndex& index) const
{
    if (index.isValid()) {
        if (auto* item = static_cast<ScoreWizardItem*>(index.internalPointer()))
            return item;
    }
    return m_root.get();
}

QModelIndex ScoreWizardModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount(parent))
        return QModelIndex();
    // child() creates the row on first access, so the tree grows as the views ask for indexes. The
    // row pointer travels in the index and is what getItem() reads back.
    ScoreWizardItem* child = getItem(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ScoreWizardModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    ScoreWizardItem* parentItem = getItem(index)->parent();
    // Top-level rows report no parent, which keeps the root row hidden from views. Other parents
    // are returned in column 0, the only column for which rowCount() reports children.
    if (!parentItem || parentItem == m_root.get())
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int ScoreWizardModel::rowCount(const QModelIndex& parent) const
{
    // Only the first column has children, as the item views expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return getItem(parent)->childCount();
}

int ScoreWizardModel::columnCount(const QModelIndex& /*parent*/) const
{
    return ColumnCount;
}

QVariant ScoreWizardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return tr(kWizardHeaders[section]);
}

QVariant ScoreWizardModel::data(const QModelIndex& index, int role) const
{
    // Passes the display role, InstrumentRowRole and everything from Qt::UserRole up. Qt's other
    // standard roles, such as decoration or tooltip, get an invalid QVariant, so views use their
    // defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != InstrumentRowRole && role < Qt::UserRole))
        return QVariant();
    const XmlNode& element = getItem(index)->element();
    if (wizardNamed(element, "instrument"))
        return instrumentData(element, index.column(), role);
    // A group answers in column 0 only, with its name for every accepted role except
    // InstrumentRowRole. Its other columns, and rows with an element of another name, fall through
    // to an empty string.
    if (wizardNamed(element, "group") && index.column() == 0) {
        if (role == InstrumentRowRole)
            return false;
        return getTranslatedName(element);
    }
    return QString();
}

// Searches the tree in document order, so with duplicate ids the first entry is returned, whereas
// m_instruments holds the last. A null id is treated as an empty one, and no match gives an empty
// node.
XmlNode ScoreWizardModel::firstInstrumentData(const char* id) const
{
    const QByteArray wanted(id ? id : "");
    const XmlNode instruments = m_data.child("instrumentData");
    for (XmlNode i = instruments.firstChild(); !i.isEmpty(); i = i.nextSibling()) {
        const char* own = i.getAttribute("id");
        if (wanted == QByteArray(own ? own : ""))
            return i;
    }
    return XmlNode();
}

// Joins two sources: the display element supplies the id and the transposition, while the texts
// come from the matching "instrumentData" entry and the "transpositions" table. A language without
// an entry leaves the texts empty; there is no fallback to "en".
ScoreWizardModel::Names ScoreWizardModel::instrumentNames(const XmlNode& display, bool fullAbbrev,
                                                          bool withTransposition) const
{
    Names names;
    const XmlNode data = firstInstrumentData(display.getAttribute("id"));
    const XmlNode lang = wizardChildWithId(data.child("translations"), m_language);
    names.name = wizardText(lang, "name");
    names.abbrev = wizardText(lang, "abbrev");
    if (!fullAbbrev)
        names.abbrev = wizardShortAbbrev(names.abbrev);
    if (!withTransposition || !display.hasAttribute("transpose") || wizardFlag(display, "hideTranspose"))
        return names;
    int semitones = wizardInt(display, "transpose");
    // Folds the transposition into one octave, 0 to 11, to find its table entry: -3 becomes 9 and
    // 14 becomes 2. Six steps of 12 cover -72 to 83; a value beyond that stays out of range and is
    // looked up as it is.
    for (int k = 0; k < 6 && (semitones < 0 || semitones > 11); ++k)
        semitones += semitones < 0 ? 12 : -12;
    char element[16];
    // The table's elements are named with at least two digits, so 9 semitones are looked up as
    // "T09" and 10 as "T10".
    std::snprintf(element, sizeof element, "T%2.2d", semitones);
    const XmlNode suffix = wizardChildWithId(m_data.child("transpositions").child(element), m_language);
    // The separating space is added only with a suffix, so a transposition without an entry in
    // this language leaves the plain name.
    if (!suffix.isEmpty()) {
        names.name += QLatin1Char(' ') + wizardText(suffix, "name");
        names.abbrev += QLatin1Char(' ') + wizardText(suffix, "abbrev");
    }
    return names;
}

// The column is decided first and the role second. Columns 1, 4 and 7 to 12 return their value for
// every role, so the custom roles, InstrumentRowRole included, have to be asked in one of the
// other columns, such as column 0.
QVariant ScoreWizardModel::instrumentData(const XmlNode& display, int column, int role) const
{
    const XmlNode data = firstInstrumentData(display.getAttribute("id"));
    const XmlNode staves = data.child("staves");
    const XmlNode sound = data.child("sound");
    const auto clefs = [&staves]() {
        QStringList list;
        for (XmlNode s = staves.firstChild(); !s.isEmpty(); s = s.nextSibling())
            list.append(wizardText(s, "clef"));
        return list;
    };
    // The columns that answer every role alike.
    switch (column) {
    case 1:
        return wizardText(display, "id");
    case 4:
        // Lists one clef per staff in document order, for example "G/F" for two staves; without
        // staves the text is empty.
        return clefs().join(QLatin1Char('/'));
    case 7:
        return wizardInt(staves.child(0), "brace");
    case 8:
        return wizardFlag(data, "lyrics");
    case 9:
        return wizardInt(sound, "midi");
    case 10:
        return wizardFlag(sound, "percussion");
    case 11:
        return wizardText(sound, "generic");
    case 12:
        return wizardFlag(display, "hideTranspose");
    default:
        break;
    }
    // Column 0 shows the name with its transposition, column 2 the bare name. The same switch
    // decides whether the abbreviation roles carry the suffix.
    const bool withTransposition = column == 0;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
        case 2:
            return instrumentNames(display, false, withTransposition).name;
        case 3:
            return instrumentNames(display, false, false).abbrev;
        case 5:
            // Without a transposition the column still answers its int.
            return wizardInt(display, "transpose");
        case 6:
            return wizardFlag(display, "noKey");
        default:
            return QVariant();
        }
    case InstrumentRowRole:
        return true;
    case AbbrevRole:
        return instrumentNames(display, false, withTransposition).abbrev;
    case FullAbbrevRole:
        return instrumentNames(display, true, withTransposition).abbrev;
    case NumberRole:
        // The numbers given by setScoreType() start at 0, so -1 is needed to mark an instrument
        // that has none.
        return data.hasAttribute("number") ? wizardInt(data, "number") : -1;
    case GroupRole:
        return wizardText(data, "group");
    case ClefsRole:
        return clefs();
    case BraceRole:
        return wizardInt(staves.child("staff"), "brace");
    case LyricsRole:
        return wizardFlag(data, "lyrics");
    case OutputAssignmentRole: {
        const XmlNode assignment = sound.child("outputAssignment");
        // No "outputAssignment" element gives an invalid QVariant, while one without children
        // gives a valid empty list; callers can tell the two apart.
        if (assignment.isEmpty())
            return QVariant();
        QVariantList points;
        for (XmlNode a = assignment.firstChild(); !a.isEmpty(); a = a.nextSibling())
            points.append(QPoint(wizardInt(a, "from"), wizardInt(a, "to")));
        return points;
    }
    default:
        return instrumentNames(display, false, withTransposition).name;
    }
}

bool ScoreWizardModel::insertRows(int row, int count, const QModelIndex& parent)
{
    ScoreWizardItem* item = getItem(parent);
    // Everything is checked before beginInsertRows(), because once that is called the change must
    // follow. The column needs its own test, as getItem() returns the same row for every column.
    if (row < 0 || row > item->childCount() || count < 1 || (parent.isValid() && parent.column() != 0))
        return false;
    // Qt expects the last new row, not one past it: 2 rows inserted at 3 are announced as 3 to 4.
    beginInsertRows(parent, row, row + count - 1);
    item->insertChildren(row, count);
    endInsertRows();
    return true;
}

bool ScoreWizardModel::removeRows(int row, int count, const QModelIndex& parent)
{
    ScoreWizardItem* item = getItem(parent);
    if (row < 0 || count < 1 || row + count > item->childCount() || (parent.isValid() && parent.column() != 0))
        return false;
    // Announced while the rows still exist, so that views and persistent indexes can let go of
    // them before removeChildren() deletes the items their pointers refer to.
    beginRemoveRows(parent, row, row + count - 1);
    item->removeChildren(row, count);
    endRemoveRows();
    return true;
}

XmlNode ScoreWizardModel::languageEntry(const QString& language) const
{
    return wizardChildWithId(m_data.child("languages"), language);
}

QStringList ScoreWizardModel::supportedLanguageIDs() const
{
    QStringList ids;
    // The names and ids of the display languages are stored per language, under the entry of the
    // current one. If m_language has no entry, the list is empty.
    const XmlNode listed = languageEntry(m_language).child("displayLanguages");
    for (XmlNode l = listed.firstChild(); !l.isEmpty(); l = l.nextSibling())
        ids.append(wizardText(l, "id"));
    return ids;
}

QString ScoreWizardModel::languageStringFromID(const QString& id) const
{
    return wizardText(wizardChildWithId(languageEntry(m_language).child("displayLanguages"), id), "name");
}

// The id is not compared with the listed languages. An id the data does not know is accepted, and
// later look-ups of translated names then return empty strings.
void ScoreWizardModel::setLanguage(const QString& id)
{
    if (isUsableLanguage(id))
        m_language = id;
}

QStringList ScoreWizardModel::supportedScoreTypeIDs() const
{
    QStringList ids;
    const XmlNode types = m_data.child("scoreOrderTypes");
    for (XmlNode t = types.firstChild(); !t.isEmpty(); t = t.nextSibling())
        ids.append(wizardText(t, "id"));
    return ids;
}

QString ScoreWizardModel::scoreTypeFromID(const QString& id) const
{
    const XmlNode types = m_data.child("scoreOrderTypes");
    for (XmlNode t = types.firstChild("type"); !t.isEmpty(); t = t.nextSibling("type")) {
        if (wizardText(t, "id") == id)
            return getTranslatedName(t);
    }
    return QString();
}

QString ScoreWizardModel::getTranslatedName(const XmlNode& element) const
{
    const XmlNode translations = element.child("translations");
    for (XmlNode l = translations.firstChild("lang"); !l.isEmpty(); l = l.nextSibling("lang")) {
        if (wizardText(l, "id") == m_language)
            return wizardText(l, "name");
    }
    return QString();
}

// Writes "group" and "number" into the instruments' own elements, where firstInstrumentData()
// finds them for GroupRole and NumberRole. The id is stored even if no type has it; nothing is
// numbered then and the result is true.
bool ScoreWizardModel::setScoreType(const QString& id)
{
    m_scoreType = id;
    bool result = true;
    const XmlNode types = m_data.child("scoreOrderTypes");
    for (XmlNode t = types.firstChild("type"); !t.isEmpty(); t = t.nextSibling("type")) {
        if (wizardText(t, "id") != id)
            continue;
        // The count runs on across the groups of a type: groups of 2 and 3 members give 0, 1 and
        // 2, 3, 4. An instrument listed twice keeps the later group and number.
        int k = 0;
        const XmlNode groups = t.child("instrumentGroups");
        for (XmlNode g = groups.firstChild("group"); !g.isEmpty(); g = g.nextSibling("group")) {
            const char* descr = g.getAttribute("descr");
            for (XmlNode member = g.firstChild(); !member.isEmpty(); member = member.nextSibling()) {
                const char* memberId = member.getAttribute("id");
                XmlNode instrument = m_instruments.value(QByteArray(memberId ? memberId : ""));
                if (instrument.isEmpty()) {
                    result = false;
                    // A member without data uses up no number, so the instruments after it close
                    // the gap.
                    continue;
                }
                instrument.updateAttribute("group", descr ? descr : "");
                instrument.updateAttribute("number", QByteArray::number(k).constData());
                ++k;
            }
        }
    }
    return result;
}
