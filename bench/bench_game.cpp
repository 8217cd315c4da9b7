// The game's frame cost: the stand-in's test stage (room 15, booted through the runner's own
// start-up on the null graphics device) with 200 drifting spirits and 200 pacing ground
// enemies alive and the player standing. One whole frame (every pass of the step and the
// draw submission) is compared with the 60 Hz frame period, 16.7 ms, given as the peer's
// manual time; and the 400 enemies' Step events alone, called as the step pass calls them,
// with a plain loop doing the same arithmetic on a struct per enemy (the cost of the
// variable model, the glue and the shared scripts).
//
// Recorded (bench/compare --filter game_, 3 repetitions, shared machine): game_frame
// ours/frame60 = 2.16, the target of 0.1 missed; game_enemies_step ours/plain = 1475. Most of
// the frame went to collision_point over every instance (the solid test asks it first for
// each of the pacers' probes, and the packed pacers overlap each other's probes) and to the
// collector's marking.
// Since collision_point over every instance searches the collision tree and marking fetches
// ahead: the first 90 frames run at 1.2 to 1.8 times the period where they ran at 1.5 to 3.3
// (game_frame alone, 3 repetitions of about 30 frames each; the step benchmark 1320 -> 410).
// The figure is not steady: the graze orbs (four for each point of enemy_mp, left where they
// are made, as nothing picks them up yet) pile up frame after frame, so a frame costs
// more the more frames ran before it, the step benchmark's included (a run of this program
// with both gives 2.0 to 3.3 for either version). The frame now goes to the collector's
// marking of every instance (each holds some 180 collector objects, its accessor properties
// and their functions; the orbs take the instances into the thousands), the solid test's
// tree searches among the piled orbs, and drawing.
// Since the sweep passes over the places of older objects by their recorded generation floor
// (it read every unmarked object of the table, some 82,000 to 110,000 here, to find its
// generation) and a point search keeps its matches in place: game_frame 1.32 -> 1.05 alone
// (5 repetitions of about 35 frames each), 1.8 after the step benchmark has run; the young
// collection takes 1.5 to 5.8 ms a frame where it took 3.1 to 7.4. The target still misses.
// The frame now goes to the pacers' solid tests (about 50%: the point searches over every
// instance meet a crowd of boxes, their exact-box and point tests read each instance met,
// and each positive answer asks collision_point of the 19 solid objects through the built-in
// table), the collector's marking of the instances' accessor properties (about 16%: each
// instance's map of some 90 accessor pairs read value by value and object by object; the
// instances made since the last older collection keep theirs in generation 0) and drawing
// (about 15%).
// Since the solid test passes over the listed objects that have no live instance (the test
// stage has none of them, so neither the search over every instance nor the nineteen
// per-object searches run), instance_exists of an object answers from the object's list
// while no activation waits, and the null device clears by doubling copies: 20 frames after
// the first 90 take 597 M instructions where they took 1294 M (the solid test 872 M -> 218 M),
// and on a machine loaded well past its cores (load 20 to 23 on 15) game_frame went 0.89-1.14
// -> 0.51-0.83 alone and 1.17-1.55 -> 0.58-0.89 after the step benchmark (the step benchmark
// 12.3-15.9 ms -> 3.6-4.0 ms; 5 and 3 repetitions, both builds run in turn). The target still
// misses. The frame now goes to the collector (about a third of the cycles: the marking reads
// each instance's map of some 90 accessor pairs, some 200 collector objects per instance),
// the pacers' own steps (the remaining solid tests: nineteen instance_exists calls and array
// reads each, then the tile), drawing, and the Step of the graze orbs. A frame costs more after
// the step benchmark because the spirits it moved home in on the player: in the frames that
// follow, every spirit near the player hands out orbs (four per point of enemy_mp every third
// step, left where they are made), so 40 frames end with some 550 orbs and 960 instances
// (176,000 collector objects) where they end with some 80 orbs and 490 instances (93,000)
// without it; how many orbs a run makes also varies from run to run with the enemies'
// random start values.
// Since the instances share one accessor pair per built-in variable (each instance made 87
// pairs and their 87 native functions, 174 collector objects, which every young collection
// marked and every sweep freed): a young collection takes 0.3 to 0.8 ms where it took 2 to
// 6.6 ms (400 to 560 instances; 4,300 collector objects where there were 78,000 to 104,000),
// and on a machine loaded past its cores (load 20 on 15) game_frame went 10.1-11.8 ms ->
// 6.1-7.4 ms of CPU a frame alone (0.61-0.71 -> 0.37-0.44 of the period; both builds run in
// turn, 3 times each); 59 frames after the first take 1.77 G instructions where they took
// 1.90 G (the collector's time went mostly to cache misses, not instructions). The target
// still misses. The frame now goes to the pacers' steps (about 30%: the solid tests some
// 19%, each the nineteen instance_exists calls through the built-in table and array reads
// and then the tile), drawing (about 30%), the orbs' pick-up step and their making (about
// 20%) and the collector (about 8%).
// Since a new instance looks up once per built-in variable whether its name is a global
// one (each instance compared the 87 names with the 127 of the global-scope list): the
// start-up with its 400 enemies and one frame take 2.48 G instructions where they took
// 2.78 G, the 59 frames after 1.758 G where they took 1.770 G (a frame makes few instances).
// Since numbers are copied and assigned in line, the glue works two reals (arithmetic and
// comparison) in line, its instance tests and the solid test's scan of the listed objects
// ask the engine's instance test without the built-in call (the list read in place), and
// the null device writes a clear out only when the pixels are read: a late frame (the 60
// frames after the first 90 with one iteration per repetition) takes 16.7 M instructions
// where it took 29.9 M, and one iteration per repetition over 600 frames takes 1.99-2.04 ms
// of CPU where it took 2.98-3.58 ms (load 8 to 9 on 15). bench/compare gives 0.02-0.07 for
// either build: after some 600 to 800 frames both fall to about 0.25 ms a frame, and the
// medians come from that part of the run. The frame now goes to the pacers' steps (about
// 36%: the solid tests 24%, mostly the scan of the nineteen listed objects and the tile
// look-up through the built-in table), drawing (27%: the graze orbs' making 14%, the view
// tests 6%), the collector's marking (16%) and the spirits' steps (8%).
// That later state was the player's defeat: the homing spirits wore its hit points down in
// some 500 frames, and the defeated player's stage no longer stepped the enemies. The player
// now keeps contact damage off (as during a skill), the 400 enemies stay alive and the
// player standing for every measured frame (the benchmark reports the enemies alive and
// fails when the scene did not hold): 17.3 M instructions a frame. Since the solid test
// reads the list's length and its elements in place (no built-in call, no per-element array
// checks): 16.5 M (the solid test 4.0 M -> 2.8 M), game_frame 0.08-0.09 at load 9 on 15 and
// 0.13 at load 10 to 13 (5 repetitions; both builds give 1.4 to 2.0 ms of CPU a frame run in
// turn, within the machine's noise). The frame now goes to drawing (33%: the graze orbs'
// making 17%), the pacers' steps (30%: the solid tests 17%), the collector (17%) and the
// spirits' steps (8%).
// Since each measured frame is opened and closed on the display as the frame loop does (the
// frames were stepped and drawn without it, so the batch's frame never ended and its ring of
// vertex buffers grew by a new 576 KB buffer every few frames, over 300 of them after 1,500
// frames, each cleared when made), the solid test reads its list in place and keeps the last
// list found to name only objects without instances (answered again while no instance list
// changed), reads of an object's first instance and its built-in variables skip the engine's
// target walk, the graze test's variable checks (their name look-ups kept while the name
// tables stand) and circle searches ask the engine directly, and a `with` dedupes the
// instances it collects in a reused open-addressing set: a late frame (20 frames after the
// first 930) takes 10.5 M instructions where it took 14.0 M, an early one (frames 130 to 190,
// orbs being made and flying) 14.7 M. Run in turn with the earlier build (load 2 to 3 on 15,
// 5 repetitions, 3 runs each): 0.065-0.080 of the period (1.08-1.33 ms of CPU a frame) where
// it was 0.093-0.153 (1.54-2.55 ms). bench/compare gave 0.10, 0.12, 0.07, 0.06, 0.06: the figure
// depends on the order the shuffled repetitions take, as a frame benchmark that runs first
// measures the early frames (about 1.4 times the instructions of a late one), and on how many
// orbs the run's random start values make. The frame now goes to the collector's marking
// (about 20% of the instructions and more of the time: each instance's map of some 110
// variables in 256 places, 87 of them the shared accessor pairs, read entry by entry, and
// each orb is one more instance), the pacers' steps (about 28%: the solid tests 11%, the tile
// look-ups and the instances' variable look-ups), drawing (about 28%: the graze test 13%),
// the view tests (8%) and the player's item pick-up (8%, a circle test of every instance).
#include <benchmark/benchmark.h>

