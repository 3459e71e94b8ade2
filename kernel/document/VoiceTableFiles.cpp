// Template files: a voice table saved as and loaded from a score file of the
// score library.

#include "document/VoiceTable.h"

#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "document/VoiceTablePageText.h"
#include "layout/ZoreduvLayout.h"
#include "scoreedit/ZoreduvDoc.h"
#include "tools/DomToString.h"
#include "tools/Tools.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <memory>

namespace {

// The program's score library: the kernel's, or a facade of our own when no
// kernel runs (tests, tools); facades share the one library implementation.
class VoiceTableFilesLibrary
{
public:
    VoiceTableFilesLibrary()
        : m_library(Kernel::instance() != nullptr ? Kernel::instance()->zoreduv() : nullptr)
    {
        if (m_library == nullptr) {
            m_own.reset(new Zoreduv);
            m_library = m_own.get();
        }
    }
    Zoreduv* operator->() const { return m_library; }
    Zoreduv& get() const { return *m_library; }

private:
    Zoreduv* m_library;
    std::unique_ptr<Zoreduv> m_own;
};

// Hands a score document back to the library on every path.
class VoiceTableFilesDocCloser
{
public:
    VoiceTableFilesDocCloser(Zoreduv& library, ZoreduvDoc* doc) : m_library(library), m_doc(doc) {}
    ~VoiceTableFilesDocCloser()
    {
        if (m_doc != nullptr)
            m_library.closeDoc(m_doc);
    }
    VoiceTableFilesDocCloser(const VoiceTableFilesDocCloser&) = delete;
    VoiceTableFilesDocCloser& operator=(const VoiceTableFilesDocCloser&) = delete;

private:
    Zoreduv& m_library;
    ZoreduvDoc* m_doc;
};

QVector<QDomElement> voiceTableFilesElements(const QDomNodeList& nodes)
{
    QVector<QDomElement> elements;
    for (int i = 0; i < nodes.size(); ++i)
        elements.append(nodes.at(i).toElement());
    return elements;
}

void voiceTableFilesRemoveChild(QDomElement& parent, const QString& name)
{
    const QDomElement child = parent.firstChildElement(name);
    if (!child.isNull())
        parent.removeChild(child);
}

// Brings the layout of a template score into voice-table form: per staff
// one sound per voice, at most two; no single-part, suppression, percussion,
// assignment or automatic-placement settings. False when a staff has no
// sound element at all (its voices cannot be given sounds). kept receives,
// for each sound that stays, the index of the file's sound it came from
// (counted over all staves), fileSounds the number of the file's sounds.
bool voiceTableFilesCleanLayout(QDomDocument& dom, const ZoreduvLayout& layout, QVector<int>& kept, int& fileSounds)
{
    kept.clear();
    fileSounds = 0;
    QDomElement root = dom.documentElement();
    const QDomElement stavesElement = root.firstChildElement(QStringLiteral("staves"));
    QVector<QDomElement> staves;
    for (QDomElement staff = stavesElement.firstChildElement(QStringLiteral("staffLayout")); !staff.isNull();
         staff = staff.nextSiblingElement(QStringLiteral("staffLayout")))
        staves.append(staff);
    const int numStaves = layout.numStaves();
    for (int i = 0; i < staves.size(); ++i) {
        QDomElement& staff = staves[i];
        const int wanted = std::min(i < numStaves ? layout.staffNumVoices(i) : 1, 2);
        QVector<QDomElement> sounds =
            voiceTableFilesElements(staff.elementsByTagName(QStringLiteral("sound")));
        if (sounds.isEmpty())
            return false;
        for (int k = 0; k < wanted; ++k)
            kept.append(fileSounds + std::min(k, int(sounds.size()) - 1));
        fileSounds += sounds.size();
        while (sounds.size() < wanted) {
            const QDomElement last = sounds.last();
            const QDomElement copy = last.cloneNode(true).toElement();
            last.parentNode().insertAfter(copy, last);
            sounds.append(copy);
        }
        while (sounds.size() > wanted) {
            QDomElement last = sounds.takeLast();
            last.parentNode().removeChild(last);
        }
    }
    root.removeAttribute(QStringLiteral("singlePart"));
    for (QDomElement& staff : staves) {
        QDomElement notation = staff.firstChildElement(QStringLiteral("notation"));
        notation.removeAttribute(QStringLiteral("suppressSingle"));
        notation.removeAttribute(QStringLiteral("suppressSingleVoices"));
        for (QDomElement sound : voiceTableFilesElements(staff.elementsByTagName(QStringLiteral("sound")))) {
            sound.removeAttribute(QStringLiteral("percussion"));
            voiceTableFilesRemoveChild(sound, QStringLiteral("entryAssignment"));
            voiceTableFilesRemoveChild(sound, QStringLiteral("outputAssignment"));
        }
    }
    voiceTableFilesRemoveChild(root, QStringLiteral("autoPlacement"));
    return true;
}

// The voice data of the voices that stay after cleaning: a saved table with
// more than two voices in a staff wrote one entry per voice of the file; the
// entries of the voices left out go. Other texts are handed on as they are.
QString voiceTableFilesKeptVoiceData(const QString& json, const QVector<int>& kept, int fileSounds)
{
    if (kept.size() == fileSounds)
        return json;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QJsonArray voices = document.array();
    if (!document.isArray() || voices.size() != fileSounds)
        return json;
    QJsonArray keptVoices;
    for (int index : kept)
        keptVoices.append(voices.at(index));
    return QString::fromUtf8(QJsonDocument(keptVoices).toJson());
}

} // namespace

