// The wall crawl: an instance that moves straight ahead, keeps a wall on one side (`set_dir`
// 0: the side `move_dir` - 90, 1: `move_dir` + 90), follows that wall around outer corners,
// turns away from walls ahead and first pushes itself out of the ground. Headings are degrees
// moved by sin360 on x and cos360 on y; `move_dir` grows or shrinks by 90 at each turn and is
// never wrapped. The crawler's own variables: `set_dir`, `move_dir`, `move_speed`,
// `not_collision` (steps without the wall; turning stops once it passes 4) and
// `collision_Tiles` (read by the point solid test).
#pragma once

#include "game/runtime/Game_Runtime.h"

struct GameWallCrawl
{
    // The probe ring: this many points evenly around the position, 5 pixels out.
    int probePoints = 16;
    // The advance and its undo are scaled by the slow-motion rate.
    bool slowMotion = false;
    // With `set_dir` 0, a turn toward the wall is skipped while the heading is straight down
    // (dir360 of it is 0).
    bool keepDownward = false;
};

// Whether any point of the probe ring around (px, py) is solid.
bool Game_WallCrawlProbe(CInstance* self, CInstance* other, const GameWallCrawl& how, const GameValue& px,
                         const GameValue& py);
// The escape: when the probe at the position is solid, tries `tries` positions around the
// start, the n-th at (sin360(n × turn), cos360(n × turn)) × (5 + n × widen), and stops at the
// first clear one (or stays at the last). True when the instance ends clear (or was).
bool Game_WallCrawlEscape(CInstance* self, CInstance* other, const GameWallCrawl& how, int tries, double turn,
                          double widen);
// One crawl: advance, the wall sweep and the turn.
void Game_WallCrawlStep(CInstance* self, CInstance* other, const GameWallCrawl& how);
