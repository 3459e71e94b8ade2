#pragma once

#include "model/DurationalObj.h"

#include <QFont>
#include <QString>

#include <memory>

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

    // The laid-out symbol; null until RecalcMetrics built it.
    VezEdaviv::MusicMultiString* Symbol() const { return symbol.get(); }
    // The harmony record; a harmony object always holds one.
    HarmonyData* Source() const { return source.get(); }
    // Takes ownership of a fresh record that no one else holds (null gives a
    // fresh empty record); the old record is deleted.
    void SetSource(HarmonyData* data);
    // A new copy of the record, owned by the caller.
    HarmonyData* CloneSource() const;
    QString Text() const { return text; }
    VezEdaviv::MusicMultiString* get() const { return symbol.get(); }

    QFont font;                                          // "Arial", pixel size 400
    QString text = QStringLiteral("C");                  // "|" separates the main part from a second part
    std::unique_ptr<HarmonyData> source;                 // never null
    std::unique_ptr<VezEdaviv::MusicMultiString> symbol; // rebuilt by RecalcMetrics
};