bool VoiceTable::loadTemplate(const QString& path, int pool, QString& error, QString* layoutText)
{
    VoiceTableFilesLibrary library;
    ZoreduvDoc* doc = library->openDoc(path, QStringLiteral(".zrdx"));
    if (doc == nullptr) {
        error = library->lastError();
        return false;
    }
    const VoiceTableFilesDocCloser closer(library.get(), doc);

    QDomDocument dom;
    if (!dom.setContent(doc->layout()->content())) {
        error = tr("Die Vorlage '%1' enthält kein lesbares Layout.").arg(path);
        return false;
    }
    QVector<int> kept;
    int fileSounds = 0;
    if (!voiceTableFilesCleanLayout(dom, *doc->layout(), kept, fileSounds)) {
        error = tr("Die Vorlage '%1' enthält eine Notenzeile ohne Klang.").arg(path);
        return false;
    }
    VoiceTable table;
    const QString text = domToString(dom, 1);
    table.setLayoutXml(text);

    const QString json = findTemplateVoicesText(*doc, m_voicesMarker);
    if (!json.isNull()) {
        if (!table.applyVoiceData(voiceTableFilesKeptVoiceData(json, kept, fileSounds), pool, error))
            return false;
    } else {
        table.setColors(table.defaultColors());
        table.m_instrPool = pool;
        table.m_voiceValues = QVector<VoiceValues>(table.voiceCount(), VoiceValues(pool));
    }
    *this = table;
    if (layoutText != nullptr)
        *layoutText = text;
    return true;
}

bool VoiceTable::saveTemplate(const QString& path, bool withVoiceData, QString& error) const
{
    VoiceTableFilesLibrary library;
    ZoreduvDoc* doc = library->createEmptyDoc(QStringLiteral("doc"));
    if (doc == nullptr) {
        error = library->lastError();
        return false;
    }
    const VoiceTableFilesDocCloser closer(library.get(), doc);

    ScoreLayoutTemplateParams params;
    params.voices = m_voicesPerStaff;
    doc->layout()->createEmptyTemplate(params, m_layoutXml.toUtf8());
    if (withVoiceData && !insertTemplateVoicesText(*doc, voiceDataText(), error))
        return false;
    if (!library->saveDoc(doc, path, Zoreduv::FileScoreXml3, nullptr, false, true)) {
        error = library->lastError();
        return false;
    }
    return true;
}

