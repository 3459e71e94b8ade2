// The variants of the built-in arrangements: added singing and
// instrumental-melody staves over a plain template file.

#include "document/VoiceTable.h"

#include "document/VoiceColorPalette.h"
#include "tools/DomToString.h"

#include <QDomDocument>
#include <QDomElement>
#include <QtMath>

namespace {

// One added staff as layout text, written with single quotes.
QString voiceTableVariantStaff(const QString& description, const QString& abbrev, const QString& clef,
                               int top, const QString& instr, const QString& genericSound, const QColor& color)
{
    // The names are translated texts, so markup characters in them are escaped before they are put
    // into the XML.
    const QString name = description.toHtmlEscaped();
    const QString shortName = abbrev.toHtmlEscaped();
    // The arg call with all seven strings fills the places in one pass, so a percent sign inside a
    // name is not taken for a further place. color.name() has the form #rrggbb; mid(1) drops the
    // hash sign.
    return QStringLiteral("<staffLayout description='%1'><notation defaultClef='%2'>"
                          "<barlines mode='internal' from='3' to='7'/></notation>"
                          "<distances top='%3' bottom='5'/>"
                          "<instrument name='%1' abbrev='%4'><name>%1</name><abbrev>%4</abbrev></instrument>"
                          "<sound instr='%5' volume='127' genericSound='%6' _color='%7'/></staffLayout>")
        .arg(name, clef, QString::number(top), shortName, instr, genericSound, color.name().mid(1).toUpper());
}

QString voiceTableVariantSingingClef(int clef)
{
    // Kinds 0 and 1 share the treble clef. A negative kind means no singing staff, and
    // makeTemplateVariant does not ask for its clef.
    switch (clef) {
    case 0:
    case 1:
        return QStringLiteral("treble");
    case 2:
        return QStringLiteral("G2-");
    case 3:
        return QStringLiteral("bass");
    default:
        return QString();
    }
}

} // namespace

// Expects the plain template to be loaded already, with its layout text and voice values in place.
// The new staves are inserted as text, the numbering, spacing and volumes of the old ones are then
// adjusted in the DOM, and last the voice values are extended to match.
void VoiceTable::makeTemplateVariant(int pool, int singingClef, bool melodyStaff, bool altSingingColour)
{
    // For another pool the loaded voice values are replaced by that pool's defaults. m_instrPool
    // is set here because the added voices at the end are built from it too.
    if (pool != 0) {
        m_instrPool = pool;
        m_voiceValues = QVector<VoiceValues>(m_voiceCount, VoiceValues(pool));
    }
    const QVector<QColor>& palette = voiceColorPalette();
    QString added;
    int count = 0;
    if (singingClef >= 0) {
        added += voiceTableVariantStaff(
            tr("Gesang"), tr("Gsg."), voiceTableVariantSingingClef(singingClef), 4,
            pool == 0 ? QStringLiteral("53") : QStringLiteral("71"),
            pool == 0 ? QStringLiteral("voice") : QStringLiteral("clarinet"),
            palette.at(altSingingColour ? 13 : 4));
        ++count;
    }
    if (melodyStaff) {
        // The topmost added staff has distance 4; below a singing staff this one gets 5.
        added += voiceTableVariantStaff(tr("Instr. Melodie"), tr("I.M."), QStringLiteral("treble"),
                                        singingClef >= 0 ? 5 : 4, QStringLiteral("40"), QStringLiteral("violin"),
                                        palette.at(6));
        ++count;
    }
    added.replace(QLatin1Char('\''), QLatin1Char('"'));

    QString text = m_layoutXml;
    const QString stavesTag = QStringLiteral("<staves>");
    const int at = text.indexOf(stavesTag);
    if (at >= 0)
        text.insert(at + stavesTag.size(), added);

    QDomDocument dom;
    dom.setContent(text);
    const QDomElement root = dom.documentElement();
    QDomElement staff = root.firstChildElement(QStringLiteral("staves")).firstChildElement(QStringLiteral("staffLayout"));
    // Steps over the added staves, so that staff ends at the first staff of the plain template;
    // with count 0 it stays where it is.
    for (int i = 0; i < count && !staff.isNull(); ++i)
        staff = staff.nextSiblingElement(QStringLiteral("staffLayout"));
    if (!staff.isNull())
        staff.firstChildElement(QStringLiteral("distances")).setAttribute(QStringLiteral("top"), 5);
    // Brackets refer to staves by number, so both ends move by the number of staves added on top:
    // with two of them, 0 to 3 becomes 2 to 5.
    const QDomElement brackets = root.firstChildElement(QStringLiteral("brackets"));
    for (QDomElement bracket = brackets.firstChildElement(QStringLiteral("bracket")); !bracket.isNull();
         bracket = bracket.nextSiblingElement(QStringLiteral("bracket"))) {
        bracket.setAttribute(QStringLiteral("from"), count + bracket.attribute(QStringLiteral("from")).toInt());
        bracket.setAttribute(QStringLiteral("to"), count + bracket.attribute(QStringLiteral("to")).toInt());
    }
    // Goes on from the first template staff, so the added staves keep their volume of 127 while
    // the others are lowered: 80 becomes 70. A sound without a volume counts as 80 and has 70
    // written out.
    for (; !staff.isNull(); staff = staff.nextSiblingElement(QStringLiteral("staffLayout"))) {
        for (QDomElement sound = staff.firstChildElement(QStringLiteral("sound")); !sound.isNull();
             sound = sound.nextSiblingElement(QStringLiteral("sound"))) {
            const int volume = sound.attribute(QStringLiteral("volume"), QStringLiteral("80")).toInt();
            sound.setAttribute(QStringLiteral("volume"), qRound(volume * 0.875));
        }
    }
    // Kept aside across setLayoutXml, so the settings put back below do not depend on what that
    // call does to m_voiceValues. The added voices go in front, matching the staves inserted at
    // the top.
    const QVector<VoiceValues> values = m_voiceValues;
    setLayoutXml(domToString(dom, 1));
    m_voiceValues = QVector<VoiceValues>(count, VoiceValues(m_instrPool)) + values;
}
