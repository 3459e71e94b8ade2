// The test sources must not use QtTest's check macros, nor the functions
// behind them (QTest's qVerify and qCompare): inside a GoogleTest test they
// never fail it (they note the failure in QtTest's own state and return), so a
// check that should fail passes silently, and QtTest's skip ends the test
// without GoogleTest noting a skip. The waits of tests/support/Wait.h and
// GoogleTest's own checks take their place. Every C and C++ source or header
// of the test tree is read, whatever its extension.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The uses of QtTest's check macros in text, as "line: macro".
QStringList qtTestChecksIn(const QString& text)
{
    static const QRegularExpression use(
        QStringLiteral("\\b(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL|QEXPECT_FAIL|QSKIP"
                       "|(?:QTest::)?q(?:Verify|Compare))\\s*[(<]"));
    QStringList found;
    auto it = use.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int line = text.leftRef(m.capturedStart()).count(QLatin1Char('\n')) + 1;
        found << QStringLiteral("%1: %2").arg(line).arg(m.captured(1));
    }
    return found;
}

TEST(TestSourceGuard, FindsPlantedUsesOfQtTestChecks)
{
    // Each sample spelt in pieces, so that this file holds no use itself.
    struct Case
    {
        const char* text;
        const char* macro;
    };
    const Case cases[] = {
        {"    QTRY_" "VERIFY_WITH_TIMEOUT(w->isVisible(), 2000);", "QTRY_VERIFY_WITH_TIMEOUT"},
        {"QTRY_" "COMPARE (a, b);", "QTRY_COMPARE"},
        {"if (x) QVER" "IFY(y);", "QVERIFY"},
        {"QVER" "IFY2(y, \"why\");", "QVERIFY2"},
        {"QCOM" "PARE(a, b);", "QCOMPARE"},
        {"QFA" "IL(\"no\");", "QFAIL"},
        {"    QSK" "IP(\"not here\");", "QSKIP"},
        {"QTest::q" "Verify(ok, \"ok\", \"\", __FILE__, __LINE__);", "QTest::qVerify"},
        {"if (!QTest::q" "Compare(a, b, \"a\", \"b\", __FILE__, __LINE__)) return;", "QTest::qCompare"},
        {"QTest::q" "Compare<int>(a, b, \"a\", \"b\", __FILE__, __LINE__);", "QTest::qCompare"},
        {"using namespace QTest; q" "Verify(ok, \"ok\", \"\", __FILE__, __LINE__);", "qVerify"},
    };
    for (const Case& c : cases) {
        const QStringList found = qtTestChecksIn(QStringLiteral("int a;\n") + QString::fromUtf8(c.text));
        ASSERT_EQ(found.size(), 1) << c.text;
        EXPECT_EQ(found.first().toStdString(), std::string("2: ") + c.macro);
    }
    // Names that merely contain the letters are not uses.
    EXPECT_TRUE(qtTestChecksIn(QStringLiteral("myQVERIFY(x); QCOMPARE_ME; EXPECT_TRUE(a); myqVerify(b);"))
                    .isEmpty());
}

// The C and C++ files of the test tree, by their extensions.
const QStringList kSourcePatterns = {QStringLiteral("*.cpp"), QStringLiteral("*.cc"), QStringLiteral("*.cxx"),
                                     QStringLiteral("*.c"), QStringLiteral("*.h"), QStringLiteral("*.hpp"),
                                     QStringLiteral("*.hh"), QStringLiteral("*.hxx"), QStringLiteral("*.inl"),
                                     QStringLiteral("*.ipp"), QStringLiteral("*.tpp")};

TEST(TestSourceGuard, ReadsEverySourceAndHeaderExtension)
{
    for (const char* name : {"a.cpp", "a.cc", "a.cxx", "a.c", "a.h", "a.hpp", "a.hh", "a.inl", "a.ipp"})
        EXPECT_TRUE(QDir::match(kSourcePatterns, QString::fromLatin1(name))) << name;
    for (const char* name : {"a.py", "a.txt", "a.cmake", "a.xml"})
        EXPECT_FALSE(QDir::match(kSourcePatterns, QString::fromLatin1(name))) << name;
}

TEST(TestSourceGuard, NoTestSourceUsesQtTestChecks)
{
    const QString root = QStringLiteral(ONDIVO_TEST_DATA_DIR "/..");
    QDirIterator it(root, kSourcePatterns, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    QStringList offenders;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        for (const QString& use : qtTestChecksIn(QString::fromUtf8(f.readAll())))
            offenders << QDir(root).relativeFilePath(path) + QLatin1Char(':') + use;
    }
    EXPECT_GT(files, 100) << "the test sources were not found below " << root.toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

} // namespace
