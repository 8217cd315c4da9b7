// The sound chunks of the writer: the JSON form writes the same file as the description in
// code, and the loader reads what the writer wrote.
#include "tools/gamedata/GameData_Json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSound.h"

// Comparing whole written images covers each member at once: a JSON member that is dropped or put
// in the wrong field changes some byte. It also covers defaults, since kind and audioIndex of
// snd_a are given as 0 in the JSON but left unset in code.
TEST(GameDataSounds, JsonWritesTheSameChunksAsInCode)
{
    const char* text = R"({
      "options": {"flags": 4},
      "sounds": [{"name": "snd_a", "kind": 0, "fileName": "snd_a.wav", "volume": 0.5, "group": 1,
                  "audioIndex": 0},
                 null,
                 {"name": "mus_b", "kind": 100, "extension": ".ogg", "fileName": "mus_b.ogg", "audioIndex": -1}],
      "audio": [{"hex": "0102030405"}, null],
      "audioGroups": ["audiogroup_default", "audiogroup_sfx"]
    })";
    JsonValue root;
    std::string error;
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;

    GameDataDescription d;
    // Having "options" in the JSON corresponds to this switch as well as to the flags.
    d.writeOptions = true;
    d.options.flags = 4;
    GDSound a;
    a.name = "snd_a";
    a.fileName = "snd_a.wav";
    a.volume = 0.5f;
    a.group = 1;
    // The null entry keeps its place in the list, so mus_b stays sound 2 instead of moving up to
    // 1.
    GDSound absent;
    absent.present = false;
    GDSound b;
    b.name = "mus_b";
    b.kind = 100;
    b.extension = ".ogg";
    b.fileName = "mus_b.ogg";
    b.audioIndex = -1;
    d.sounds = {a, absent, b};
    // The hex text 0102030405 becomes five bytes, two digits each, and null becomes an entry
    // marked absent.
    d.audio = {GDAudio{true, {1, 2, 3, 4, 5}}, GDAudio{false, {}}};
    d.audioGroups = {"audiogroup_default", "audiogroup_sfx"};
    EXPECT_EQ(GameData_Write(fromJson), GameData_Write(d));

    // This is valid JSON, so parsing succeeds and the refusal has to come from the reader, with
    // the index of the bad entry in its message.
    const char* bad = R"({"sounds": [5]})";
    ASSERT_TRUE(Json_Parse(bad, &root, &error));
    GameDataDescription refused;
    EXPECT_FALSE(GameData_ReadDescription(root, &refused, &error));
    EXPECT_NE(error.find("sounds[0]"), std::string::npos) << error;
}

// A full round trip: the description is written to an image, the game loads it, and the sound is
// then looked up through the runtime's own functions.
TEST(GameDataSounds, TheLoaderReadsWhatTheWriterWrote)
{
    SoundGame g;
    GameDataDescription d = TestSound_Describe();
    d.audioGroups = {"audiogroup_default", "audiogroup_sfx"};
    // Three samples in one channel at 22050 Hz, which gives the length of 3 / 22050 seconds
    // expected at the end.
    const std::vector<uint8_t> wav = GameData_MakeWav({100, -100, 200}, 1, 22050);
    TestSound_Add(&d, "snd_a", 0, wav, 0.5f);
    ASSERT_TRUE(g.Load(d)) << g.console.Text();
    const CSound* s = Audio_GetSound(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->embeddedSize, wav.size());
    // The WAV bytes begin four bytes after embeddedData, and embeddedSize does not count those
    // four, so both ends of the range are shifted by 4.
    EXPECT_EQ(std::vector<uint8_t>(s->embeddedData + 4, s->embeddedData + 4 + s->embeddedSize), wav);
    EXPECT_EQ(s->fileName, "snd_a.wav");
    EXPECT_EQ(s->gain, 0.5f);
    EXPECT_STREQ(AudioGroups_GetName(1), "audiogroup_sfx");
    EXPECT_FLOAT_EQ(Audio_GetLength(0), 3.0f / 22050.0f);
}

// The position in groupAudio is the group number, and it also names the file: entry 1 goes to
// audiogroup1.dat. Empty groups leave a gap in the numbering and do not shift the later ones.
TEST(GameDataSounds, WritingTheFileWritesEachGroupsEntriesBesideIt)
{
    TempFolder folder;
    GameDataDescription d;
    // Groups 1 and 3 hold sounds of different lengths, so writing one group's entries under the
    // other's number would be noticed.
    d.groupAudio = {{}, {GDAudio{true, TestSound_Wav(480)}}, {}, {GDAudio{true, TestSound_Wav(48)}}};
    std::string error;
    ASSERT_TRUE(GameData_WriteFile(d, folder.Game() + "/data.win", &error)) << error;
    EXPECT_FALSE(TempFolder::Exists(folder.Game() + "/audiogroup0.dat")); // group 0 is in the game file
    EXPECT_EQ(TempFolder::ReadBytes(folder.Game() + "/audiogroup1.dat"), GameData_WriteAudioGroup(d.groupAudio[1]));
    EXPECT_FALSE(TempFolder::Exists(folder.Game() + "/audiogroup2.dat")); // a group without entries
    EXPECT_EQ(TempFolder::ReadBytes(folder.Game() + "/audiogroup3.dat"), GameData_WriteAudioGroup(d.groupAudio[3]));
}