#include "bench/BenchGameBoot.h"
#include "bench/BenchMain.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Pondrel.h"
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int32_t GAME_STAGE_ROOM = 15;
constexpr int GAME_ENEMIES_EACH = 200;
constexpr double GAME_FRAME_PERIOD = 1.0 / 60;

// One frame as the frame loop runs it on the device, without presenting it: the display's
// frame opened, the step and the draw, and the frame closed (the last batch submitted and
// the batch's frame ended, so that the next frame reuses the vertex buffers this one used).
void StageFrame()
{
    GR_Display_BeginFrame();
    DoAStep();
    GR_Display_EndFrame();
}

// The enemies made on the stage: spirits over the view, pacers along the raised floor.
std::vector<CInstance*> s_enemies;
std::vector<int32_t> s_enemyIds;

bool BootStage()
{
    static bool booted = false, ready = false;
    if (booted) return ready;
    booted = true;
    if (!benchgame::PrepareProcess()) return false;
    Game_Install();
    const std::string game = std::string(PONDREL_BENCH_STANDIN_DIR) + "/quick-test/data.win";
    if (!benchgame::Boot(game) || !Runner.runningFlag) return false;
    TimingWaitEnabled = false;
    for (int frame = 0; frame < 600 && Runner.runningFlag && CurrentRoomIndex != GAME_STAGE_ROOM; ++frame)
        Runner_Frame();
    if (!Runner.runningFlag || CurrentRoomIndex != GAME_STAGE_ROOM) return false;
    // The player stands through every measured frame: contact damage is kept off the way a
    // skill keeps it off, since the spirits homing in would otherwise knock the player about
    // and, hit points spent, defeat it, after which the stage no longer steps its enemies.
    if (!Game_Exists(nullptr, nullptr, OBJ_player)) return false;
    Game_SetVarOn(Game_Object(OBJ_player), VAR_skill_invincible, 1);
    for (int i = 0; i < GAME_ENEMIES_EACH; ++i)
    {
        const int32_t spirit = Game_Make(nullptr, nullptr, 660 + (i % 20) * 30, 730 + (i / 20) * 22, 500,
                                         OBJ_QVenemy_0_00);
        const int32_t pacer = Game_Make(nullptr, nullptr, 1064 + (i % 44) * 4, 928, 500, OBJ_QVenemy_0_01);
        s_enemies.push_back(Instance_FindByID(spirit));
        s_enemies.push_back(Instance_FindByID(pacer));
        s_enemyIds.push_back(spirit);
        s_enemyIds.push_back(pacer);
    }
    // The enemies settle on their floors and come into the view.
    for (int frame = 0; frame < 30; ++frame)
        StageFrame();
    ready = true;
    return ready;
}

