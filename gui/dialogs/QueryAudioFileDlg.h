#pragma once

#include <QDialog>

class HelpField;
class QLabel;
class QPushButton;
struct RecogDocComQueryAudioFile;

// "Projekt laden": what to do when a project's audio file is missing,
// differs from the file the project was made from, or cannot be loaded. The
// answer ("FORCE", "SELECT" or "CANCEL") goes into the query record.
class QueryAudioFileDlg : public QDialog
{
    Q_OBJECT
public:
    QueryAudioFileDlg(RecogDocComQueryAudioFile& query, QWidget* parent = nullptr);
    ~QueryAudioFileDlg() override;

    QPushButton* selectButton() const { return m_buSelect; }
    QPushButton* forceButton() const { return m_buForce; }

public slots:
    void on_buSelect();
    void on_buForce();
    void reject() override;

private:
    RecogDocComQueryAudioFile& m_query;
    QLabel* m_lbInfo = nullptr;
    HelpField* m_hfDetails = nullptr;
    QPushButton* m_buSelect = nullptr;
    QPushButton* m_buForce = nullptr;
};
