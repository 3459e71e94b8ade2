// The lyric syllable record: its empty test, the edit text of the in-place
// syllable editor and the legacy stream form.
#include "model/LyricSyllable.h"

#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"

#include <string>

// Flags alone make a syllable non-empty: one without text but with an extender still counts.
bool LyricSyllable::IsEmpty() const
{
    return text.isEmpty() && verseNumber.isEmpty() && !leftAligned && !extender && !hyphen && !noExtentControl
        && !melisms;
}

// Builds number, "#", "<", text and suffix markers in that order, which FromEditText takes apart
// again. Number "1" with text "la" and a hyphen gives "1#la-", prefix length 2 and suffix count 1.
QString LyricSyllable::ToEditText(int* prefixLength, int* suffixCount) const
{
    QString t = text;
    if (!t.isEmpty()) {
        // A bare "#" in the text would be read back as the end of the verse number.
        t.replace(QLatin1Char('#'), QStringLiteral("\\#"));
        if (t.startsWith(QLatin1Char('<')))
            t.prepend(QLatin1Char('\\'));
        // A last "=" is escaped as well, so that it does not come back as the melisma marker.
        static const char markers[] = {'-', '_', '>', '=', '\\'};
        // The backslash goes in before the last character, which stays last, so at most one marker
        // matches: "a-" becomes "a\-".
        for (char m : markers) {
            if (t.endsWith(QLatin1Char(m)))
                t.insert(t.size() - 1, QLatin1Char('\\'));
        }
    }

    QString prefix;
    if (!verseNumber.isEmpty()) {
        prefix = verseNumber;
        // A single closing backslash would escape the "#" that follows, so it is doubled;
        // FromEditText drops the extra one.
        if (prefix.endsWith(QLatin1Char('\\')) && !prefix.endsWith(QStringLiteral("\\\\")))
            prefix += QLatin1Char('\\');
        prefix += QLatin1Char('#');
    }
    if (leftAligned)
        prefix += QLatin1Char('<');

    int suffixes = 0;
    // The extender wins when both flags are set; the hyphen is then not written.
    if (extender) {
        t += QLatin1Char('_');
        ++suffixes;
    } else if (hyphen) {
        t += QLatin1Char('-');
        ++suffixes;
    }
    if (melisms)
        t += QLatin1Char('=');
    if (noExtentControl) {
        t += QLatin1Char('>');
        ++suffixes;
    }
    if (prefixLength)
        *prefixLength = prefix.size();
    if (suffixCount)
        *suffixCount = suffixes;
    return prefix + t;
}

namespace {
// True when the character before position p exists and is a backslash.
bool lyricSyllableEscapedAt(const QString& s, int p)
{
    return p > 0 && s.at(p - 1) == QLatin1Char('\\');
}
} // namespace

bool lyricsMarkerEscapedAt(const QString& s, int p)
{
    // Backslashes pair up, so only an odd run escapes the marker: "a\-" is escaped, "a\\-" is not.
    int n = 0;
    while (p - n - 1 >= 0 && s.at(p - n - 1) == QLatin1Char('\\'))
        ++n;
    return n % 2 == 1;
}

bool takeLyricsMarker(QString& s, QChar marker)
{
    // An escaped marker stays in place as text and loses its backslash in the final loop of
    // FromEditText.
    if (s.isEmpty() || s.at(s.size() - 1) != marker || lyricsMarkerEscapedAt(s, s.size() - 1))
        return false;
    s.chop(1);
    return true;
}

void LyricSyllable::FromEditText(const QString& input)
{
    QString s = input;
    verseNumber.clear();
    const int p = s.indexOf(QLatin1Char('#'));
    // A "#" at position 0 ends no number and remains text.
    if (p > 0 && !lyricSyllableEscapedAt(s, p)) {
        verseNumber = s.left(p);
        s = s.mid(p + 1);
    } else if (p > 1 && lyricSyllableEscapedAt(s, p) && lyricSyllableEscapedAt(s, p - 1)) {
        // Two backslashes before "#" stand for a number that ends in one, so one of them is cut
        // off with the "#".
        verseNumber = s.left(p - 1);
        s = s.mid(p + 1);
    }

    leftAligned = false;
    if (s.startsWith(QLatin1Char('<'))) {
        leftAligned = true;
        s.remove(0, 1);
    } else if (s.startsWith(QStringLiteral("\\<"))) {
        s.remove(0, 1);
    }

    noExtentControl = false;
    // The writer adds ">" last, so it must come off first to uncover the other markers.
    if (s.endsWith(QLatin1Char('>'))) {
        const int last = s.size() - 1;
        if (!lyricsMarkerEscapedAt(s, last)) {
            noExtentControl = true;
            s.chop(1);
        } else {
            s.remove(last - 1, 1);
        }
    }

    // The writer puts "=" after "_" or "-": take it first so that both come back.
    melisms = takeLyricsMarker(s, QLatin1Char('='));
    hyphen = takeLyricsMarker(s, QLatin1Char('-'));
    extender = takeLyricsMarker(s, QLatin1Char('_'));
    // Covers "=" typed before the other marker: in "la=_" it is uncovered only once "_" is gone.
    if (!melisms)
        melisms = takeLyricsMarker(s, QLatin1Char('='));

    QString out;
    out.reserve(s.size());
    static const QString escapable = QStringLiteral("<>-_#\\=");
    for (int i = 0; i < s.size(); ++i) {
        // A backslash before any other character is kept as text. Skipping the escaped character
        // stops it from acting as an escape itself, so two backslashes give one.
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size() && escapable.contains(s.at(i + 1))) {
            out += s.at(i + 1);
            ++i;
        } else {
            out += s.at(i);
        }
    }
    text = out;
}

// One flag byte comes first, and its bits 8 and 16 tell whether the number and the text follow.
// Reading must keep the same order as writing.
void LyricSyllable::Serialize(StreamArchive& ar, int codePage)
{
    quint8 flags = 0;
    if (ar.isStoring()) {
        flags = quint8((leftAligned ? 1 : 0) | (extender ? 2 : 0) | (hyphen ? 4 : 0)
                       | (verseNumber.isEmpty() ? 0 : 8) | (text.isEmpty() ? 0 : 16));
        archiveWriteByte(flags, ar);
        if (flags & 8) {
            std::wstring w = verseNumber.toStdWString();
            archiveWriteString(w, ar, codePage);
        }
        if (flags & 16) {
            std::wstring w = text.toStdWString();
            archiveWriteString(w, ar, codePage);
        }
        return;
    }
    archiveReadByte(flags, ar);
    leftAligned = flags & 1;
    extender = flags & 2;
    hyphen = flags & 4;
    // The byte has no bit for this flag or for melisms, so loading derives one and clears the
    // other.
    noExtentControl = leftAligned;
    melisms = false;
    // An absent string is not read below, so old contents would otherwise remain.
    verseNumber.clear();
    text.clear();
    if (flags & 8) {
        std::wstring w;
        archiveReadString(w, ar, codePage);
        verseNumber = QString::fromStdWString(w);
    }
    if (flags & 16) {
        std::wstring w;
        archiveReadString(w, ar, codePage);
        text = QString::fromStdWString(w);
    }
}
