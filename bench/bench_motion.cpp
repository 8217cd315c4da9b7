// mp_grid_path on a 256 x 256 grid with 30% forbidden cells, against a plain breadth-first
// search over a std::vector of the same cells that also walks back and collects the centres.
//
// Recorded (release flags, shared 15-core machine under load, medians of 5):
//   mp_grid_path/256x256: ours/bfs = 0.88 (CPU time; 1157 us against 1314 us)
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdint>
#include <random>
#include <vector>

#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"
#include "Platform/MemoryManager.h"

namespace
{
struct Init
{
    Init() { MemoryManager::Init(); }
} s_init;

constexpr int SIDE = 256;
constexpr int CELL = 16;

struct Maze
{
    std::vector<uint8_t> blocked; // column by column, as the grid keeps its cells
    int start = 0, goal = 0;
};

// The peer: a breadth-first search over the four neighbours, then the walk back collecting
// the cell centres; false when the goal cannot be reached.
bool PeerPath(const std::vector<uint8_t>& blocked, int start, int goal, std::vector<int32_t>& dist,
              std::vector<int32_t>& queue, std::vector<float>& points)
{
    dist.assign(blocked.size(), -1);
    queue.clear();
    dist[start] = 0;
    queue.push_back(start);
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const int cell = queue[head];
        if (cell == goal) break;
        const int c = cell / SIDE, r = cell % SIDE;
        const int next[4] = {c > 0 ? cell - SIDE : -1, c < SIDE - 1 ? cell + SIDE : -1, r > 0 ? cell - 1 : -1,
                             r < SIDE - 1 ? cell + 1 : -1};
        for (int n : next)
            if (n >= 0 && !blocked[n] && dist[n] < 0)
            {
                dist[n] = dist[cell] + 1;
                queue.push_back(n);
            }
    }
    if (dist[goal] < 0) return false;
    points.clear();
    for (int cell = goal; cell != start;)
    {
        const int c = cell / SIDE, r = cell % SIDE;
        const int next[4] = {c > 0 ? cell - SIDE : -1, c < SIDE - 1 ? cell + SIDE : -1, r > 0 ? cell - 1 : -1,
                             r < SIDE - 1 ? cell + 1 : -1};
        for (int n : next)
            if (n >= 0 && dist[n] == dist[cell] - 1)
            {
                cell = n;
                break;
            }
        points.push_back(static_cast<float>(cell / SIDE * CELL + CELL / 2));
        points.push_back(static_cast<float>(cell % SIDE * CELL + CELL / 2));
    }
    return true;
}

// 30% of the cells forbidden at random, the start near one corner and the goal near the
// other, both free and joined.
const Maze& TheMaze()
{
    static Maze maze = []
    {
        Maze m;
        std::mt19937 rng(7);
        std::vector<int32_t> dist, queue;
        std::vector<float> points;
        for (;;)
        {
            m.blocked.assign(SIDE * SIDE, 0);
            for (uint8_t& b : m.blocked)
                b = rng() % 100 < 30 ? 1 : 0;
            m.start = 0;
            m.goal = SIDE * SIDE - 1;
            m.blocked[m.start] = m.blocked[m.goal] = 0;
            if (PeerPath(m.blocked, m.start, m.goal, dist, queue, points)) return m;
        }
    }();
    return maze;
}

void BM_GridPathOurs(benchmark::State& state)
{
    const Maze& maze = TheMaze();
    const int32_t id = MPGrid_Create(0, 0, SIDE, SIDE, CELL, CELL);
    CGrid* grid = MPGrid_Get(id);
    for (int i = 0; i < SIDE * SIDE; ++i)
        grid->cells[i] = maze.blocked[i] ? GRID_CELL_FORBIDDEN : GRID_CELL_FREE;
    CPath path;
    const int64_t sx = maze.start / SIDE * CELL + 1, sy = maze.start % SIDE * CELL + 1;
    const int64_t gx = maze.goal / SIDE * CELL + 1, gy = maze.goal % SIDE * CELL + 1;
    for (auto _ : state)
    {
        bool found = grid->FindPath(&path, sx, sy, gx, gy, false);
        benchmark::DoNotOptimize(found);
    }
    MPGrid_Destroy(id);
    Motion_Release();
}
BENCHMARK(BM_GridPathOurs)->Name("mp_grid_path/256x256/ours")->Unit(benchmark::kMicrosecond);

void BM_GridPathPeer(benchmark::State& state)
{
    const Maze& maze = TheMaze();
    std::vector<int32_t> dist, queue;
    std::vector<float> points;
    for (auto _ : state)
    {
        bool found = PeerPath(maze.blocked, maze.start, maze.goal, dist, queue, points);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_GridPathPeer)->Name("mp_grid_path/256x256/peer-bfs")->Unit(benchmark::kMicrosecond);
} // namespace

PONDREL_BENCHMARK_MAIN()
