// Writes the game-data fuzz target's seed corpus into a folder:
//     make_game_data_corpus fuzz/corpus/fuzz_game_data
// Files of the folder that the corpus does not hold are left alone.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/gamedata/GameData_FuzzCorpus.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const GDCorpusFile& file : GameData_FuzzCorpus())
    {
        std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out)
        {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
