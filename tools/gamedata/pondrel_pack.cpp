// pondrel-pack: writes a game-data file from a JSON description.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/gamedata/GameData_Json.h"
#include "tools/gamedata/GameData_Writer.h"

// Reads the whole description into memory, parses it and hands the result to the writer, each
// stage running only if the one before it succeeded. Returns 2 for a wrong argument count, 1 for a
// failed stage, 0 on success.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pondrel-pack DESCRIPTION.json OUT.win\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "pondrel-pack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    JsonValue root;
    GameDataDescription description;
    std::string error;
    // The || stops at the first failure, so a root that did not parse is never read as a
    // description.
    if (!Json_Parse(text.str(), &root, &error) || !GameData_ReadDescription(root, &description, &error))
    {
        std::fprintf(stderr, "pondrel-pack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!GameData_WriteFile(description, argv[2], &error))
    {
        std::fprintf(stderr, "pondrel-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
