#include "lame/QLame.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString qLameTestFakeFolder(const char* variant)
{
    return QStringLiteral(ONDIVO_BIN_DIR "/fake-mp3-library/") + QLatin1String(variant);
}

class QLameLoader : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = VezEdaviv::QLame::searchFolders(); }
    void TearDown() override
    {
        VezEdaviv::QLame::setSearchFolders(m_saved);
        EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);
        EXPECT_FALSE(VezEdaviv::QLame::isLibraryLoaded());
    }

    // Checks that the object failed with text and left the process-wide
    // state untouched.
    static void expectFailed(VezEdaviv::QLame& lame, const char* text)
    {
        EXPECT_FALSE(lame.open());
        EXPECT_EQ(lame.handle(), nullptr);
        EXPECT_EQ(lame.errorText(), QString::fromUtf8(text));
        EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);
        EXPECT_FALSE(VezEdaviv::QLame::isLibraryLoaded());
    }

    QStringList m_saved;
};

} // namespace

TEST_F(QLameLoader, FailuresLeaveNothingLoaded)
{
    VezEdaviv::QLame lame;
    VezEdaviv::QLame::setSearchFolders({});
    expectFailed(lame, "Fehler: Keine Suchpfade für LAME-Bibliothek definiert.");

    QTemporaryDir dir;
    VezEdaviv::QLame::setSearchFolders({dir.path(), dir.filePath("missing")});
    expectFailed(lame, "Fehler: LAME-Bibliothek nicht gefunden.");

    // A file of that name that is no library.
    QFile fake(QDir(dir.path()).filePath(VezEdaviv::QLame::libraryFileName()));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("this is not a shared library");
    fake.close();
    expectFailed(lame, "Fehler beim Laden der LAME-Bibliothek.");

    // A library whose lame_init gives no handle is unloaded again.
    VezEdaviv::QLame::setSearchFolders({qLameTestFakeFolder("nullinit")});
    expectFailed(lame, "Fehler beim Initialisieren der LAME-Bibliothek.");

    // Release without a handle does nothing.
    lame.release();
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);
}

TEST_F(QLameLoader, MissingEntryPointGetsStubAndFirstFolderWins)
{
    // The library without hip_decode1_headers comes first in the list.
    VezEdaviv::QLame::setSearchFolders({QStringLiteral("/nonexistent-folder"), qLameTestFakeFolder("noheaders"),
                                        qLameTestFakeFolder("full")});
    VezEdaviv::QLame lame;
    ASSERT_TRUE(lame.open()) << lame.errorText().toStdString();
    EXPECT_NE(lame.handle(), nullptr);
    EXPECT_TRUE(lame.errorText().isEmpty());
    const VezEdaviv::QLame::EntryTable& e = VezEdaviv::QLame::entries();
    unsigned char input[16] = {};
    short left[8], right[8];
    mp3data_struct data;
    EXPECT_EQ(e.hip_decode1(nullptr, input, 5, left, right), 7005);
    EXPECT_EQ(e.hip_decode1_headers(nullptr, input, 5, left, right, &data), 0);
    // Entry points the stand-in does not have at all are stubs as well.
    EXPECT_EQ(e.lame_set_brate(lame.handle(), 128), 0);
    EXPECT_EQ(e.lame_get_lametag_frame(lame.handle(), input, sizeof input), 0u);
    lame.release();
    EXPECT_EQ(lame.handle(), nullptr);

    // The full stand-in resolves both decoder entries.
    VezEdaviv::QLame::setSearchFolders({qLameTestFakeFolder("full")});
    ASSERT_TRUE(lame.open());
    EXPECT_EQ(VezEdaviv::QLame::entries().hip_decode1_headers(nullptr, input, 3, left, right, &data), 8003);
}

TEST_F(QLameLoader, TwoUsersShareOneLibrary)
{
    VezEdaviv::QLame::setSearchFolders({qLameTestFakeFolder("full")});
    VezEdaviv::QLame first;
    {
        VezEdaviv::QLame second;
        ASSERT_TRUE(first.open());
        EXPECT_TRUE(first.open()); // holds its handle already
        EXPECT_EQ(VezEdaviv::QLame::userCount(), 1);
        // The second user does not search again: an empty list does not matter.
        VezEdaviv::QLame::setSearchFolders({});
        ASSERT_TRUE(second.open());
        EXPECT_EQ(VezEdaviv::QLame::userCount(), 2);
        first.release();
        first.release();
        EXPECT_EQ(VezEdaviv::QLame::userCount(), 1);
        EXPECT_TRUE(VezEdaviv::QLame::isLibraryLoaded());
        unsigned char input[4] = {};
        short l[4], r[4];
        EXPECT_EQ(VezEdaviv::QLame::entries().hip_decode1(nullptr, input, 1, l, r), 7001);
    } // the destructor releases the last user
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);
    EXPECT_FALSE(VezEdaviv::QLame::isLibraryLoaded());
}

TEST_F(QLameLoader, SystemLibraryLoadsFromDefaultFolders)
{
    VezEdaviv::QLame::setSearchFolders(VezEdaviv::QLame::defaultSearchFolders());
    VezEdaviv::QLame a;
    ONDIVO_REQUIRE_PRESENT(a.open() ? QString()
                                    : QStringLiteral("the system MP3 library is missing "
                                                     "(scripts/install-deps.sh installs libmp3lame0): ")
                                          + a.errorText());
    VezEdaviv::QLame b;
    ASSERT_TRUE(b.open());
    EXPECT_NE(a.handle(), b.handle());
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 2);
    const VezEdaviv::QLame::EntryTable& e = VezEdaviv::QLame::entries();
    EXPECT_EQ(e.lame_set_decode_only(a.handle(), 1), 0);
    EXPECT_NE(e.lame_init_params(a.handle()), -1);
    hip_t hip = e.hip_decode_init();
    ASSERT_NE(hip, nullptr);
    e.hip_decode_exit(hip);
    a.release();
    EXPECT_TRUE(VezEdaviv::QLame::isLibraryLoaded());
    b.release();
    EXPECT_FALSE(VezEdaviv::QLame::isLibraryLoaded());
    // A new open after unloading resolves the entries again.
    ASSERT_TRUE(a.open());
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 1);
}
