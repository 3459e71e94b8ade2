#pragma once

#include <QString>
#include <QStringList>

#include <ostream>
#include <utility>

namespace manualtest {

// The help languages the build makes a manual for, with the manual's
// language folder each comes from and the title of the PDF's contents.
struct HelpLanguage
{
    const char* code;
    const char* folder;
    const char* contentsTitle;
};
extern const HelpLanguage helpLanguages[4];
// The code in the names of parametrised tests' messages.
void PrintTo(const HelpLanguage& language, std::ostream* os);

// The topics the build's scan found in the program's sources.
QStringList builtTopics();
// The anchors <a name="..."> of an HTML text.
QStringList anchorsOf(const QString& html);
// The chapter files of a language folder of the manual, in file-name order.
QStringList chapterFiles(const QString& folder);
// The text of the first h1 of a chapter file, without tags.
QString chapterTitle(const QString& chapterFile);
// How many pictures <img> a chapter file shows.
int pictureCount(const QString& chapterFile);

} // namespace manualtest
