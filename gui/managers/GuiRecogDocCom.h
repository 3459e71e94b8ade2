#pragma once

#include <QObject>

class RecogAudioSource;
struct RecogDocComQueryAudioFile;

// Answers the questions of a transcription document while it creates a
// project from an audio file or looks for the audio file of a project: each
// answer is a modal dialog that fills in the record before the signal
// returns.
class GuiRecogDocCom : public QObject
{
    Q_OBJECT
public:
    GuiRecogDocCom();
    ~GuiRecogDocCom() override;

public slots:
    void on_createFromAudioFile(RecogAudioSource& info);
    void on_queryAudioFile(RecogDocComQueryAudioFile& query);
    void on_selectAudioFile(QString& sFileName);
};
