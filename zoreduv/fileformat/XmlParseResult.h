#pragma once

#include <QString>

// Outcome of parsing an XML text: success, or where and why it failed.
struct XmlParseResult
{
    bool ok = true;         // the text was parsed and the requested root element found
    int line = 0;           // 1-based line of the error; 0 when the error has no position
    int column = 0;         // 1-based column (in bytes) of the error; 0 when the error has no position
    QString errorText;      // description of the error; empty on success
};
