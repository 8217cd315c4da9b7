// Game options: the reset, both chunk layouts, the switches they set and the option constants.
#include "Files/Option/Option_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Base/Common.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
// A game (major version 1 unless given) with the options.
GameDataDescription WithOptions(const GDOptions& options, uint32_t major = 1)
{
    // Starts from the shared test description and replaces just the major version and the options.
    // The major version matters to some tests, since loading data of version 2 turns switches on
    // by itself.
    GameDataDescription d = TestGameData::Describe();
    d.general.major = major;
    d.writeOptions = true;
    d.options = options;
    return d;
}

// Puts the runner switches that loading reads back to their start.
struct SwitchesGuard
{
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so one
    // test or loop pass can't leak its switches into the next. The tests declare the guard first,
    // so it is destroyed last, after the game data and code objects.
    ~SwitchesGuard()
    {
        CommandLine_Reset();
        Runner.version2Data = false;
        // Options_Init keeps this switch as it is, so it has to be cleared separately here.
        NewAudioOption = false;
        Timing_SetSleepMargin(10);
        Options_Init();
    }
};

// Writes v at byte offset at, lowest byte first: 0x80000000 becomes 00 00 00 80. The vector isn't
// grown, so at + 4 must not exceed its size; callers that write past the old end resize first.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
} // namespace

// Loads non-default options first, so that each default checked after the reset has something to
// undo. The constant count of 1 confirms that the load took effect; without it the later count of
// 0 would prove nothing.
TEST(OptionsReset, SetsTheDefaultsAndDropsTheConstants)
{
    SwitchesGuard guard;
    TestCode code;
    TestGameData game;
    GDOptions o;
    o.flags = OptionBit(21) | OptionBit(28);
    o.windowColour = 0x123456;
    o.constants = {{"a", "1"}};
    ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o))));
    ASSERT_EQ(Options_ConstantCount(), 1);
    ErrorDialogEnabled = false;

    Options_Init();
    EXPECT_EQ(GameOptions.flags, OPTIONS_DEFAULT_FLAGS);
    EXPECT_TRUE(GameOptions.showCursor);
    EXPECT_TRUE(GameOptions.altEnterFullScreen);
    EXPECT_FALSE(GameOptions.errorsAreFatal);
    EXPECT_FALSE(GameOptions.unrestrictedFileAccess);
    EXPECT_FALSE(GameOptions.fullScreen);
    EXPECT_EQ(GameOptions.windowColour, 0xFFFFFFu);
    EXPECT_EQ(GameOptions.storedValue, 100);
    EXPECT_TRUE(GameOptions.storedFlag);
    EXPECT_EQ(Options_ConstantCount(), 0);
    // With the table empty, index 0 is already past the end, and the lookup answers with a null
    // pointer.
    EXPECT_EQ(Options_ConstantName(0), nullptr);
    EXPECT_TRUE(ErrorDialogEnabled);
}

// The audio choice is held outside GameOptions and survives a reset, unlike the error dialog
// switch, which the reset turns back on.
TEST(OptionsReset, KeepsTheAudioLayerChoice)
{
    SwitchesGuard guard;
    NewAudioOption = true;
    Options_Init();
    EXPECT_TRUE(NewAudioOption);
}

