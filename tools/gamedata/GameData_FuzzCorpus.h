// The seed corpus of the game-data fuzz target (fuzz/corpus/fuzz_game_data), written by the
// game-data writer: well-formed files of each format version and resource kind, and damaged copies
// of them (cut short, a size word off, a count or offset past the end). Each damaged file is
// its well-formed base with one field changed, found through the chunk and record tables, so that
// the file stays in the writer's layout up to the place it damages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GDCorpusFile
{
    std::string name;           // the file name in the corpus folder
    std::vector<uint8_t> bytes; // the file image
};

// Every corpus file, in name order.
std::vector<GDCorpusFile> GameData_FuzzCorpus();
