/*
 * Keeps a staff-line pattern as one byte per position and converts it to and from text and the
 * archive stream. The five-line staff and the single line are recognised by comparing the whole
 * array, and ToString and Serialize give them short codes. Text that is not a short code ends in
 * fromChars, which fills every position.
 */
#include "drawobj/Notelines.h"

#include "fileformat/StreamArchive.h"

#include <cstring>

namespace {

// Index i stands for position i - 5, so the ones at 3 to 7 are the lines at -2 to +2.
const unsigned char kNormal[Notelines::COUNT] = { 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0 };
const unsigned char kSingle[Notelines::COUNT] = { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 };

// Serialisation tags of the legacy stream.
enum { TAG_PATTERN = 0, TAG_SINGLE = 1, TAG_NORMAL = 2 };

char lineChar(unsigned char kind)
{
    switch (kind) {
    case 0: return '_';
    case 1: return '|';
    case 2: return ':';
    default: return 0;
    }
}

} // namespace

Notelines::Notelines(bool single)
{
    std::memcpy(m_lines, single ? kSingle : kNormal, COUNT);
}

void Notelines::SetNormal()
{
    std::memcpy(m_lines, kNormal, COUNT);
}

void Notelines::SetSingleLine()
{
    std::memcpy(m_lines, kSingle, COUNT);
}

bool Notelines::IsNormal() const
{
    return std::memcmp(m_lines, kNormal, COUNT) == 0;
}

bool Notelines::IsSingleLine() const
{
    return std::memcmp(m_lines, kSingle, COUNT) == 0;
}

int Notelines::Line(int position) const
{
    // The check keeps the index within 0 to 10: position -5 reads byte 0 and +5 reads byte 10.
    if (position < FIRST || position > LAST)
        return 0;
    return m_lines[position - FIRST];
}

void Notelines::SetLine(int position, int kind)
{
    if (position < FIRST || position > LAST)
        return;
    m_lines[position - FIRST] = static_cast<unsigned char>(kind);
}

std::string Notelines::ToString() const
{
    if (IsSingleLine())
        return "1";
    if (IsNormal())
        return "5";
    std::string text;
    for (unsigned char kind : m_lines) {
        if (const char c = lineChar(kind))
            text += c;
    }
    return text;
}

void Notelines::fromChars(const char* text, int length)
{
    for (int i = 0; i < COUNT; ++i) {
        unsigned char kind = 0;
        // Short text is padded with "no line", unknown characters count as no line, and characters
        // past the eleventh are ignored.
        if (i < length) {
            if (text[i] == '|')
                kind = 1;
            else if (text[i] == ':')
                kind = 2;
        }
        m_lines[i] = kind;
    }
}

void Notelines::FromString(const std::string& text)
{
    if (text == "1") {
        SetSingleLine();
        return;
    }
    if (text == "5") {
        SetNormal();
        return;
    }
    fromChars(text.data(), static_cast<int>(text.size()));
}

QString Notelines::ToQString() const
{
    QString text;
    for (unsigned char kind : m_lines) {
        if (const char c = lineChar(kind))
            text += QLatin1Char(c);
    }
    return text;
}

void Notelines::FromQString(const QString& text)
{
    // Latin-1 yields one byte per character, so the byte index remains the staff position.
    const QByteArray latin = text.toLatin1();
    // The short codes "1" and "5" are not recognised here, matching ToQString, which never writes
    // them.
    fromChars(latin.constData(), latin.size());
}

void Notelines::Serialize(StreamArchive& ar)
{
    if (ar.isStoring()) {
        char tag = TAG_PATTERN;
        if (IsSingleLine())
            tag = TAG_SINGLE;
        else if (IsNormal())
            tag = TAG_NORMAL;
        ar.writeRaw(&tag, 1);
        // The eleven bytes follow only the pattern tag; the reader must branch the same way to
        // stay aligned with the stream.
        if (tag == TAG_PATTERN)
            ar.writeRaw(m_lines, COUNT);
        return;
    }
    char tag = TAG_PATTERN;
    ar.readRaw(&tag, 1);
    if (tag == TAG_SINGLE)
        SetSingleLine();
    else if (tag == TAG_NORMAL)
        SetNormal();
    else
        ar.readRaw(m_lines, COUNT);
}

bool Notelines::operator==(const Notelines& o) const
{
    return std::memcmp(m_lines, o.m_lines, COUNT) == 0;
}