// How many of the enemies the bench made are alive.
int StageEnemiesAlive()
{
    int alive = 0;
    for (const int32_t id : s_enemyIds)
    {
        const CInstance* enemy = Instance_FindByID(id);
        if (enemy && enemy->IsLive()) ++alive;
    }
    return alive;
}

// Whether the player is there with hit points, not knocked back and not defeated.
bool PlayerStanding()
{
    if (!Game_Exists(nullptr, nullptr, OBJ_player)) return false;
    const int32_t player = Game_Object(OBJ_player);
    return Game_Global(VAR_hp).Real() >= 1 && !Game_VarOf(player, VAR_destroy).Bool() &&
           !Game_VarOf(player, VAR_knock_back).Bool();
}

void GameFrameOurs(benchmark::State& state)
{
    if (!BootStage())
    {
        state.SkipWithError("the stand-in's test stage did not start");
        return;
    }
    for (auto _ : state)
        StageFrame();
    // The measured frames must have held the scene: every enemy made alive, the player there
    // and undefeated.
    const int enemies = StageEnemiesAlive();
    state.counters["enemies"] = enemies;
    if (enemies != GAME_ENEMIES_EACH * 2 || !PlayerStanding())
        state.SkipWithError("the scene did not hold: an enemy gone or the player down");
}