QString VoiceTable::voiceDataText() const
{
    QJsonArray voices;
    for (int v = 0; v < m_voiceValues.size(); ++v) {
        QJsonObject voice;
        const QColor color = v < m_voiceColors.size() ? m_voiceColors.at(v) : QColor(Qt::black);
        voice.insert(QStringLiteral("color"), color.name());
        voice.insert(QStringLiteral("instrPool"), m_instrPool);
        voice.insert(QStringLiteral("voiceValues"), m_voiceValues.at(v).toJson(m_instrPool, false));
        voices.append(voice);
    }
    return m_voicesMarker + QLatin1Char('\n') + QString::fromUtf8(QJsonDocument(voices).toJson());
}

namespace {

// A note-value denominator of the duration choices: 1, 2, 4, 8, 16 or 32
// (the largest not above the value).
int clampDenominator(int value)
{
    int d = 1;
    while (d < 32 && d * 2 <= value)
        d *= 2;
    return d;
}

// A volume threshold factor of the threshold sliders (0.02 to 50), or -1 for
// "the transcription's".
double clampThreshold(double value)
{
    if (!(value >= 0.0))
        return -1.0;
    return std::max(0.02, std::min(value, 50.0));
}

// A template's voice data is outside input: every value is brought into the
// range the voice's settings panel offers for it.
void clampToControlRanges(VoiceValues& v)
{
    if (v.type < VoiceValues::Ensemble || v.type > VoiceValues::AccForMel)
        v.type = VoiceValues::Ensemble;
    EnsRecogValues& e = v.ensRecog;
    e.instrGroup = std::max(0, std::min(e.instrGroup, 4));
    e.chordsMaxTones = std::max(2, std::min(e.chordsMaxTones, 10));
    e.chordsMaxInterval = std::max(1, std::min(e.chordsMaxInterval, 24));
    e.chordsOnlyDurMin = clampDenominator(e.chordsOnlyDurMin);
    e.octNums = std::max(-3, std::min(e.octNums, 3));
    e.charactPerc = std::max(-90, std::min(e.charactPerc, 90));
    e.volThreshF = clampThreshold(e.volThreshF);
    VoiceSingingRecog& s = v.singingRecog;
    s.volThreshF = clampThreshold(s.volThreshF);
    s.details = s.details < 0 ? -1 : std::min(s.details, 40);
    s.octNums = std::max(-3, std::min(s.octNums, 3));
    VoiceAccForMelParams& a = v.accForMel;
    a.maxTones = std::max(1, std::min(a.maxTones, 10));
    a.maxInterval = std::max(1, std::min(a.maxInterval, 24));
    a.onlyDurMin = clampDenominator(a.onlyDurMin);
}

} // namespace

bool VoiceTable::applyVoiceData(const QString& json, int pool, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    const QJsonArray voices = document.array();
    bool wellFormed = parseError.error == QJsonParseError::NoError && document.isArray() &&
                      voices.size() == m_voiceCount;
    for (int v = 0; wellFormed && v < voices.size(); ++v)
        wellFormed = voices.at(v).isObject() && voices.at(v).toObject().value(QStringLiteral("color")).isString();
    if (!wellFormed) {
        error = tr("Die Stimmdaten der Vorlage sind beschädigt: erwartet wird eine Liste mit einem Eintrag je "
                   "Stimme (%1).")
                    .arg(m_voiceCount);
        return false;
    }
    QVector<QColor> colors;
    QVector<VoiceValues> values;
    for (int v = 0; v < m_voiceCount; ++v) {
        const QJsonObject voice = voices.at(v).toObject();
        colors.append(QColor(voice.value(QStringLiteral("color")).toString()));
        int voicePool = 0;
        readJsonInt(voice, QStringLiteral("instrPool"), voicePool);
        if (voicePool != pool) {
            error = tr("Die zu ladende Vorlage ist mit dem aktuellen Projekt nicht kompatibel, weil sie auf "
                       "abweichenden Instrumenten im Tonteppich basiert. Legen Sie ggf. das Projekt mit einer "
                       "anderen Einstellung an, um die Vorlage laden zu können.");
            return false;
        }
        VoiceValues value(pool);
        value.fromJson(voice.value(QStringLiteral("voiceValues")), pool);
        clampToControlRanges(value);
        values.append(value);
    }
    m_instrPool = pool;
    m_voiceValues = values;
    setColors(colors);
    return true;
}
