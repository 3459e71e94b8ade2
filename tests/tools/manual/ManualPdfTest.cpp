// The built PDF manuals: they open, start with the contents, list and print
// every chapter (the chapter titles read from the chapter files) with the
// page numbers the contents gives, and show a picture of the program within
// the pages of every chapter.
#include "ManualTestSupport.h"
#include "ProgramRun.h"

#include "RequiredTools.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <poppler-qt5.h>

#include <memory>

using namespace manualtest;
using testsupport::ProgramRun;
using testsupport::runProgram;

class ManualPdf : public ::testing::TestWithParam<HelpLanguage>
{
};

namespace {

QString pdfOf(const HelpLanguage& language)
{
    return QStringLiteral(ONDIVO_BIN_DIR "/help/ondivopro-%1.pdf").arg(QLatin1String(language.code));
}

// Text as printed, without the printing's ligatures and spacing.
QString plain(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).simplified();
}

// The lines of every page (pdftotext's pages end with a form feed).
QList<QStringList> pageLines(const QString& pdf)
{
    const ProgramRun text =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QList<QStringList> pages;
    if (text.exitCode != 0)
        return pages;
    QStringList raw = QString::fromUtf8(text.out).split(QLatin1Char('\f'));
    if (!raw.isEmpty() && raw.last().trimmed().isEmpty())
        raw.removeLast();
    for (const QString& page : raw) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << plain(line);
        }
        pages << lines;
    }
    return pages;
}

// The pages (1-based) pdfimages lists a picture on.
QList<int> picturePages(const QString& pdf, bool* ok)
{
    const ProgramRun list = runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    *ok = list.exitCode == 0;
    QList<int> pages;
    const QStringList lines = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        bool number = false;
        const int page = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt(&number);
        if (number)
            pages << page;
    }
    return pages;
}

} // namespace

TEST_P(ManualPdf, OpensAndPrintsTheContentsAndEveryChapter)
{
    ONDIVO_REQUIRE_TOOLS("pdftotext", "pdfimages");
    const HelpLanguage language = GetParam();
    const QString pdf = pdfOf(language);
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString() << " is not built";

    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(pdf));
    ASSERT_TRUE(document) << pdf.toStdString() << " does not open";
    ASSERT_FALSE(document->isLocked());
    const QStringList files = chapterFiles(QLatin1String(language.folder));
    ASSERT_FALSE(files.isEmpty());
    // The contents and at least one page per chapter.
    ASSERT_GT(document->numPages(), files.size());
    std::unique_ptr<Poppler::Page> first(document->page(0));
    ASSERT_TRUE(first);
    EXPECT_TRUE(plain(first->text(QRectF())).startsWith(QLatin1String(language.contentsTitle)))
        << plain(first->text(QRectF())).left(200).toStdString();

    const QList<QStringList> pages = pageLines(pdf);
    ASSERT_EQ(pages.size(), document->numPages());
    ASSERT_FALSE(pages.first().isEmpty());
    EXPECT_EQ(pages.first().first(), QLatin1String(language.contentsTitle));

    // Each chapter starts a page with its title; the contents pages come
    // before the first chapter.
    QStringList titles;
    for (const QString& file : files)
        titles << plain(chapterTitle(file));
    // (A long title may take two lines.)
    QMap<QString, int> startPage; // 1-based
    for (int p = 1; p < pages.size(); ++p) {
        const QStringList& lines = pages.at(p);
        if (lines.isEmpty())
            continue;
        const QString firstTwo = lines.size() > 1 ? lines.at(0) + QLatin1Char(' ') + lines.at(1) : lines.at(0);
        for (const QString& title : titles) {
            if (!startPage.contains(title) && (lines.at(0) == title || firstTwo == title))
                startPage.insert(title, p + 1);
        }
    }
    int previous = 0;
    int contentsPages = pages.size();
    for (const QString& title : titles) {
        ASSERT_FALSE(title.isEmpty());
        ASSERT_TRUE(startPage.contains(title)) << "no page starts with the chapter " << title.toStdString();
        EXPECT_GT(startPage.value(title), previous) << title.toStdString() << ": out of order";
        previous = startPage.value(title);
        contentsPages = qMin(contentsPages, startPage.value(title) - 1);
    }
    ASSERT_GE(contentsPages, 1);
    // The contents name each chapter with the page it starts on.
    // (An entry is a line of its own: the title and the page number.)
    const QRegularExpression entry(QStringLiteral("^(.+) (\\d+)$"));
    QMap<QString, int> contentsPage;
    for (int p = 0; p < contentsPages; ++p) {
        for (const QString& line : pages.at(p)) {
            const QRegularExpressionMatch m = entry.match(line);
            if (m.hasMatch() && !contentsPage.contains(m.captured(1)))
                contentsPage.insert(m.captured(1), m.captured(2).toInt());
        }
    }
    for (const QString& title : titles)
        EXPECT_EQ(contentsPage.value(title), startPage.value(title)) << "the contents' page of " << title.toStdString();
    // And each section with the page that prints its title.
    ASSERT_GT(contentsPage.size(), titles.size());
    for (auto it = contentsPage.cbegin(); it != contentsPage.cend(); ++it) {
        ASSERT_TRUE(it.value() > contentsPages && it.value() <= pages.size()) << it.key().toStdString();
        EXPECT_TRUE(pages.at(it.value() - 1).join(QLatin1Char(' ')).contains(it.key()))
            << "the contents give page " << it.value() << " for " << it.key().toStdString();
    }

    // Every chapter shows at least one picture of the program within its pages.
    bool listedPictures = false;
    const QList<int> pictures = picturePages(pdf, &listedPictures);
    ASSERT_TRUE(listedPictures);
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_GT(pictureCount(files.at(i)), 0) << "the chapter " << titles.at(i).toStdString() << " shows no picture";
        const int from = startPage.value(titles.at(i));
        const int to = i + 1 < titles.size() ? startPage.value(titles.at(i + 1)) : pages.size() + 1;
        bool shown = false;
        for (int page : pictures)
            shown = shown || (page >= from && page < to);
        EXPECT_TRUE(shown) << "no picture on the pages " << from << " to " << to - 1 << " of the chapter "
                           << titles.at(i).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ManualPdf, ::testing::ValuesIn(helpLanguages),
                         [](const ::testing::TestParamInfo<HelpLanguage>& info) {
                             return std::string(info.param.code);
                         });
