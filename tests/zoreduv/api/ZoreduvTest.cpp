/*
 * Checks how Zoreduv objects share one library whose life is bound to their number. The first
 * object sets the library up with its arguments, later ones and copies only raise the count, and
 * the last one destroyed takes the state with it. Tests that count instances need a start at zero,
 * so objects stay local to their test. The remaining tests cover logging, special folders, note
 * value conversion and version texts.
 */
#include "api/Zoreduv.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

TEST(Zoreduv, FirstInstanceSetsUpTheLibraryAndTheLastTearsItDown)
{
    // An object left over from elsewhere would make the next one a later instance, and its
    // arguments would be ignored.
    ASSERT_EQ(Zoreduv::instanceCount(), 0);
    // Held by pointer so that the last instance can be destroyed in the middle of the test.
    auto first = std::make_unique<Zoreduv>(QStringLiteral("en"), QStringLiteral("/opt/plugins"));
    first->setEncodingSoftware(QStringLiteral("Ondivo Test 1.0"));
    {
        // A later instance only counts up: its arguments change nothing.
        Zoreduv second(QStringLiteral("fr"), QStringLiteral("/elsewhere"));
        EXPECT_EQ(Zoreduv::instanceCount(), 2);
        EXPECT_EQ(second.language(), QStringLiteral("en"));
        EXPECT_EQ(second.pluginsDir(), QStringLiteral("/opt/plugins"));
        EXPECT_EQ(second.encodingSoftware(), QStringLiteral("Ondivo Test 1.0"));
        // A copy is an instance of its own and raises the count to 3. If it did not, its
        // destructor would lower the count too far and end the library early. Assignment creates
        // no object, so the count stays at 3.
        Zoreduv copy(second);
        EXPECT_EQ(Zoreduv::instanceCount(), 3);
        copy = second;
        EXPECT_EQ(Zoreduv::instanceCount(), 3);
    }
    // Destroying the later ones keeps the state alive.
    EXPECT_EQ(Zoreduv::instanceCount(), 1);
    EXPECT_EQ(first->encodingSoftware(), QStringLiteral("Ondivo Test 1.0"));
    first.reset();
    EXPECT_EQ(Zoreduv::instanceCount(), 0);

    // A new first instance starts from fresh defaults.
    Zoreduv fresh;
    EXPECT_EQ(fresh.language(), QStringLiteral("de"));
    EXPECT_TRUE(fresh.pluginsDir().isEmpty());
    EXPECT_EQ(fresh.encodingSoftware(), QStringLiteral("Zoreduv 9.1.12.0"));
}

TEST(Zoreduv, FacadesShareOneSignalSiteThatDiesWithTheLastFacade)
{
    ASSERT_EQ(Zoreduv::instanceCount(), 0);
    // QPointer turns null when its object is deleted, so the end of the implementation can be seen
    // without owning it.
    QPointer<QObject> site;
    {
        auto first = std::make_unique<Zoreduv>();
        Zoreduv second(QStringLiteral("en"));
        site = first->qobj();
        ASSERT_FALSE(site.isNull());
        EXPECT_EQ(second.qobj(), site.data());

        // State set through one facade is seen through the other.
        second.setChordMode(true);
        EXPECT_TRUE(first->chordMode());

        // The facade that set the library up goes first, which shows that the state belongs to the
        // count and not to its creator.
        first.reset();
        EXPECT_FALSE(site.isNull()) << "a remaining facade keeps the library alive";
        EXPECT_TRUE(second.chordMode());
    }
    EXPECT_TRUE(site.isNull()) << "the last facade deletes the implementation";
    EXPECT_EQ(Zoreduv::instanceCount(), 0);

    // A new library starts with a fresh input state.
    Zoreduv fresh;
    EXPECT_FALSE(fresh.chordMode());
}

