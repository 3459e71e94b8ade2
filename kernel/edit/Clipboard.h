#pragma once

#include <QObject>
#include <QPointer>

// The transcription clipboard (tones, harmonies and beats). Created by the
// kernel with the address of its guarded pointer, in which it registers
// itself.
class Clipboard : public QObject
{
    Q_OBJECT
public:
    explicit Clipboard(QPointer<Clipboard>* owner);
    ~Clipboard() override;
};
