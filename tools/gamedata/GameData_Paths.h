// Paths of a game-data description: one "PATH" record each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GDPathPoint
{
    float x = 0, y = 0, speed = 100;
};

// Record: name, kind, closed, precision, point count, then {x, y, speed} per point.
struct GDPath
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;
    int32_t kind = 0;    // 0 straight, 1 smooth
    bool closed = true;
    int32_t precision = 4;
    std::vector<GDPathPoint> points;
};