TEST(Zoreduv, ExtendedLoggingIgnoresItsArgument)
{
    Zoreduv lib;
    lib.setExtendedLogging(true);
    // The stored flag wins where the two disagree: true is stored, false is passed, and the answer
    // is true.
    EXPECT_TRUE(lib.isExtendedLogging(false));
    EXPECT_TRUE(lib.isExtendedLogging(true));
    lib.setExtendedLogging(false);
    EXPECT_FALSE(lib.isExtendedLogging(true));
    EXPECT_FALSE(lib.isExtendedLogging());
}

TEST(Zoreduv, SpecialFolders)
{
    Zoreduv lib;
    const QString appDir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(lib.specialDir(Zoreduv::SpecialDirScriptExtRoot), appDir);
    // Empty: the Python runtime's own home.
    EXPECT_TRUE(lib.specialDir(Zoreduv::SpecialDirPythonHome).isEmpty());
    EXPECT_TRUE(lib.specialDir(Zoreduv::SpecialDirUser).endsWith(QStringLiteral("/zovadav")));
    // The configuration and backup folders lie below the user folder, so they are compared
    // relative to it and the test does not depend on the account.
    EXPECT_EQ(lib.specialDir(Zoreduv::SpecialDirConfigData),
              lib.specialDir(Zoreduv::SpecialDirUser) + QStringLiteral("/config/data"));
    EXPECT_EQ(lib.specialDir(Zoreduv::SpecialDirBackups),
              lib.specialDir(Zoreduv::SpecialDirUser) + QStringLiteral("/Sicherungskopien"));

    lib.setSpecialDir(Zoreduv::SpecialDirPythonHome, QStringLiteral("/py"));
    lib.setSpecialDir(Zoreduv::SpecialDirScriptExtRoot, QStringLiteral("/py/scripts"));
    // Reading by plain number pins the values of the enumerators: 4 is the Python home, 5 the
    // script root.
    EXPECT_EQ(lib.specialDir(4), QStringLiteral("/py"));
    EXPECT_EQ(lib.specialDir(5), QStringLiteral("/py/scripts"));

    // Unknown numbers are ignored and read as empty.
    for (int dir : { -1, 6, 7 }) {
        // Writing before reading shows that a value for an unknown number is not stored.
        lib.setSpecialDir(dir, QStringLiteral("/nowhere"));
        EXPECT_TRUE(lib.specialDir(dir).isEmpty()) << dir;
    }
}

TEST(Zoreduv, IntegerNoteValueToDurationStep)
{
    // The step is the base-2 logarithm, rounded down and kept within 0 to 8: 3 gives 1, 255 gives
    // 7, 1000 gives 8. Zero and negative values give 0.
    const struct {
        int value;
        int step;
    } cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 8, 3 }, { 128, 7 }, { 255, 7 },
                  { 256, 8 }, { 1000, 8 }, { -4, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(Zoreduv::intDurToStep(c.value), c.step) << c.value;
}

TEST(Zoreduv, DurationStepToIntegerNoteValue)
{
    // The note value is 2 to the power of the step. Steps outside the range are clamped first, so
    // -1 gives 1 and 9 gives 256.
    const struct {
        int step;
        int value;
    } cases[] = { { -1, 1 }, { 0, 1 }, { 1, 2 }, { 2, 4 }, { 7, 128 }, { 8, 256 }, { 9, 256 } };
    for (const auto& c : cases)
        EXPECT_EQ(Zoreduv::stepToIntDur(Zoreduv::STEP(c.step)), c.value) << c.step;
    // The round trip holds for 0 to 8 only: step 9 would become 256 and come back as 8.
    for (int step = 0; step <= 8; ++step)
        EXPECT_EQ(Zoreduv::intDurToStep(Zoreduv::stepToIntDur(Zoreduv::STEP(step))), step);
}

TEST(Zoreduv, VersionTexts)
{
    // These exact texts have to change together with the version, as does the default encoding
    // software expected above.
    EXPECT_EQ(Zoreduv::version(), QStringLiteral("9.1.12.0"));
    EXPECT_EQ(Zoreduv::maxZrdxVersion(), QStringLiteral("5.2"));
    EXPECT_FALSE(Zoreduv::quazipVersion().isEmpty());
}
