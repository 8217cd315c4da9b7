// Standin_Build: the stand-in game data from its tables and the game's function list: one
// description shared by every profile, written once per profile with that profile's room
// order, beside the profile's data/ folder.
#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/GameData_Writer.h"
#include "tools/gamedata/Standin_Functions.h"
#include "tools/gamedata/Standin_Tables.h"

class StandinArt;

struct StandinOptions
{
    std::string tablesDir;
    std::string functionsPath; // empty: the file holds no code
    std::string outDir;
    std::string fontDir = "/usr/share/fonts/truetype/dejavu";
    bool music = false; // also data/<track>.ogg tones, through oggenc when it is installed
};

// The description of the game data without a room order. functionsFile names the list in
// messages. Checks the list against the tables first: an object or room the list names that
// no table holds stops it with "file:line: reason". notes receives what was left out and why.
bool Standin_Describe(const StandinTables& tables, const std::vector<StandinFunction>& functions,
                      const std::string& functionsFile, const StandinArt& art, GameDataDescription* description,
                      std::vector<std::string>* notes, std::string* error);

// Reads and checks every input, then writes <outDir>/<profile>/data.win and
// <outDir>/<profile>/data/ for each profile of room_orders.tsv. Nothing is written when an
// input is wrong.
bool Standin_Generate(const StandinOptions& options, std::vector<std::string>* notes, std::string* error);

// The music tracks the game streams from data/ (bgm00, ..., title).
std::vector<std::string> Standin_MusicTracks();
