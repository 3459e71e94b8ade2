// Fuzz target for our RTF reader: any input is read; a document that is read
// is written back as RTF, which must read again.
#include "ZuroridiText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void rtfReaderFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(rtfReaderFuzzQuiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    std::unique_ptr<QTextDocument> doc(Zuroridi::createTextDocFromRtf(input));
    if (!doc)
        return 0;
    const QByteArray written = Zuroridi::exportTextDocToRtf(*doc);
    std::unique_ptr<QTextDocument> again(Zuroridi::createTextDocFromRtf(written));
    if (!again || again->toPlainText() != doc->toPlainText())
        abort();
    return 0;
}
