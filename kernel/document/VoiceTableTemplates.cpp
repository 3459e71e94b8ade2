// The built-in arrangements: one voice table per template index, built once
// from the compiled-in template files, and the reverse table that finds the
// index of a table.

#include "document/VoiceTable.h"

#include "document/RecogMethodInfo.h"
#include "document/VoiceTabTemplateIterator.h"
#include "document/VoiceTableTemplateSteps.h"
#include "recog/RecogInstrSet.h"
#include "tools/Tools.h"

#include <QDebug>
#include <QHash>

#include <map>

namespace {

// The template table, ordered by index. A node-based map: the references
// templateTable hands out stay valid while entries are added.
std::map<VoiceTabTemplateIndex, VoiceTable>& voiceTableTemplatesByIndex()
{
    static std::map<VoiceTabTemplateIndex, VoiceTable> tables;
    return tables;
}

// The index of each built table; among equal tables the last one enumerated.
QHash<VoiceTable, VoiceTabTemplateIndex>& voiceTableTemplatesReverse()
{
    static QHash<VoiceTable, VoiceTabTemplateIndex> indices;
    return indices;
}

} // namespace

void VoiceTable::createTemplates()
{
    std::map<VoiceTabTemplateIndex, VoiceTable>& tables = voiceTableTemplatesByIndex();
    if (!tables.empty())
        return;
    qDebug() << "VoiceTable::createTemplates ... start";
    const double started = getTime();

    QHash<VoiceTable, VoiceTabTemplateIndex>& reverse = voiceTableTemplatesReverse();
    const VoiceTableTemplateSteps::LoadFile load = [](VoiceTable& table, const QString& name, int pool,
                                                      int singingClef, bool melodyStaff) {
        table.LOAD_TEMPL_FILE(name, pool, singingClef, melodyStaff);
    };
    // Every entry starts as a default table (copies of one share its data).
    const VoiceTable blank;
    for (VoiceTabTemplateIterator it(RecogMethodInfo(), RecogInstrSet(RecogInstrSet::Classical, true, 1));
         !it.atEnd(); it.next()) {
        VoiceTable& entry = tables.emplace(it.index(), blank).first->second;
        VoiceTableTemplateSteps(entry, it.index()).build(load);
        reverse.insert(entry, it.index());
    }
    qDebug() << "VoiceTable::createTemplates ... finished - time:" << getTime() - started << "s,"
             << int(tables.size()) << "templates";
}

VoiceTable& VoiceTable::templateTable(const VoiceTabTemplateIndex& index)
{
    createTemplates();
    std::map<VoiceTabTemplateIndex, VoiceTable>& tables = voiceTableTemplatesByIndex();
    auto found = tables.find(index);
    if (found == tables.end())
        found = tables.emplace(index, VoiceTable()).first;
    return found->second;
}

void VoiceTable::setTemplate(const VoiceTabTemplateIndex& index)
{
    *this = templateTable(index);
}

VoiceTabTemplateIndex VoiceTable::templateIndexOf(const RecogMethodInfo& info, const RecogInstrSet& set) const
{
    createTemplates();
    const QHash<VoiceTable, VoiceTabTemplateIndex>& reverse = voiceTableTemplatesReverse();
    const auto found = reverse.constFind(*this);
    if (found == reverse.constEnd())
        return VoiceTabTemplateIndex();
    const VoiceTabTemplateIndex& index = found.value();
    for (int d = 0; d < VoiceTabTemplateIndex::FieldCount; ++d) {
        const int value = index.field(d);
        if (value < 0 || !index.allowedValues(d, info, set).contains(value))
            return VoiceTabTemplateIndex();
    }
    return index;
}
