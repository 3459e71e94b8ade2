#pragma once

#include "model/DurationalObj.h"

#include <QFont>
#include <QString>

class HarmonyData;
namespace VezEdaviv { class MusicMultiString; }

// A harmony symbol standing in a voice; takes time but is not a musical object.
class ZOREDUV_EXPORT HarmonyObj : public DurationalObj
{
public:
    HarmonyObj(int durStep, int dots);
    ~HarmonyObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeHarmony; }
    bool IsHarmony() const override;
    bool IsMusical() const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    void DoCreateItem(ItemBuildContext& context) override;
    void RecalcMetrics() override;
    DurationalObj* CloneBasic() const override;

    VezEdaviv::MusicMultiString* Symbol() const { return symbol; }
    HarmonyData* Source() const { return source; }
    void SetSource(HarmonyData* data);
    // A copy of the harmony description; null without one.
    HarmonyData* CloneSource() const;
    QString Text() const { return text; }
    VezEdaviv::MusicMultiString* get() const { return symbol; }

    QFont font;                                      // "Arial", pixel size 400
    QString text = QStringLiteral("C");              // "|" separates the main part from a second part
    HarmonyData* source = nullptr;                   // owned
    VezEdaviv::MusicMultiString* symbol = nullptr;   // owned, rebuilt by RecalcMetrics
    // The harmony record's part of the score XML "harmony" element (its
    // attributes and children other than "text", "duration" and "display"),
    // kept verbatim and written back unchanged until harmony records read
    // their own XML; empty when there is none.
    XmlNode keptRecord;
};
