#pragma once

#include <QDialog>

class QPlainTextEdit;
class QTabWidget;

// Editor of the style sheet while the program runs: page "Ungefiltert" holds
// the source, page "Gefiltert" the preprocessed sheet (read-only).
class EditStyleDlg : public QDialog
{
    Q_OBJECT
public:
    explicit EditStyleDlg(QWidget* parent = nullptr);
    ~EditStyleDlg() override;

    void setText(int index, const QString& text);
    QString text(int index) const;

signals:
    void si_apply();

private:
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_edits[2] = {nullptr, nullptr};
};