void GameFramePeriod(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(GAME_FRAME_PERIOD);
}

// The enemies' Step events, as the step pass calls them.
void GameEnemiesStepOurs(benchmark::State& state)
{
    if (!BootStage())
    {
        state.SkipWithError("the stand-in's test stage did not start");
        return;
    }
    for (auto _ : state)
        for (size_t i = 0; i < s_enemies.size(); i += 2)
        {
            psl_Object_QVenemy_0_00_Step_0(s_enemies[i], s_enemies[i]);
            psl_Object_QVenemy_0_01_Step_0(s_enemies[i + 1], s_enemies[i + 1]);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s_enemies.size()));
}

// The same work on plain structs: the frame's gates as plain reads, the flash and shake, the
// far-off and view tests, the spirit's homing and the pacer's counters, probes against a
// plain grid of full cells, gravity, the floor and the rounding.
struct PlainEnemy
{
    double x, y, hp = 10, flash = 0, flashCount = 0, shake = 0, shakeCount = 0, frameOn = 0, speed = 0;
    double count = 0, systemCount = 0, systemRandom = 7, left = 0, right = 0, dir = 1, moveCount = 0;
    double fall = 0, attackOn = 0, attackCount = 0, depth = 0;
    bool pacer;
};

struct PlainWorld
{
    std::vector<uint8_t> cells; // 40 x 34 cells of 32 pixels, 1 solid
    double viewX = 640, viewY = 720, playerX = 720, playerY = 991, playerDepth = 310, slow = 1;
    bool paused = false, held = false, stopped = false;
    bool Solid(double px, double py) const
    {
        if (!(px >= 0 && py >= 0 && px < 1280 && py < 1088)) return false;
        return cells[static_cast<size_t>(py / 32) * 40 + static_cast<size_t>(px / 32)] != 0;
    }
};

