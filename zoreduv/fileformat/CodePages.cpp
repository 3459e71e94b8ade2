/*
 * Converts texts between bytes and QString by code page number. codecForCodePage finds the Qt
 * codec through a table of names, and decodeCodePage and encodeCodePage both use it, except for
 * the symbol code page, which they map one byte to one character without a codec.
 */
#include "fileformat/CodePages.h"

#include <QTextCodec>
#include <QVector>

namespace {

// Pairs the codec name Qt is asked for with the code page number that selects it.
struct CodePagesEntry
{
    const char* name;
    int codePage;
};

// Looked up in this order; the first entry of a code page wins.
const CodePagesEntry kCodePagesList[] = {
    {"Apple Roman", 10000}, {"Big5", 950},           {"EUC-JP", 20932},       {"EUC-KR", 51949},
    {"GB18030-0", 54936},   {"IBM 850", 850},        {"ISO 2022-JP", 50220},  {"ISO 8859-1", 28591},
    {"ISO 8859-2", 28592},  {"ISO 8859-3", 28593},   {"ISO 8859-4", 28594},   {"ISO 8859-5", 28595},
    {"ISO 8859-6", 28596},  {"ISO 8859-7", 28597},   {"ISO 8859-8", 28598},   {"ISO 8859-9", 28599},
    {"ISO 8859-13", 28603}, {"ISO 8859-15", 28605},  {"JIS X 0201", 50222},   {"KOI8-R", 20866},
    {"KOI8-U", 21866},      {"Shift-JIS", 932},      {"UTF-8", 65001},        {"UTF-16BE", 1201},
    {"UTF-16LE", 1200},     {"UTF-32BE", 12001},     {"UTF-32LE", 12000},     {"Windows-1250", 1250},
    {"Windows-1251", 1251}, {"Windows-1252", 1252},  {"Windows-1253", 1253},  {"Windows-1254", 1254},
    {"Windows-1255", 1255}, {"Windows-1256", 1256},  {"Windows-1257", 1257},  {"Windows-1258", 1258},
};

} // namespace

QTextCodec* codecForCodePage(int codePage)
{
    for (const CodePagesEntry& entry : kCodePagesList) {
        if (entry.codePage != codePage)
            continue;
        // Qt keeps its codecs for the life of the process; the lookup is cheap.
        if (QTextCodec* codec = QTextCodec::codecForName(QByteArray(entry.name)))
            return codec;
        // A listed code page without a Qt codec ends the search here and falls back to the locale
        // codec.
        break;
    }
    return QTextCodec::codecForLocale();
}

QString decodeCodePage(int codePage, const QByteArray& bytes)
{
    if (codePage == CodePage::Symbol) {
        QString text;
        text.resize(bytes.size());
        for (int i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes.at(i));
            // 0x41 becomes U+F041, while a control byte such as 0x0A stays a line feed.
            text[i] = QChar(b < 0x20 ? ushort(b) : ushort(0xF000 + b));
        }
        return text;
    }
    return codecForCodePage(codePage)->toUnicode(bytes);
}

QByteArray encodeCodePage(int codePage, const QString& text)
{
    if (codePage == CodePage::Symbol) {
        QByteArray bytes;
        bytes.resize(text.size());
        // The mask undoes the shift made in decodeCodePage; U+F041 and plain U+0041 both give
        // 0x41.
        for (int i = 0; i < text.size(); ++i)
            bytes[i] = char(text.at(i).unicode() & 0xFF);
        return bytes;
    }
    return codecForCodePage(codePage)->fromUnicode(text);
}
