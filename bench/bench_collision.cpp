// The collision tree's work in a room of moving boxes: moving a tenth of the boxes per step,
// and point and rectangle queries, against Box2D's dynamic tree (b2DynamicTree) and a plain
// scan of every box on the same boxes.
//
// n boxes of 8 to 39 pixels on a side lie in a square room sized for about 10 boxes per
// 256 x 256 pixels. A step moves n / 10 of them by -4..4 pixels on each axis (ours: removal
// under the held box and insertion under the new one enlarged, only when the box has left
// the enlarged one, as the tree upkeep does; Box2D:
// MoveProxy with the displacement, in its units of 32 pixels). Point queries ask for the
// boxes holding a pixel, rectangle queries for those overlapping a 64 x 64 rectangle; every
// side counts the exact matches (Box2D's fattened boxes are tested against the real box).
//
// Recorded with Box2D in pixel units, where its fattening margin is a tenth of a pixel and
// so effectively off (release flags, shared build machine, medians of 5, two runs),
// ours/peer-box2d for 1,000 / 5,000 / 20,000 boxes:
//   collision/move:      0.65-0.67 / 0.73-0.78 / 0.82-0.83  (about 0.3 to 0.5 us per moved box)
//   collision/point:     0.25-0.30 / 0.13-0.18 / 0.14-0.19  (about 35 to 55 ns per query)
//   collision/rectangle: 0.24-0.38 / 0.14-0.20 / 0.15-0.20  (about 45 to 80 ns per query)
// With Box2D at its intended scale (32 pixels a unit; a heavily loaded machine, interleaved
// repetitions, medians of 5):
//   collision/move:      1.32 / 1.34 / 1.83
//   collision/point:     0.24 / 0.13 / 0.14
//   collision/rectangle: 0.22 / 0.15 / 0.14
// Since the tree holds boxes enlarged by 4 pixels and moves an entry only when its box leaves
// the enlarged one (same run, interleaved, medians of 5; old upkeep / enlarged boxes, for
// 1,000, 5,000 and 20,000 boxes):
//   collision/move:      1.31 / 0.42,  1.53 / 0.50,  1.97 / 0.54
//   collision/point:     0.24 / 0.24,  0.14 / 0.12,  0.13 / 0.13
//   collision/rectangle: 0.25 / 0.24,  0.15 / 0.14,  0.15 / 0.14
// (a 2-pixel margin gave moves of 0.99 / 1.16 / 1.15, an 8-pixel one 0.19 / 0.24 / 0.24
// with queries up to 0.02 slower).
// Against the scan of every box the queries take 0.04 (1,000) down to under 0.005 of its time;
// its "move" only writes the box, so that ratio says nothing.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_RTree.h"

namespace
{
using Tree = RTree<int32_t*, int, float, 6, 2>;
using Rect = Tree::Rect;

constexpr int QUERIES = 256;

// The boxes, the moves of every step and the queries, the same for every side.
struct World
{
    int n;
    int side;
    std::vector<Rect> boxes;
    std::vector<int32_t> payload;
    std::vector<int> movers;  // 64 steps of n / 10 indices
    std::vector<int> dx, dy;  // their displacements
    std::vector<Rect> points; // one-pixel query rectangles
    std::vector<Rect> rectangles;

    explicit World(int count) : n(count), boxes(count), payload(count)
    {
        std::mt19937 random(1234);
        side = static_cast<int>(std::sqrt(static_cast<double>(count) / 10.0) * 256.0);
        auto at = [&]() { return static_cast<int>(random() % static_cast<unsigned>(side)); };
        for (int i = 0; i < n; ++i)
        {
            const int x = at(), y = at();
            boxes[i] =
                Rect{x, y, x + 7 + static_cast<int>(random() % 32), y + 7 + static_cast<int>(random() % 32)};
            payload[i] = i;
        }
        const int perStep = n / 10;
        for (int k = 0; k < 64 * perStep; ++k)
        {
            movers.push_back(static_cast<int>(random() % static_cast<unsigned>(n)));
            dx.push_back(static_cast<int>(random() % 9) - 4);
            dy.push_back(static_cast<int>(random() % 9) - 4);
        }
        for (int q = 0; q < QUERIES; ++q)
        {
            const int x = at(), y = at();
            points.push_back(Rect{x, y, x, y});
            rectangles.push_back(Rect{x, y, x + 63, y + 63});
        }
    }
};

World& WorldOf(int n)
{
    static World small(1000), medium(5000), large(20000);
    return n <= 1000 ? small : n <= 5000 ? medium : large;
}

// Box2D works in its own length units, with a fattening margin and a displacement
// prediction sized for them: at the scale it is meant for, one unit is 32 pixels (a margin
// of 3.2 pixels). Its boxes and moves are given in those units.
constexpr float PIXELS_PER_UNIT = 32.0f;

b2AABB ToAABB(const Rect& r)
{
    b2AABB box;
    box.lowerBound.Set(static_cast<float>(r.minX) / PIXELS_PER_UNIT, static_cast<float>(r.minY) / PIXELS_PER_UNIT);
    box.upperBound.Set(static_cast<float>(r.maxX) / PIXELS_PER_UNIT, static_cast<float>(r.maxY) / PIXELS_PER_UNIT);
    return box;
}

// ---- Ours ---------------------------------------------------------------------------------------
// As the tree upkeep does: boxes held enlarged by the margin, an entry moved only when its
// box leaves the enlarged one, and every entry met by a query tested against its exact box.
struct Ours
{
    Tree tree{1024};
    std::vector<Rect> boxes;
    std::vector<Rect> held;
    World& w;
    static Rect Enlarged(const Rect& r)
    {
        constexpr int m = COLLISION_TREE_MARGIN;
        return Rect{r.minX - m, r.minY - m, r.maxX + m, r.maxY + m};
    }
    explicit Ours(World& world) : boxes(world.boxes), held(world.n), w(world)
    {
        for (int i = 0; i < w.n; ++i)
        {
            held[i] = Enlarged(boxes[i]);
            tree.Insert(held[i], &w.payload[i]);
        }
    }
    void Step(int step)
    {
        const int perStep = w.n / 10;
        for (int k = step * perStep; k < (step + 1) * perStep; ++k)
        {
            const int i = w.movers[k];
            Rect& r = boxes[i];
            r = Rect{r.minX + w.dx[k], r.minY + w.dy[k], r.maxX + w.dx[k], r.maxY + w.dy[k]};
            Rect& h = held[i];
            if (r.minX >= h.minX && r.minY >= h.minY && r.maxX <= h.maxX && r.maxY <= h.maxY)
                continue;
            tree.Remove(h, &w.payload[i]);
            h = Enlarged(r);
            tree.Insert(h, &w.payload[i]);
        }
    }
    int Query(const Rect& q)
    {
        int count = 0, exact = 0;
        tree.SearchWith(tree.Root(), q, count,
                        [&](int32_t* i)
                        {
                            exact += Tree::Overlap(boxes[*i], q) ? 1 : 0;
                            return true;
                        });
        return exact;
    }
};

// ---- Box2D's dynamic tree -------------------------------------------------------------------------
struct Box2D
{
    b2DynamicTree tree;
    std::vector<Rect> boxes;
    std::vector<int32> proxies;
    World& w;
    // Query state: Box2D reports fattened boxes; the real box decides.
    Rect query{};
    int count = 0;