// "groupAudio" in the JSON form: group k's own entries (present with their bytes, empty, or
// absent), written to the same group files as the description in code.
TEST(GameDataSounds, JsonGroupAudioWritesTheSameGroupFilesAsInCode)
{
    // Group 1 covers the three kinds of entry: bytes, null for absent, and {} for present with no
    // bytes. The last two must stay distinct, as the description in code shows below.
    const char* text = R"({"audioGroups": ["audiogroup_default", "audiogroup_sfx", "audiogroup_empty", "audiogroup_music"],
      "groupAudio": [[], [{"hex": "0102"}, null, {}], [], [{"hex": "ff"}]]})";
    JsonValue root;
    std::string error;
    ASSERT_TRUE(Json_Parse(text, &root, &error)) << error;
    GameDataDescription fromJson;
    ASSERT_TRUE(GameData_ReadDescription(root, &fromJson, &error)) << error;

    GameDataDescription d;
    d.audioGroups = {"audiogroup_default", "audiogroup_sfx", "audiogroup_empty", "audiogroup_music"};
    d.groupAudio = {{}, {GDAudio{true, {1, 2}}, GDAudio{false, {}}, GDAudio{true, {}}}, {}, {GDAudio{true, {0xff}}}};
    TempFolder folder;
    // The group files have fixed names beside data.win, so each form needs its own folder, or the
    // second write would replace the files of the first.
    std::filesystem::create_directories(folder.Root() + "/json");
    std::filesystem::create_directories(folder.Root() + "/code");
    ASSERT_TRUE(GameData_WriteFile(fromJson, folder.Root() + "/json/data.win", &error)) << error;
    ASSERT_TRUE(GameData_WriteFile(d, folder.Root() + "/code/data.win", &error)) << error;
    for (const char* file : {"data.win", "audiogroup1.dat", "audiogroup3.dat"})
    {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = TempFolder::ReadBytes(folder.Root() + "/json/" + file);
        // Two empty results would compare equal, so the bytes must be shown to exist before the
        // comparison means anything.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, TempFolder::ReadBytes(folder.Root() + "/code/" + file));
    }
    EXPECT_EQ(TempFolder::ReadBytes(folder.Root() + "/json/audiogroup1.dat"), GameData_WriteAudioGroup(d.groupAudio[1]));
    EXPECT_FALSE(TempFolder::Exists(folder.Root() + "/json/audiogroup2.dat"));
}

// Messages are compared in full: the path to the bad member, a colon, then what was expected
// there. Changing a wording in the reader means changing it here too.
TEST(GameDataSounds, MalformedSoundEntriesAreRefusedWithTheirPlace)
{
    // Hex has two separate messages: 010 has an odd number of digits and so no complete pairs,
    // while zz has the right length but the wrong characters. Nested lists give two indices, as in
    // groupAudio[1][1], the second entry of the second group.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"sounds": [null, {"volume": "loud"}]})", "sounds[1].volume: expected a number"},
        {R"({"audio": [null, 5]})", "audio[1]: expected an object or null"},
        {R"({"audio": [{"hex": "010"}]})", "audio[0].hex: expected pairs of hex digits"},
        {R"({"audioGroups": ["audiogroup_default", 1]})", "audioGroups[1]: expected a text"},
        {R"({"groupAudio": [[], 5]})", "groupAudio[1]: expected a list"},
        {R"({"groupAudio": [[], [null, 5]]})", "groupAudio[1][1]: expected an object or null"},
        {R"({"groupAudio": [[{"hex": "zz"}]]})", "groupAudio[0][0].hex: expected hex digits"},
        {R"({"groupAudio": {}})", "groupAudio: expected an array"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        JsonValue root;
        std::string error;
        // Each text is well-formed JSON. A failure here would mean a broken test case, not a
        // refusal by the reader.
        ASSERT_TRUE(Json_Parse(c.text, &root, &error)) << error;
        GameDataDescription d;
        EXPECT_FALSE(GameData_ReadDescription(root, &d, &error));
        EXPECT_EQ(error, c.message);
    }
}
