#pragma once

#include <QObject>

// The channel through which a transcription document asks the user
// interface for decisions while it loads. Created once by the kernel, without
// parent; the kernel deletes it after the managers.
class RecogDocCom : public QObject
{
    Q_OBJECT
public:
    RecogDocCom();
    ~RecogDocCom() override;
};
