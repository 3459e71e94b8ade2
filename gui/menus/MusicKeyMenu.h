#pragma once

#include "music/CMusicKey.h"
#include "popup/PopupWidget.h"

#include <QPointer>

#include <memory>

class CMusicKeyGuiGroup;
class QComboBox;
class RecogDoc;
class RecogView;

// The key popup of the score signature strip: the document's key chosen by
// accidentals and mode; each change is one undo step "Tonart".
class MusicKeyMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit MusicKeyMenu(QWidget* parent = nullptr);
    ~MusicKeyMenu() override;

    // Binds the popup to a view and shows its document's key (files nothing).
    void setView(RecogView* view);

    QComboBox* accsBox() const;
    QComboBox* majMinBox() const;

public slots:
    void on_keyChanged(const CMusicKey& key);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    CMusicKeyGuiGroup* m_group = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
