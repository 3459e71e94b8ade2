#pragma once

#include <string>

// Sound details of one range of a stave layout's output pitch map.
struct OutputAssignment
{
    int from = 0;          // pitch 0..127
    int to = 0;            // pitch 0..127
    int instr = 256;       // 256 none
    int midipitch = -1;    // -1 none
    std::wstring device;
    std::wstring sample;
    std::wstring genericSound;
};