    explicit Box2D(World& world) : boxes(world.boxes), proxies(world.n), w(world)
    {
        for (int i = 0; i < w.n; ++i)
            proxies[i] = tree.CreateProxy(ToAABB(boxes[i]), &w.payload[i]);
    }
    void Step(int step)
    {
        const int perStep = w.n / 10;
        for (int k = step * perStep; k < (step + 1) * perStep; ++k)
        {
            const int i = w.movers[k];
            Rect& r = boxes[i];
            r = Rect{r.minX + w.dx[k], r.minY + w.dy[k], r.maxX + w.dx[k], r.maxY + w.dy[k]};
            tree.MoveProxy(proxies[i], ToAABB(r),
                           b2Vec2(static_cast<float>(w.dx[k]) / PIXELS_PER_UNIT,
                                  static_cast<float>(w.dy[k]) / PIXELS_PER_UNIT));
        }
    }
    bool QueryCallback(int32 proxy)
    {
        const int i = *static_cast<int32_t*>(tree.GetUserData(proxy));
        if (Tree::Overlap(boxes[i], query)) ++count;
        return true;
    }
    int Query(const Rect& q)
    {
        query = q;
        count = 0;
        tree.Query(this, ToAABB(q));
        return count;
    }
};

// ---- Every box tested -------------------------------------------------------------------------------
struct Brute
{
    std::vector<Rect> boxes;
    World& w;
    explicit Brute(World& world) : boxes(world.boxes), w(world) {}
    void Step(int step)
    {
        const int perStep = w.n / 10;
        for (int k = step * perStep; k < (step + 1) * perStep; ++k)
        {
            Rect& r = boxes[w.movers[k]];
            r = Rect{r.minX + w.dx[k], r.minY + w.dy[k], r.maxX + w.dx[k], r.maxY + w.dy[k]};
        }
    }
    int Query(const Rect& q)
    {
        int count = 0;
        for (const Rect& r : boxes)
            count += Tree::Overlap(r, q) ? 1 : 0;
        return count;
    }
};

// One step: a tenth of the boxes move.
template <typename Side> void Move(benchmark::State& state, int n)
{
    World& w = WorldOf(n);
    Side side(w);
    int step = 0;
    for (auto _ : state)
    {
        side.Step(step);
        step = (step + 1) & 63;
    }
    state.SetItemsProcessed(state.iterations() * (w.n / 10));
}

// QUERIES queries after a few steps of motion; the hits are summed so that nothing is skipped.
template <typename Side, bool Points> void Query(benchmark::State& state, int n)
{
    World& w = WorldOf(n);
    Side side(w);
    for (int step = 0; step < 8; ++step)
        side.Step(step);
    const std::vector<Rect>& queries = Points ? w.points : w.rectangles;
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (const Rect& q : queries)
            hits += side.Query(q);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
    // Every side finds the same boxes: the same number of hits per query.
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * QUERIES);
}

template <typename Side> void Register(const char* role, int n)
{
    const std::string size = "/" + std::to_string(n) + "/" + role;
    benchmark::RegisterBenchmark(("collision/move" + size).c_str(),
                                 [n](benchmark::State& s) { Move<Side>(s, n); });
    benchmark::RegisterBenchmark(("collision/point" + size).c_str(),
                                 [n](benchmark::State& s) { Query<Side, true>(s, n); });
    benchmark::RegisterBenchmark(("collision/rectangle" + size).c_str(),
                                 [n](benchmark::State& s) { Query<Side, false>(s, n); });
}
} // namespace

// Names end in the role so that bench/compare pairs them: collision/<case>/<n>/<role>.
int main(int argc, char** argv)
{
    for (int n : {1000, 5000, 20000})
    {
        Register<Ours>("ours", n);
        Register<Box2D>("peer-box2d", n);
        Register<Brute>("peer-brute", n);
    }
    return Bench_Main(argc, argv);
}
