#pragma once

// The outside programs, files and locales that tests use (Xvfb, xdotool,
// poppler's pdfinfo/pdftotext/pdftoppm, xmllint, lame, ffmpeg, FluidSynth
// and its soundfonts, Debian's python3 with mido, the German locale, the
// onset networks the build puts beside the program). scripts/install-deps.sh
// installs all of them, so a test that needs one that is missing fails and
// names it. Only ONDIVO_TESTS_ALLOW_MISSING_TOOLS=1 in the environment turns
// that failure into a skip (a developer machine without, say, the virtual
// screen; README.md).
//
//     ONDIVO_REQUIRE_TOOLS("pdfinfo", "pdftotext");
//     ONDIVO_REQUIRE_PRESENT(testsupport::missingFile(path, "FluidSynth's soundfont", "fluid-soundfont-gm"));

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace testsupport {

// The variable that lets tests skip when a tool is missing.
constexpr const char* kAllowMissingTools = "ONDIVO_TESTS_ALLOW_MISSING_TOOLS";

inline bool missingToolsAllowed()
{
    return qEnvironmentVariable(kAllowMissingTools) == QLatin1String("1");
}

// Empty when every program is found on PATH; else which are missing, e.g.
// "xmllint is missing (scripts/install-deps.sh installs it)".
inline QString missingTools(std::initializer_list<const char*> programs)
{
    QStringList missing;
    for (const char* program : programs) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    }
    if (missing.isEmpty())
        return QString();
    if (missing.size() == 1)
        return missing.first() + QStringLiteral(" is missing (scripts/install-deps.sh installs it)");
    const QString last = missing.takeLast();
    return missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last
           + QStringLiteral(" are missing (scripts/install-deps.sh installs them)");
}

// Empty when the file exists; else "<what> is missing: <path> (<how>)", how
// saying where it comes from (e.g. "scripts/install-deps.sh installs
// fluid-soundfont-gm").
inline QString missingFile(const QString& path, const QString& what, const QString& how)
{
    if (QFileInfo::exists(path))
        return QString();
    return QStringLiteral("%1 is missing: %2 (%3)").arg(what, path, how);
}

#ifdef ONDIVO_BIN_DIR
// Empty when the shipped onset networks lie beside the program, where the
// build copies them from models/.
inline QString missingOnsetNetworks()
{
    return missingFile(QStringLiteral(ONDIVO_BIN_DIR "/models/onset-piano_0.bin"), QStringLiteral("the onset networks"),
                       QStringLiteral("the build copies them from models/ beside the program"));
}
#endif

#ifdef ONDIVO_SYSTEM_PYTHON
// Empty when Debian's python3, which the test programs run for their Python
// checks, is there.
inline QString missingSystemPython()
{
    return missingFile(QStringLiteral(ONDIVO_SYSTEM_PYTHON), QStringLiteral("Debian's python3"),
                       QStringLiteral("scripts/install-deps.sh installs python3"));
}
#endif

// The test's result for a missing tool (message not empty): a skip when the
// environment allows it, else a failure; for ONDIVO_REQUIRE_PRESENT.
inline std::string missingToolText(const QString& message)
{
    if (missingToolsAllowed())
        return message.toStdString() + "; skipped because " + kAllowMissingTools + "=1";
    return message.toStdString() + " (set " + kAllowMissingTools + "=1 to skip instead)";
}

} // namespace testsupport

// Ends the test (or the void function it stands in) when `missing`, a
// QString, is not empty: with a failure that says what is missing, or with a
// skip where ONDIVO_TESTS_ALLOW_MISSING_TOOLS=1. In a helper function the
// caller checks HasFatalFailure() / IsSkipped() afterwards.
#define ONDIVO_REQUIRE_PRESENT(missing)                                                     \
    do {                                                                                     \
        const QString ondivoMissingText_ = (missing);                                        \
        if (!ondivoMissingText_.isEmpty()) {                                                 \
            if (::testsupport::missingToolsAllowed())                                        \
                GTEST_SKIP() << ::testsupport::missingToolText(ondivoMissingText_);          \
            GTEST_FAIL() << ::testsupport::missingToolText(ondivoMissingText_);              \
        }                                                                                    \
    } while (false)

// ONDIVO_REQUIRE_PRESENT for programs on PATH: ONDIVO_REQUIRE_TOOLS("xmllint").
#define ONDIVO_REQUIRE_TOOLS(...) ONDIVO_REQUIRE_PRESENT(::testsupport::missingTools({__VA_ARGS__}))
