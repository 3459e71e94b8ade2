// The look-up of files a user may override in the personal "config" folder,
// and the replacement of every occurrence of a text.
#include "api/Zoreduv.h"
#include "scoredoc/ConfigFilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace configfilepathtest {

// Creates the missing parent folders first, since the personal copy lies several levels deep. It
// returns a result instead of asserting, so the caller's own ASSERT_TRUE can stop the test.
bool touch(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

TEST(ConfigFilePath, APersonalCopyTakesPrecedenceOverTheProgramFolder)
{
    QTemporaryDir personal;
    QTemporaryDir program;
    ASSERT_TRUE(personal.isValid() && program.isValid());
    Zoreduv lib;
    // configFilePath() is given no library object, so the folders set through this one are state
    // shared beyond it. The old values are kept to be put back at the end.
    const QString oldUser = lib.specialDir(Zoreduv::SpecialDirUser);
    const QString oldProgram = lib.specialDir(Zoreduv::SpecialDirScriptExtRoot);
    lib.setSpecialDir(Zoreduv::SpecialDirUser, personal.path());
    lib.setSpecialDir(Zoreduv::SpecialDirScriptExtRoot, program.path());

    const QString script = QStringLiteral("py-ext/musicxml/export.py");
    ASSERT_TRUE(touch(program.filePath(script)));
    EXPECT_EQ(configFilePath(script), program.path() + QLatin1Char('/') + script) << "only the program's copy";
    ASSERT_TRUE(touch(personal.filePath(QStringLiteral("config/") + script)));
    // The same request as before now gives another path: the personal copy is found below
    // "config/", with the rest of the relative path unchanged.
    EXPECT_EQ(configFilePath(script), personal.path() + QStringLiteral("/config/") + script);
    EXPECT_EQ(configFilePath(QStringLiteral("py-ext/none.py")), program.path() + QStringLiteral("/py-ext/none.py"))
        << "a missing file is looked for in the program folder";

    // Nothing outside the two folders is looked up.
    for (const char* refused : {"../x", "py-ext/../../x", "py-ext\\..\\x", "/etc/passwd", "\\x", "c:/x", ""})
        EXPECT_EQ(configFilePath(QString::fromLatin1(refused)), QString()) << refused;
    // Two dots at the start of a longer name are no step to the parent folder. Only a path part
    // that is exactly ".." is refused.
    EXPECT_EQ(configFilePath(QStringLiteral("py-ext/..name.py")), program.path() + QStringLiteral("/py-ext/..name.py"));

    lib.setSpecialDir(Zoreduv::SpecialDirUser, oldUser);
    lib.setSpecialDir(Zoreduv::SpecialDirScriptExtRoot, oldProgram);
}

// The search goes on behind the inserted text. With "aaa" and "a" to "aa" there are three
// replacements and six letters; searching the inserted text again would never end. Matches do not
// overlap: "aa" in "aaa" is found once and leaves "ba". An empty search text changes nothing and
// counts 0.
TEST(ConfigFilePath, ReplacementsAreCountedAndNeverSearchedAgain)
{
    const struct {
        const char* text;
        const char* search;
        const char* replacement;
        const char* result;
        int count;
    } cases[] = {
        {"#/a.py #/b.py #", "#", "/home/user/scripts", "/home/user/scripts/a.py /home/user/scripts/b.py /home/user/scripts", 3},
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"aaa", "aa", "b", "ba", 1},
        {"abc", "", "x", "abc", 0},
        {"score.zrdx", ".zrdx", ".musicxml", "score.musicxml", 1},
        {"abcabc", "abc", "", "", 2},
        {"", "a", "b", "", 0},
    };
    for (const auto& c : cases) {
        // The text is replaced in place and the return value is only the count, so each case works
        // on its own copy.
        std::string text = c.text;
        EXPECT_EQ(stringReplaceAll(text, c.search, c.replacement), c.count) << c.text << " / " << c.search;
        EXPECT_EQ(text, c.result) << c.text << " / " << c.search;
    }
}

} // namespace configfilepathtest
