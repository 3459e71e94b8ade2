#pragma once

#include <QtGlobal>

#include <string>

// Sound of one voice of a stave layout.
struct StaveSound
{
    int instr = 0;
    int volume = 80;
    quint8 preferredChannel = 0;   // 0 none, 1..16 a MIDI channel
    qint8 panorama = 0;
    std::wstring device;
    std::wstring sample;
    std::wstring genericSound;
    std::wstring DataID;
};