// Each option bit that switches something, alone, in both layouts (the older layout has no
// bits past 23).
TEST(OptionsLoad, EachBitSwitchesItsSetting)
{
    // Each row pairs a flag bit with a reader for the setting it drives. The lambdas capture
    // nothing, so they convert to plain function pointers.
    struct Case
    {
        int bit;
        const char* name;
        bool (*on)();
    } cases[] = {
        {0, "full screen", [] { return GameOptions.fullScreen; }},
        {2, "newer audio", [] { return NewAudioOption; }},
        {4, "show cursor", [] { return GameOptions.showCursor; }},
        {7, "display mode", [] { return GameOptions.setDisplayMode; }},
        {9, "Alt+Enter", [] { return GameOptions.altEnterFullScreen; }},
        {15, "freeze", [] { return GameOptions.freezeWhenInactive; }},
        {21, "errors abort", [] { return GameOptions.errorsAreFatal; }},
        {26, "collision tree", [] { return GameOptions.collisionTree; }},
        {27, "compatibility", [] { return GameOptions.collisionCompatibility; }},
        {28, "file access", [] { return GameOptions.unrestrictedFileAccess; }},
    };
    for (bool older : {false, true})
        for (const Case& c : cases)
        {
            if (older && c.bit > 23) continue;
            // Made inside the loop, so every combination of bit and layout starts from the reset
            // switches.
            SwitchesGuard guard;
            TestCode code;
            TestGameData game;
            GDOptions o;
            o.olderLayout = older;
            o.flags = OptionBit(c.bit);
            ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o)))) << c.name;
            EXPECT_EQ(GameOptions.flags, OptionBit(c.bit)) << c.name << (older ? " older" : "");
            // Checks all the settings against the one bit, which also catches a bit wired to a
            // second setting. Show cursor and Alt+Enter are on by default, so with bit 0 alone
            // they must read false: loading replaces the default flags and doesn't add to them.
            for (const Case& other : cases)
                EXPECT_EQ(other.on(), other.bit == c.bit)
                    << c.name << " set, " << other.name << (older ? " older" : "");
        }
}

TEST(OptionsLoad, ValuesReadBackInBothLayouts)
{
    for (bool older : {false, true})
    {
        SwitchesGuard guard;
        TestCode code;
        TestGameData game;
        // Nearly every field gets a different value, so two fields read in the wrong order would
        // show up. The -3 checks that the sign survives, and storedFlag is 0 because its default
        // is true.
        GDOptions o;
        o.olderLayout = older;
        // None of these bits is in the table of the test above, so this checks that bits without a
        // switch there are still kept in the flags. All lie below 23, which both layouts can hold.
        o.flags = OptionBit(1) | OptionBit(13) | OptionBit(18) | OptionBit(22);
        o.storedValue = 77;
        o.windowColour = 0xABCDEF;
        o.colourDepthCode = 2;
        o.resolutionCode = 4;
        o.frequencyCode = 1;
        o.storedWord1 = 9;
        o.storedWord2 = -3;
        o.storedOffset = 1234;
        o.storedFlag = 0;
        Window_Reset(); // the window's colour is black until the options give theirs
        ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o))));
        EXPECT_EQ(GameOptions.flags, o.flags) << older;
        EXPECT_EQ(GameOptions.storedValue, 77) << older;
        EXPECT_EQ(GameOptions.windowColour, 0xABCDEFu) << older;
        EXPECT_EQ(Window_GetColour(), 0xABCDEFu) << older;
        EXPECT_EQ(GameOptions.colourDepthCode, 2) << older;
        EXPECT_EQ(GameOptions.resolutionCode, 4) << older;
        EXPECT_EQ(GameOptions.frequencyCode, 1) << older;
        EXPECT_EQ(GameOptions.storedWord1, 9) << older;
        EXPECT_EQ(GameOptions.storedWord2, -3) << older;
        EXPECT_EQ(GameOptions.storedOffset, 1234u) << older;
        EXPECT_FALSE(GameOptions.storedFlag) << older;
    }
}

TEST(OptionsLoad, InAWindowClearsFullScreenInEitherLayout)
{
    for (bool older : {false, true})
    {
        SwitchesGuard guard;
        TestCode code;
        TestGameData game;
        // Must come before the load, because the full screen option is dropped while the options
        // are read. The guard's CommandLine_Reset takes the switch away again.
        ParseCommandLine("pondrel -inawindow");
        GDOptions o;
        o.olderLayout = older;
        // Bit 4 is the control: the flags must go from bits 0 and 4 to bit 4 alone, so the stored
        // flag word changes along with the fullScreen setting.
        o.flags = OptionBit(0) | OptionBit(4);
        ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o))));
        EXPECT_FALSE(GameOptions.fullScreen) << older;
        EXPECT_EQ(GameOptions.flags, OptionBit(4)) << older;
    }
}

