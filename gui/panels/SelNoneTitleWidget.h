#pragma once

#include <QLabel>

// A heading of the edit dock: "Bearbeiten" above the panels of the page
// without selection (plain form), or "Nachbearbeiten" above the panels of
// the post-processing on the selection page (post-edit form), shown there
// only while tones are marked.
class SelNoneTitleWidget : public QLabel
{
    Q_OBJECT
public:
    explicit SelNoneTitleWidget(bool postEdit, QWidget* parent = nullptr);
    ~SelNoneTitleWidget() override;

    bool isPostEdit() const { return m_postEdit; }
    // view: the current view (any kind) or null.
    void updateGui(QObject* view);

private:
    const bool m_postEdit;
};
