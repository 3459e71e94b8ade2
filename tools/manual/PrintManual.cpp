// Prints the assembled manual page of one language as a PDF document:
//   ondivo_manual_pdf PAGE.html OUT.pdf CONTENTS-TITLE
// A4, a contents page first (CONTENTS-TITLE, each chapter title and its
// sections with their page numbers), each chapter on a new page, page
// numbers at the foot of every page, pictures scaled to the text width at
// most. The page is laid out once to find the page of each heading; the
// contents pages are counted in. The file is written beside OUT.pdf and
// replaces it only when complete. Runs on the offscreen platform.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>
#include <QVector>

#include <cstdio>

namespace {

struct Heading
{
    int level = 1;
    QString title;
    int page = 0; // 0-based in the body
};

// The printable area of a page in device pixels, less the foot line.
struct PageGeometry
{
    QRectF body;
    qreal footHeight = 0;
};

PageGeometry geometry(QPrinter& printer)
{
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    PageGeometry g;
    g.footHeight = printer.resolution() * 0.4; // 0.4 inch for the page number
    g.body = QRectF(0, 0, paint.width(), paint.height() - g.footHeight);
    return g;
}

// Pictures no wider than the text; their size in the page is in CSS pixels,
// which the layout scales to the printer by its resolution.
void fitPictures(QTextDocument& doc, qreal textWidthPx)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            qreal width = image.width();
            qreal height = image.height();
            if (width <= 0 || height <= 0) {
                const QImage loaded = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
                width = loaded.width();
                height = loaded.height();
            }
            if (width <= 0 || height <= 0 || width <= textWidthPx)
                continue;
            image.setHeight(height * textWidthPx / width);
            image.setWidth(textWidthPx);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Each chapter (h1) after the first starts a new page.
void breakBeforeChapters(QTextDocument& doc)
{
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (first) {
            first = false;
            continue;
        }
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

QVector<Heading> headings(QTextDocument& doc, qreal pageHeight)
{
    QVector<Heading> result;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 2)
            continue;
        Heading h;
        h.level = level;
        h.title = block.text().simplified();
        // The page of the heading's first line: its top margin may still lie
        // on the page before.
        qreal top = layout->blockBoundingRect(block).top();
        if (block.layout() && block.layout()->lineCount() > 0)
            top += block.layout()->lineAt(0).y();
        h.page = int(top / pageHeight);
        if (!h.title.isEmpty())
            result.append(h);
    }
    return result;
}

QString contentsHtml(const QString& title, const QVector<Heading>& list, int firstBodyPage)
{
    QString html = QStringLiteral("<h1>%1</h1><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">")
                       .arg(title.toHtmlEscaped());
    for (const Heading& h : list) {
        const QString text = h.level == 1 ? QStringLiteral("<b>%1</b>").arg(h.title.toHtmlEscaped())
                                          : QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;%1").arg(h.title.toHtmlEscaped());
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                    .arg(text)
                    .arg(h.page + firstBodyPage);
    }
    html += QStringLiteral("</table>");
    return html;
}

void prepare(QTextDocument& doc, QPrinter& printer, const PageGeometry& g)
{
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setPageSize(g.body.size());
}

// Prints the pages of the document, numbering them from firstNumber.
void printPages(QPainter& painter, QPrinter& printer, QTextDocument& doc, const PageGeometry& g, int firstNumber,
                bool& firstPage)
{
    const int pages = doc.pageCount();
    QFont footFont = doc.defaultFont();
    footFont.setPointSizeF(9);
    for (int page = 0; page < pages; ++page) {
        if (!firstPage)
            printer.newPage();
        firstPage = false;
        painter.save();
        const QRectF clip(0, page * g.body.height(), g.body.width(), g.body.height());
        painter.translate(0, -clip.top());
        doc.drawContents(&painter, clip);
        painter.restore();
        painter.save();
        painter.setFont(QFont(footFont, &printer));
        painter.drawText(QRectF(0, g.body.height(), g.body.width(), g.footHeight), Qt::AlignCenter,
                         QString::number(firstNumber + page));
        painter.restore();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ondivo_manual_pdf PAGE.html OUT.pdf CONTENTS-TITLE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString pagePath = QFile::decodeName(argv[1]);
    const QString outPath = QFile::decodeName(argv[2]);
    const QString contentsTitle = QString::fromUtf8(argv[3]);

    QFile pageFile(pagePath);
    if (!pageFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString html = QString::fromUtf8(pageFile.readAll());

    const QString partPath = outPath + QStringLiteral(".part");
    QFile::remove(partPath);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(partPath);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 15),
                                      QPageLayout::Millimeter));
    printer.setDocName(QFileInfo(outPath).completeBaseName());
    const PageGeometry g = geometry(printer);

    QTextDocument body;
    body.setBaseUrl(QUrl::fromLocalFile(QFileInfo(pagePath).absolutePath() + QLatin1Char('/')));
    body.setHtml(html);
    // The text width in CSS pixels, which picture sizes are given in.
    fitPictures(body, g.body.width() * 96.0 / printer.logicalDpiX());
    breakBeforeChapters(body);
    // Laid out for the pages only now: changes after a first layout left
    // whole runs of blocks without a place on a page (and unprinted).
    prepare(body, printer, g);
    const QVector<Heading> list = headings(body, g.body.height());
    if (list.isEmpty()) {
        std::fprintf(stderr, "%s: the page has no headings\n", argv[1]);
        return 1;
    }

    // The contents with numbers as wide as the real ones, to count its pages.
    QTextDocument contents;
    contents.setDefaultFont(body.defaultFont());
    prepare(contents, printer, g);
    contents.setHtml(contentsHtml(contentsTitle, list, 100));
    // Then with the body's numbers counted after the contents (again, should
    // the real numbers change the contents' length).
    for (int pass = 0, counted = 0; pass < 3 && counted != contents.pageCount(); ++pass) {
        counted = contents.pageCount();
        contents.setHtml(contentsHtml(contentsTitle, list, counted + 1));
    }

    {
        QPainter painter;
        if (!painter.begin(&printer)) {
            std::fprintf(stderr, "cannot write %s\n", partPath.toLocal8Bit().constData());
            return 1;
        }
        bool firstPage = true;
        printPages(painter, printer, contents, g, 1, firstPage);
        printPages(painter, printer, body, g, contents.pageCount() + 1, firstPage);
        if (!painter.end()) {
            std::fprintf(stderr, "cannot finish %s\n", partPath.toLocal8Bit().constData());
            return 1;
        }
    }
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(outPath).constData()) != 0) {
        std::fprintf(stderr, "cannot replace %s\n", argv[2]);
        QFile::remove(partPath);
        return 1;
    }
    return 0;
}
