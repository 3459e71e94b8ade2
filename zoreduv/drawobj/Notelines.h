#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <string>

class StreamArchive;

// Staff-line pattern of a note-lines drawing object: one byte per staff
// position -5 ... +5 (0 no line, 1 a line, 2 a line of the second kind).
class ZOREDUV_EXPORT Notelines
{
public:
    enum { COUNT = 11, FIRST = -5, LAST = 5 };

    explicit Notelines(bool single = false);

    void SetNormal();
    void SetSingleLine();
    bool IsNormal() const;
    bool IsSingleLine() const;
    // Byte of a position -5 ... +5, 0 outside.
    int Line(int position) const;
    void SetLine(int position, int kind);

    // "1" single line, "5" normal staff, else 11 characters "_", "|", ":".
    std::string ToString() const;
    void FromString(const std::string& text);
    // Always the 11-character form.
    QString ToQString() const;
    void FromQString(const QString& text);

    void Serialize(StreamArchive& ar);

    bool operator==(const Notelines& o) const;
    bool operator!=(const Notelines& o) const { return !(*this == o); }

private:
    void fromChars(const char* text, int length);

    unsigned char m_lines[COUNT];
};
