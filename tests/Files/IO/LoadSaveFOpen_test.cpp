// In-memory file handles: the open modes, positions past the end, the end byte and the
// write back on close.
#include <gtest/gtest.h>

#include <string>

#include "Files/IO/LoadSaveFOpen.h"
#include "tests/support/TestFiles.h"

namespace
{
struct Handles : ::testing::Test
{
    GameFolder game{"HandleGame"};
    std::string Save(const char* name) const { return game.prefix + name; }
};
} // namespace

TEST_F(Handles, ModesChooseReadingWritingAndTheStartPosition)
{
    TempFolder::Write(Save("bom.txt"), "\xEF\xBB\xBFxy");
    struct Case
    {
        const char* name;
        const char* mode;
        bool opens;
        int32_t position;
        int32_t size;
    };
    const Case cases[] = {
        {"missing.txt", "r", false, 0, 0},  {"missing.txt", "rt", false, 0, 0}, {"missing.txt", "w", true, 0, 0},
        {"bom.txt", "rb", true, 0, 5},      {"bom.txt", "rt", true, 3, 5},      {"bom.txt", "a+", true, 5, 5},
        {"bom.txt", "wb", true, 0, 0},      {"bom.txt", "rw", true, 0, 5},
    };
    for (const Case& c : cases)
    {
        LoadSaveFile* f = LoadSave_OpenFile(c.name, c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << c.name << " " << c.mode;
        if (!f) continue;
        EXPECT_EQ(LoadSave_Tell(f), c.position) << c.mode;
        EXPECT_EQ(LoadSave_Size(f), c.size) << c.mode;
        f->write = false; // nothing written back here
        LoadSave_CloseFile(f);
    }
    EXPECT_FALSE(TempFolder::Exists(Save("missing.txt")));
}

TEST_F(Handles, PositionsPastTheEndReadTheEndByteAndWritesFillTheGap)
{
    LoadSaveFile* f = LoadSave_OpenFile("gap.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LoadSave_Seek(f, -5, 0), 0); // below 0 becomes 0
    EXPECT_EQ(LoadSave_ReadByte(f), 255);  // at the end: the end byte, still advancing
    EXPECT_EQ(LoadSave_Tell(f), 1);
    EXPECT_EQ(LoadSave_Seek(f, 3, 1), 4);
    EXPECT_EQ(LoadSave_Seek(f, 9, 7), 4); // an unknown origin only tells the position
    EXPECT_EQ(LoadSave_Write("z", 1, 1, f), 1);
    EXPECT_EQ(LoadSave_Seek(f, -1, 2), 4);
    EXPECT_TRUE(LoadSave_CloseFile(f));
    EXPECT_EQ(TempFolder::Read(Save("gap.bin")), std::string("\0\0\0\0z", 5));
}
