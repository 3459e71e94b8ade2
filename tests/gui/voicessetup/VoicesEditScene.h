#pragma once

// The voice setup panel "Stimmen" on a transcription of the edit dock's test
// scene, with a scripted stand-in for the staff-template editor that logs
// every call and reports only what a test emits, so that report sequences
// are exact; and what the tests check after each change: the per-voice
// records and tone lists aligned with the layout XML.
#include "EditDockScene.h"

#include "records/ZezererTemplateEditor.h"
#include "document/VoiceTable.h"
#include "panels/VoicesEditWidget.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace voicesedittest {

// The layout XML of staves with these voice counts, described "S1", "S2",
// ... (or by the descriptions given).
inline QString layoutXml(const QVector<int>& voicesPerStaff, const QStringList& descriptions = {})
{
    QString xml = QStringLiteral("<layout><staves>");
    for (int s = 0; s < voicesPerStaff.size(); ++s) {
        const QString d = s < descriptions.size() ? descriptions.at(s) : QStringLiteral("S%1").arg(s + 1);
        xml += QStringLiteral("<staffLayout description=\"%1\"><notation defaultClef=\"treble\"/>").arg(d);
        for (int v = 0; v < voicesPerStaff.at(s); ++v)
            xml += QStringLiteral("<sound instr=\"1\" volume=\"80\"/>");
        xml += QStringLiteral("</staffLayout>");
    }
    return xml + QStringLiteral("</staves></layout>");
}

// Logs the calls of the panel and holds content and selection as given.
class ScriptedEditor : public Zezerer::systemTemplateEditor
{
public:
    void setContent(const QByteArray& xml) override
    {
        log << QStringLiteral("setContent");
        xml_ = xml;
    }
    QByteArray content() const override { return xml_; }
    void initOption(int option) override { log << QStringLiteral("initOption %1").arg(option); }
    void insertStaffCopy(int nStaff, bool bBelow) override
    {
        log << QStringLiteral("insertStaffCopy %1 %2").arg(nStaff).arg(bBelow);
    }
    void moveStaves(int nFirst, int nLast, int nStep) override
    {
        log << QStringLiteral("moveStaves %1 %2 %3").arg(nFirst).arg(nLast).arg(nStep);
    }
    void deleteStaves(const Zezerer::ScoreLayoutSel& sel) override
    {
        QStringList s;
        for (int i : sel)
            s << QString::number(i);
        log << QStringLiteral("deleteStaves ") + s.join(QLatin1Char(','));
    }
    void initOptions(int a, int b, int c) override { log << QStringLiteral("initOptions %1 %2 %3").arg(a).arg(b).arg(c); }
    void addVoices(int nStaff, int nVoice, int nCount, bool bCopy, bool bAfter) override
    {
        log << QStringLiteral("addVoices %1 %2 %3 %4 %5").arg(nStaff).arg(nVoice).arg(nCount).arg(bCopy).arg(bAfter);
    }
    void removeVoices(int nStaff, int nVoice, int nCount, bool bAsk) override
    {
        log << QStringLiteral("removeVoices %1 %2 %3 %4").arg(nStaff).arg(nVoice).arg(nCount).arg(bAsk);
    }
    void setSelectedStaves(const Zezerer::ScoreLayoutSel& sel) override
    {
        selection = sel;
        lastSelectedStaves = sel;
    }
    Zezerer::ScoreLayoutSel selectedStaves() const override { return selection; }
    void setColumnIds(const QVector<int>& ids) override { columnIds = ids; log << QStringLiteral("setColumnIds"); }
    void setCollapsed(bool collapsed) override { log << QStringLiteral("setCollapsed %1").arg(collapsed); }
    QSize collapsedSizeHint() const override { return QSize(300, 120); }
    QSize sizeHint() const override { return fullSize; }
    void setZoom(double zoom) override
    {
        zoom_ = zoom;
        emit zoomChanged(zoom);
    }
    double zoom() const override { return zoom_; }

    // The editor's content becomes the layout of these voice counts (or
    // the XML); the report comes next from the test.
    void change(const QVector<int>& voicesPerStaff, const QStringList& descriptions = {})
    {
        xml_ = layoutXml(voicesPerStaff, descriptions).toUtf8();
    }

    QStringList log;
    QByteArray xml_;
    Zezerer::ScoreLayoutSel selection;
    Zezerer::ScoreLayoutSel lastSelectedStaves;
    QVector<int> columnIds;
    QSize fullSize = QSize(2000, 300);
    double zoom_ = 1.0;
};

// Four staves with 2, 3, 1 and 1 voices; voice v has one tone of pitch
// 60 + v (tagVoices gives its record the minimum pitch 40 + v).
inline QString fourStavesText()
{
    return QStringLiteral("staves treble:2 treble:3 bass bass\n"
                          "voice 0: 60@0-1/4\n"
                          "voice 1: 61@0-1/4\n"
                          "voice 2: 62@0-1/4\n"
                          "voice 3: 63@0-1/4\n"
                          "voice 4: 64@0-1/4\n"
                          "voice 5: 65@0-1/4\n"
                          "voice 6: 66@0-1/4\n");
}

// Tags the records; recognition off, so that the tones stay as they are
// while the document follows the changes.
inline void tagVoices(RecogDoc& doc)
{
    QVector<VoiceValues>& values = doc.voiceTable().voiceValues();
    for (int v = 0; v < values.size(); ++v) {
        values[v].active = false;
        values[v].minPitch = 40 + v;
        values[v].syncEnsRecog();
    }
}

// Per voice the tag of its record (minimum pitch - 40; -1 for a default
// record) and of its tone list (first pitch - 60; -1 when empty).
inline QVector<int> valueTags(const RecogDoc& doc)
{
    QVector<int> tags;
    for (const VoiceValues& v : doc.voiceTable().voiceValues())
        tags << (v.minPitch >= 40 && v.minPitch < 60 ? v.minPitch - 40 : -1);
    return tags;
}

inline QVector<int> toneTags(const RecogDoc& doc)
{
    QVector<int> tags;
    for (const QVector<RecogTone>& tones : doc.result().tones)
        tags << (tones.isEmpty() ? -1 : tones.first().pitch - 60);
    return tags;
}

// Records and tone lists, one per voice of the layout.
inline ::testing::AssertionResult aligned(const RecogDoc& doc)
{
    const int voices = doc.voiceTable().voiceCount();
    if (doc.voiceTable().voiceValues().size() != voices || doc.result().tones.size() != voices)
        return ::testing::AssertionFailure()
            << voices << " voices, " << doc.voiceTable().voiceValues().size() << " records, "
            << doc.result().tones.size() << " tone lists";
    return ::testing::AssertionSuccess();
}

// The panel with a scripted editor on the current view of the scene.
struct ScriptedPanel
{
    explicit ScriptedPanel(editdocktest::DockScene& scene)
        : editor(new ScriptedEditor), panel(new VoicesEditWidget(nullptr, editor))
    {
        panel->updateGui(scene.view(), -1);
        editor->log.clear();
    }
    ~ScriptedPanel() { delete panel; }

    ScriptedEditor* editor;
    VoicesEditWidget* panel;
};

} // namespace voicesedittest
