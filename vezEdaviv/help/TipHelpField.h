#pragma once

#include "help/IconLabel.h"

namespace VezEdaviv {

// A question-mark icon that carries a help text, shown in a help tip when the
// mouse rests on it or it is clicked; hidden while the text is empty.
class TipHelpField : public IconLabel
{
    Q_OBJECT
public:
    explicit TipHelpField(QWidget* parent = nullptr, bool visible = true);

    virtual void setHelpIcon(const QIcon& icon);
    const QString& helpText() const { return m_sHelpText; }

public slots:
    void setHelpText(QString sText);
    // The object's property "helpText".
    void setHelpText(QObject* p_qObj);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_sHelpText;
};

} // namespace VezEdaviv
