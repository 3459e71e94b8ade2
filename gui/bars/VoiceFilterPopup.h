#pragma once

#include "popup/PopupWidget.h"

#include <QVector>

class QGroupBox;
class QRadioButton;
class RecogDoc;
class VoiceSel;
class VoiceSelWidget;

// The common part of the voice filter popups: all voices, only the voice of
// the tone cursor, or a chosen set (one switch per voice, usable only in
// that mode; the chosen flags are kept while another mode is picked). The
// popup holds no filter of its own: a subclass shows the filter it serves
// through showFilter() and writes the user's changes back in writeMode()
// and writeVoices().
class VoiceFilterPopup : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    ~VoiceFilterPopup() override;

    QRadioButton* allButton() const { return m_rbAll; }
    QRadioButton* singleButton() const { return m_rbSingle; }
    QRadioButton* customButton() const { return m_rbCustom; }
    VoiceSelWidget* voiceSelector() const { return m_wiCustomSel; }

protected:
    VoiceFilterPopup(const char* objectName, QWidget* parent);

    // The group title and the text of the "all voices" choice.
    void setTexts(const QString& title, const QString& allText);
    // Checks the filter's mode and loads the voices of the document (if any)
    // into the selector; the buttons do not report the change.
    void showFilter(const VoiceSel& filter, const RecogDoc* doc);

    virtual void writeMode(int mode) = 0;
    virtual void writeVoices(const QVector<bool>& voices) = 0;

private slots:
    void on_rbAll();
    void on_rbSingle();
    void on_rbCustom();
    void on_wiCustomSel();

private:
    void setupUi(const char* objectName);

    QGroupBox* m_groupBox = nullptr;
    QRadioButton* m_rbAll = nullptr;
    QRadioButton* m_rbSingle = nullptr;
    QRadioButton* m_rbCustom = nullptr;
    VoiceSelWidget* m_wiCustomSel = nullptr;
};
