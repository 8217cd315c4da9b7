// pondrel-asm: assembles instruction text into a game-data file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/asm/Asm.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pondrel-asm SOURCE.asm OUT.win\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "pondrel-asm: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    GameDataDescription description;
    std::string error;
    if (!Asm_Assemble(text.str(), &description, &error))
    {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str() + 4); // "line N: ..." as "N: ..."
        return 1;
    }
    if (!GameData_WriteFile(description, argv[2], &error))
    {
        std::fprintf(stderr, "pondrel-asm: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
