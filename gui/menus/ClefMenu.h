#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class RecogDoc;
class RecogView;

namespace VezEdaviv {
class widgetClefEdit;
}

// The clef popup of the score signature strip and the voice templates: the
// default clef of one staff, chosen with the clef editor and confirmed with
// OK as one undo step "Schlüssel"; closing without OK changes nothing.
class ClefMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ClefMenu(QWidget* parent = nullptr);
    ~ClefMenu() override;

    // Binds the popup to a view and a staff and shows that staff's clef.
    void setView(RecogView* view, int staff);
    int staff() const { return m_staff; }
    VezEdaviv::widgetClefEdit* clefEdit() const { return m_clefEdit; }

signals:
    void si_closeMenu();

public slots:
    void on_ok();

private:
    VezEdaviv::widgetClefEdit* m_clefEdit = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    int m_staff = -1;
};
