// Sprites of a game-data description (their records are filled in by their step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GDSprite
{
    bool present = true;
    std::string name;
};

struct GDFont
{
    bool present = true;
    std::string name;
};