TEST(OptionsLoad, VersionTwoDataTurnsBothCollisionSwitchesOn)
{
    for (uint32_t major : {1u, 2u})
    {
        SwitchesGuard guard;
        TestCode code;
        TestGameData game;
        GDOptions o;
        // Bits 26 and 27 are clear in the file, so when both settings read true for major version
        // 2, that can come only from the version.
        o.flags = 0;
        ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o, major))));
        EXPECT_EQ(GameOptions.collisionTree, major >= 2) << major;
        EXPECT_EQ(GameOptions.collisionCompatibility, major >= 2) << major;
    }
}

TEST(OptionsLoad, OptionTwentyThreeNeedsFormatVersionFive)
{
    for (uint8_t version : {4, 5})
    {
        SwitchesGuard guard;
        TestCode code;
        TestGameData game;
        GDOptions o;
        o.olderLayout = true;
        o.flags = OptionBit(23) | OptionBit(4);
        GameDataDescription d = WithOptions(o);
        d.general.version = version;
        d.codes.clear();
        d.writeCode = false;
        ASSERT_TRUE(game.Load(GameData_Write(d))) << int(version);
        // The same file content is loaded twice. Under format version 4 bit 23 is dropped from the
        // flags, and under version 5 it stays.
        EXPECT_EQ((GameOptions.flags & OptionBit(23)) != 0, version >= 5) << int(version);
    }
}

// An unknown layout version is reported on the console but doesn't fail the load, unlike the
// damaged chunks further down. Flags, colour and constants all differ from the defaults, so
// reading any of them would be noticed.
TEST(OptionsLoad, LayoutVersionOtherThanTwoLeavesTheDefaults)
{
    SwitchesGuard guard;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    GDOptions o;
    o.layoutVersion = 3;
    o.flags = OptionBit(21);
    o.windowColour = 0x10;
    o.constants = {{"a", "1"}};
    EXPECT_TRUE(game.Load(GameData_Write(WithOptions(o))));
    EXPECT_EQ(GameOptions.flags, OPTIONS_DEFAULT_FLAGS);
    EXPECT_FALSE(GameOptions.errorsAreFatal);
    EXPECT_EQ(GameOptions.windowColour, 0xFFFFFFu);
    EXPECT_EQ(Options_ConstantCount(), 0);
    EXPECT_TRUE(console.Contains("layout version 3 is not read")) << console.Text();
}

TEST(OptionsConstants, SettingsAreTakenOutAndTheRestKeptInOrder)
{
    SwitchesGuard guard;
    TestCode code;
    TestGameData game;
    GDOptions o;
    // Six constants go in and four come out. The two "@@" names are settings and leave the table,
    // while VersionMajor and VersionMinor set their options and also stay as constants. The empty
    // value of "last" must read back as an empty string, since EXPECT_STREQ tells that apart from
    // a null pointer.
    o.constants = {{"first", "x"},         {"@@DrawColour", "0xFF"}, {"VersionMajor", "2"},
                   {"@@SleepMargin", "4"}, {"VersionMinor", "5"},    {"last", ""}};
    ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o))));
    EXPECT_EQ(GameOptions.drawColour, 255u);
    EXPECT_EQ(Timing_GetSleepMargin(), 4);
    EXPECT_EQ(GameOptions.versionMajor, 2);
    EXPECT_EQ(GameOptions.versionMinor, 5);
    const char* names[] = {"first", "VersionMajor", "VersionMinor", "last"};
    const char* values[] = {"x", "2", "5", ""};
    ASSERT_EQ(Options_ConstantCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(Options_ConstantName(i), names[i]);
        EXPECT_STREQ(Options_ConstantValue(i), values[i]);
    }
}