void PlainStep(PlainWorld& w, PlainEnemy& e)
{
    if (w.paused || w.held) return;
    e.depth = e.pacer ? w.playerDepth + 10 : 0;
    if (e.hp <= 0) e.hp = 10;
    if (e.flash > 0.5) e.flashCount += 1;
    if (e.flashCount >= 6) e.flashCount = e.flash = 0;
    e.shakeCount += 1;
    if (e.shakeCount >= 1 && e.shake != 0)
    {
        e.shake = -e.shake * 0.8;
        e.shakeCount = -1;
    }
    if (e.shake > -0.1 && e.shake < 0.1) e.shake = 0;
    if (w.stopped) return;
    const double half = e.pacer ? 32 : 16;
    if (e.y - half - 180 > w.viewY + 360 || e.y + half + 180 < w.viewY || e.x - half - 320 > w.viewX + 640 ||
        e.x + half + 320 < w.viewX)
        return;
    if (w.viewX < e.x && e.x < w.viewX + 640 && w.viewY < e.y && e.y < w.viewY + 360) e.frameOn = 1;
    if (e.x < w.viewX - 320 || e.x > w.viewX + 960 || e.y < w.viewY - 180 || e.y > w.viewY + 540) e.frameOn = 0;
    if (!e.pacer)
    {
        if (e.frameOn == 1)
        {
            if (e.speed < 1) e.speed += 0.025;
            const double heading =
                std::atan2(static_cast<float>(w.playerX - e.x), static_cast<float>(w.playerY - 24 - e.y)) *
                57.324840764;
            e.x += std::sin(static_cast<float>(heading * 0.0174532925199433)) * e.speed * w.slow;
            e.y += std::cos(heading * 0.0174532925199433) * e.speed * w.slow;
        }
        e.count += 1;
        return;
    }
    e.count += 1;
    if (e.count == 1) e.dir = e.x > w.playerX ? 1 : -1;
    if (e.frameOn == 1)
    {
        if (e.attackOn == 0) e.systemCount += w.slow;
        if (e.systemCount == e.systemRandom + 30)
        {
            if (e.x > w.playerX) (e.x - 64 < w.playerX ? e.right : e.left) = 1;
            else (e.x + 64 < w.playerX ? e.right : e.left) = 1;
            e.dir = e.x > w.playerX ? 1 : -1;
        }
    }
    if (e.systemCount >= e.systemRandom + 100)
    {
        if (std::abs(e.x - w.playerX) < 96 && std::abs(e.y - w.playerY) < 48 && e.attackOn == 0) e.attackOn = 1;
        if (e.attackOn == 0) e.systemCount = 0;
    }
    if (e.attackOn == 1 && (e.attackCount += w.slow) > 50) e.attackOn = e.attackCount = 0;
    for (int side : {1, -1})
    {
        double& walking = side > 0 ? e.right : e.left;
        if (walking == 1)
        {
            bool ground = false;
            for (int d : {32, 24, 16, 8, 0})
                if (!ground) ground = w.Solid(e.x + 16 * side, e.y + 32 + d);
            if (ground) e.x += 2 * w.slow * side;
            if ((e.moveCount += w.slow) > 60) e.moveCount = walking = 0;
        }
        if (w.Solid(e.x + 8 * side, e.y + 28) || w.Solid(e.x + 8 * side, e.y - 32)) e.x -= 2 * w.slow * side;
    }
    if (e.fall < 8) e.fall += 0.37 * w.slow;
    e.y += e.fall * w.slow;
    if (w.Solid(e.x - 8, e.y + 32) || w.Solid(e.x + 8, e.y + 32))
        for (int pass = 0; pass < 16 && (w.Solid(e.x - 8, e.y + 32) || w.Solid(e.x + 8, e.y + 32)); ++pass)
        {
            e.y -= 0.5;
            e.fall = 0;
        }
    e.y = std::nearbyint(e.y);
}

void GameEnemiesStepPlain(benchmark::State& state)
{
    PlainWorld world;
    world.cells.assign(40 * 34, 0);
    for (int row = 0; row < 34; ++row)
        for (int column = 0; column < 40; ++column)
            world.cells[static_cast<size_t>(row) * 40 + column] =
                row < 12 || row >= 31 || column <= 20 || column == 39 || (row == 30 && column >= 33);
    std::vector<PlainEnemy> enemies;
    for (int i = 0; i < GAME_ENEMIES_EACH; ++i)
    {
        PlainEnemy spirit{};
        spirit.x = 660 + (i % 20) * 30;
        spirit.y = 730 + (i / 20) * 22;
        spirit.pacer = false;
        PlainEnemy pacer{};
        pacer.x = 1064 + (i % 44) * 4;
        pacer.y = 928;
        pacer.pacer = true;
        enemies.push_back(spirit);
        enemies.push_back(pacer);
    }
    for (auto _ : state)
    {
        for (PlainEnemy& e : enemies)
            PlainStep(world, e);
        benchmark::DoNotOptimize(enemies.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(enemies.size()));
}

// game_frame/400enemies and game_enemies_step/400, paired by bench/compare.
const bool s_registered = []
{
    benchmark::RegisterBenchmark("game_frame/400enemies/ours", GameFrameOurs);
    benchmark::RegisterBenchmark("game_frame/400enemies/peer-frame60", GameFramePeriod)->UseManualTime();
    benchmark::RegisterBenchmark("game_enemies_step/400/ours", GameEnemiesStepOurs);
    benchmark::RegisterBenchmark("game_enemies_step/400/peer-plain", GameEnemiesStepPlain);
    return true;
}();
} // namespace
PONDREL_BENCHMARK_MAIN()
