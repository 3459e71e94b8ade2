// The native key facts of the windowing systems: the Shift scan codes and the
// main keyboard's plus and minus keys the score view's keyboard handling
// compares, and the characters of native virtual keys under AltGr.
#include "keys/PlatformKeys.h"

#include <gtest/gtest.h>

namespace {

// The names go through forPlatformName. Both spellings of windows must give the Windows codes, and
// offscreen and minimal, which are not window systems of their own, must give the same codes as
// xcb.
TEST(PlatformKeysTest, EachPlatformNameGetsItsSystemsCodes)
{
    struct Case
    {
        const char* name;
        PlatformKeys::System system;
        // The plus and minus columns differ in kind: Windows has key numbers of its own (187,
        // 189), while the X11 values equal the characters' ASCII codes, 0x2b and 0x2d.
        quint32 left, right, plus, minus;
    };
    const Case cases[] = {
        {"windows", PlatformKeys::Windows, 42, 54, 187, 189},
        {"Windows", PlatformKeys::Windows, 42, 54, 187, 189},
        {"xcb", PlatformKeys::X11, 50, 62, 0x2b, 0x2d},
        {"offscreen", PlatformKeys::X11, 50, 62, 0x2b, 0x2d},
        {"minimal", PlatformKeys::X11, 50, 62, 0x2b, 0x2d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlatformKeys keys = PlatformKeys::forPlatformName(QString::fromLatin1(c.name));
        EXPECT_EQ(keys.system(), c.system);
        EXPECT_EQ(keys.leftShiftScanCode(), c.left);
        EXPECT_EQ(keys.rightShiftScanCode(), c.right);
        EXPECT_EQ(keys.plusVirtualKey(), c.plus);
        EXPECT_EQ(keys.minusVirtualKey(), c.minus);
        // Left and right must stay distinguishable by scan code alone, whatever the table above
        // says.
        EXPECT_NE(keys.leftShiftScanCode(), keys.rightShiftScanCode());
    }
}

TEST(PlatformKeysTest, VirtualKeysGiveTheirCharacters)
{
    struct Case
    {
        PlatformKeys::System system;
        quint32 virtualKey;
        char expected;   // 0: no character
    };
    const Case cases[] = {
        {PlatformKeys::Windows, 187, '+'},
        {PlatformKeys::Windows, 189, '-'},
        {PlatformKeys::Windows, 'A', 'A'},
        {PlatformKeys::Windows, 'Z', 'Z'},
        {PlatformKeys::Windows, '0', '0'},
        {PlatformKeys::Windows, '9', '9'},
        // Windows has no lower-case virtual keys: 0x61 is the numeric pad's 1.
        {PlatformKeys::Windows, 'a', 0},
        {PlatformKeys::Windows, 0x2b, 0},
        {PlatformKeys::Windows, 0, 0},
        {PlatformKeys::X11, 0x2b, '+'},
        {PlatformKeys::X11, 0x2d, '-'},
        {PlatformKeys::X11, 'a', 'A'},
        {PlatformKeys::X11, 'z', 'Z'},
        {PlatformKeys::X11, 'Q', 'Q'},
        {PlatformKeys::X11, '5', '5'},
        {PlatformKeys::X11, 187, 0},
        {PlatformKeys::X11, 0xffab, 0},   // the numeric pad's plus is not the main keyboard's
        {PlatformKeys::X11, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << " key " << c.virtualKey);
        const QChar got = PlatformKeys::forSystem(c.system).characterOfVirtualKey(c.virtualKey);
        // A zero in the table becomes a null QChar, so Windows 'a' must yield no character, while
        // X11 'a' must yield 'A'.
        EXPECT_EQ(got, c.expected ? QChar(QLatin1Char(c.expected)) : QChar());
    }
}

TEST(PlatformKeysTest, CharactersFindTheirVirtualKeysAndBack)
{
    for (PlatformKeys::System system : {PlatformKeys::Windows, PlatformKeys::X11}) {
        const PlatformKeys keys = PlatformKeys::forSystem(system);
        for (char c : {'a', 'q', 'Z', '0', '7'}) {
            SCOPED_TRACE(testing::Message() << "system " << system << " character " << c);
            const quint32 vk = keys.virtualKeyOfCharacter(QLatin1Char(c));
            // Zero means that no key was found, and looking it up again would only give a null
            // character, so the round trip stops here.
            ASSERT_NE(vk, 0u);
            // Letter case is lost on the way: 'a' comes back as 'A', while '0' and '7' come back
            // unchanged.
            EXPECT_EQ(keys.characterOfVirtualKey(vk), QChar(QLatin1Char(c)).toUpper());
        }
        // The mapping is not symmetric: 187 and 0x2b give '+', yet '+' leads to no virtual key on
        // either system.
        EXPECT_EQ(keys.virtualKeyOfCharacter(QLatin1Char('+')), 0u);
    }
}

} // namespace
