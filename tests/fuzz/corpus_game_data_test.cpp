// The committed game-data corpus of the fuzz target: every file's string table is in the layout
// the loader reads, so that its replay gets past the table to the reader it was written for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/Code_Load.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

TEST(GameDataCorpus, EveryStringTableIsInTheLayoutTheLoaderReads)
{
    const std::filesystem::path corpus = std::filesystem::path(PONDREL_SOURCE_DIR) / "fuzz/corpus/fuzz_game_data";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        game.Load(image);
        EXPECT_EQ(trap.LastReport().find("Chunk STRG of the game data is damaged"), std::string::npos)
            << trap.LastReport();
        EXPECT_FALSE(trap.console.Contains("Chunk STRG of the game data is damaged")) << trap.console.Text();
    }
}