TEST(OptionsConstants, DrawColourReadsEveryNumberBase)
{
    struct Case
    {
        const char* text;
        // The prefix picks the base: 0x is hexadecimal and a leading 0 is octal, so "010" gives 8,
        // not 10. Text with no number gives 0.
        uint32_t colour;
    } cases[] = {{"0xFF", 255}, {"255", 255}, {"010", 8}, {"0x00FF8040", 0xFF8040}, {"junk", 0}};
    for (const Case& c : cases)
    {
        SwitchesGuard guard;
        TestCode code;
        TestGameData game;
        GDOptions o;
        o.constants = {{"@@DrawColour", c.text}};
        ASSERT_TRUE(game.Load(GameData_Write(WithOptions(o))));
        EXPECT_EQ(GameOptions.drawColour, c.colour) << c.text;
        // The setting is taken out of the table even when its text is not a number.
        EXPECT_EQ(Options_ConstantCount(), 0);
    }
}

// Chunks whose fields or tables do not fit fail the load with a message; nothing of them
// is applied.
TEST(OptionsLoad, DamagedChunksFailTheLoad)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> chunk;
        const char* message;
    };
    // A current-layout chunk with no constants: 64 bytes of fixed fields, with the layout version
    // at byte 4, the flags at 8 and the constant count at 60. The cases below are made by changing
    // or cutting copies of it.
    std::vector<uint8_t> current(64, 0);
    Put32(current, 0, 0x80000000u);
    Put32(current, 4, 2);
    Put32(current, 8, 1u << 21);
    std::vector<uint8_t> overrun = current;
    Put32(overrun, 60, 1); // one pair announced, none present
    std::vector<uint8_t> halfPair = overrun;
    // A pair takes 8 bytes, so one pair needs 72 in all; 68 holds just the first half.
    halfPair.resize(68, 0); // one pair announced, only its name offset present
    std::vector<uint8_t> huge = current;
    // In 32 bits, 0xFFFFFFFF * 8 + 64 wraps to 56, which would seem to fit in 64 bytes, so the
    // size test has to hold without wrapping.
    Put32(huge, 60, 0xFFFFFFFFu);
    std::vector<uint8_t> badName = current;
    Put32(badName, 60, 1);
    // The whole pair now fits, so the table check passes and the name offset itself is what fails.
    badName.resize(72, 0);
    Put32(badName, 64, 0x7FFFFFF0u); // name offset outside the image
    std::vector<uint8_t> noName = badName;
    Put32(noName, 64, 0);
    std::vector<uint8_t> older(144, 0);
    Put32(older, 4 * 32, 1);
    // Word 35 is the last of the 36 in this chunk. It announces two pairs with nothing after it,
    // and the 140-byte case below ends just before this word.
    Put32(older, 4 * 35, 2);
    std::vector<uint8_t> olderCut(140, 0);
    Case cases[] = {
        {"current cut", std::vector<uint8_t>(current.begin(), current.begin() + 40),
         "ends inside its fixed fields"},
        {"version only", std::vector<uint8_t>(current.begin(), current.begin() + 4),
         "ends before its layout version"},
        {"overrun", overrun, "constant table runs past its end"},
        {"half a pair", halfPair, "constant table runs past its end"},
        {"huge count", huge, "constant table runs past its end"},
        {"bad name", badName, "outside the game data"},
        {"no name", noName, "has no name"},
        {"older overrun", older, "constant table runs past its end"},
        {"older cut", olderCut, "ends inside its fixed fields"},
    };
    for (const Case& c : cases)
    {
        SwitchesGuard guard;
        TestCode code;
        CapturedConsole console;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        // Added as raw bytes and not through WithOptions, so the lengths and counts reach the
        // loader just as built.
        d.chunks.push_back({"OPTN", c.chunk});
        EXPECT_FALSE(game.Load(GameData_Write(d))) << c.name;
        EXPECT_TRUE(console.Contains(c.message)) << c.name << ": " << console.Text();
        EXPECT_TRUE(console.Contains("Chunk OPTN of the game data is damaged")) << c.name;
        // Bit 21 is set at byte 8, ahead of the damaged table, so this would fail if the flags
        // were applied before the constants had been checked.
        EXPECT_FALSE(GameOptions.errorsAreFatal) << c.name;
        EXPECT_EQ(Options_ConstantCount(), 0) << c.name;
    }
}
