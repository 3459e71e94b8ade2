#pragma once

#include <QString>

// Where the onset networks are found; fixed for the program's run.
struct TFModelLocation
{
    // Folder into which model directories are deciphered; in a development
    // start the folder that already holds the plain model directories.
    QString m_sDecryptDir;
    // Folder that holds the enciphered model files; empty in a development start.
    QString m_sSourceDir;
};
