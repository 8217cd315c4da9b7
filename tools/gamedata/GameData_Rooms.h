// Rooms of a game-data description (their records are filled in by their step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GDRoom
{
    bool present = true;
    std::string name;
};

