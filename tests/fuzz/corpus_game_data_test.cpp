// The committed game-data corpus of the fuzz target is the one the writer makes
// (tools/gamedata/GameData_FuzzCorpus), and each of its files reaches the reader it was made
// for: the string table reads, and each damaged file is refused by the chunk it damages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tools/gamedata/GameData_FuzzCorpus.h"

namespace
{
std::map<std::string, std::vector<uint8_t>> CommittedGameDataCorpus()
{
    const std::filesystem::path corpus = std::filesystem::path(PONDREL_SOURCE_DIR) / "fuzz/corpus/fuzz_game_data";
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// The console text of loading one image the way the runner does.
std::string LoadCorpusImage(const std::vector<uint8_t>& image)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    game.Load(image);
    return trap.LastReport() + trap.console.Text();
}
} // namespace

TEST(GameDataCorpus, TheCommittedFilesAreTheOnesTheWriterMakes)
{
    const auto committed = CommittedGameDataCorpus();
    const std::vector<GDCorpusFile> made = GameData_FuzzCorpus();
    ASSERT_FALSE(made.empty());
    std::vector<std::string> madeNames;
    for (const GDCorpusFile& file : made)
    {
        madeNames.push_back(file.name);
        const auto found = committed.find(file.name);
        ASSERT_NE(found, committed.end()) << file.name << " is missing: run make_game_data_corpus fuzz/corpus/fuzz_game_data";
        EXPECT_TRUE(found->second == file.bytes) << file.name << " differs from the writer's: run make_game_data_corpus";
    }
    for (const auto& [name, bytes] : committed)
        EXPECT_NE(std::find(madeNames.begin(), madeNames.end(), name), madeNames.end())
            << name << " is not made by the writer's corpus";
}

TEST(GameDataCorpus, EveryStringTableIsInTheLayoutTheLoaderReads)
{
    for (const auto& [name, image] : CommittedGameDataCorpus())
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadCorpusImage(image).find("Chunk STRG of the game data is damaged"), std::string::npos);
    }
}

TEST(GameDataCorpus, EachDamagedFileIsRefusedWhereItIsDamaged)
{
    const std::map<std::string, std::string> expected = {
        {"bgnd_entry_outside.win", "Chunk BGND of the game data is damaged: background 0"},
        {"bgnd_tiles_overrun.win", "Chunk BGND of the game data is damaged: background 0"},
        {"extensions_overrun.win", "Chunk EXTN of the game data is damaged: package 0"},
        {"fonts_kerning_overrun.win", "Chunk FONT of the game data is damaged: font 0 (fnt_a): a glyph"},
        {"language_overrun.win", "Chunk LANG of the game data is damaged"},
        {"options_overrun.win", "Chunk OPTN of the game data is damaged: its constant table"},
        {"path_points_overrun.win", "Chunk PATH of the game data is damaged: path 0: its points"},
        {"sprites_frames_overrun.win", "Chunk SPRT of the game data is damaged: sprite 0 (spr_a): its frame table"},
        {"19_sizeword.win", "its size word gives"},
        {"20_bytecode_cut.win", "Chunk GEN8 of the game data is damaged: it runs past the end of the file"},
        {"22_textures.win", "The game data holds no general information"},
        {"23_empty.win", "The game data holds no general information"},
        // Compiled code reaches the binding of its names (the fuzz target binds them).
        {"00_compiled_v7.win", "first difference at code 0 \"fz_0\""},
        {"08_compiled_v15.win", "first difference at code 0 \"fz_0\""},
        {"10_bytecode_v14.win", "bytecode is of format version 14"},
    };
    const auto committed = CommittedGameDataCorpus();
    for (const auto& [name, message] : expected)
    {
        SCOPED_TRACE(name);
        const auto found = committed.find(name);
        ASSERT_NE(found, committed.end());
        const std::string text = LoadCorpusImage(found->second);
        EXPECT_NE(text.find(message), std::string::npos) << text;
    }
    // The well-formed bases load whole. (sprites_v2.win is left out: its vector and skeleton
    // bodies are placeholders, which the loader takes as they are only while no vector or
    // skeleton reader is installed.)
    for (const char* name : {"09_bytecode_v15.win", "extensions.win", "fonts_v15.win", "fonts_v17.win",
                             "options_current.win", "options_older.win", "paths_backgrounds_v1.win",
                             "paths_backgrounds_v2.win", "rooms_tilemap.win", "sprites_v1.win"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadCorpusImage(committed.at(name)).find("Error on load"), std::string::npos);
    }
}
