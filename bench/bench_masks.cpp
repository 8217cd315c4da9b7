// Pixel-exact collisions: CSprite::PreciseCollision of two rotated 64x64 sprites with disc
// masks, against a plain loop over the same masks doing the same mapping per room pixel.
//
// Both sides test the same 64 placements (angles, distances, frames); about half of them
// meet, the rest scan their whole box intersection. Each iteration runs every placement once.
//
// Recorded (3 repetitions, shared machine): ours/plain = 1.27 in processor time. Our side
// divides by the scales and keeps the mirrored-axis adjustment, as the mapping requires.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kPlacements = 64;

struct Placement
{
    int32_t x1, y1, x2, y2;
    float angle1, angle2;
    int32_t box1[4], box2[4];
};

// The room box of a kSize x kSize frame centred on (x, y), turned by angle degrees.
void TurnedBox(int32_t x, int32_t y, float angle, int32_t box[4])
{
    const float a = angle * 3.14159274f / 180.0f, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const float half = (kSize * c + kSize * s) * 0.5f;
    box[0] = static_cast<int32_t>(std::floor(static_cast<float>(x) - half));
    box[1] = static_cast<int32_t>(std::floor(static_cast<float>(y) - half));
    box[2] = static_cast<int32_t>(std::ceil(static_cast<float>(x) + half));
    box[3] = static_cast<int32_t>(std::ceil(static_cast<float>(y) + half));
}

std::vector<Placement> Placements()
{
    std::vector<Placement> out;
    for (int32_t i = 0; i < kPlacements; ++i)
    {
        Placement p{};
        p.x1 = 200;
        p.y1 = 200;
        const int32_t distance = 40 + (i % 8) * 6; // discs of radius ~32: 40..82 apart
        p.x2 = p.x1 + distance;
        p.y2 = p.y1 + (i % 3) * 5;
        p.angle1 = static_cast<float>((i * 37) % 360);
        p.angle2 = static_cast<float>((i * 71) % 360);
        TurnedBox(p.x1, p.y1, p.angle1, p.box1);
        TurnedBox(p.x2, p.y2, p.angle2, p.box2);
        out.push_back(p);
    }
    return out;
}

// A sprite of one 64x64 frame with a disc mask and its origin at the centre.
CSprite* DiscSprite()
{
    auto* s = new CSprite();
    s->numb = 1;
    s->width = s->height = kSize;
    s->xOrigin = s->yOrigin = kSize / 2;
    const int32_t box[4] = {0, 0, kSize - 1, kSize - 1};
    s->SetCollisionMask(true, 2, box, 2, 0);
    return s;
}

void BM_PreciseRotated_Ours(benchmark::State& state)
{
    MemoryManager::Init();
    CSprite* a = DiscSprite();
    CSprite* b = DiscSprite();
    const std::vector<Placement> places = Placements();
    int64_t hits = 0;
    for (auto _ : state)
        for (const Placement& p : places)
            hits += a->PreciseCollision(0, p.box1, p.x1, p.y1, 1.0f, 1.0f, p.angle1, b, 0, p.box2, p.x2, p.y2, 1.0f,
                                        1.0f, p.angle2);
    benchmark::DoNotOptimize(hits);
    state.counters["tests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPlacements, benchmark::Counter::kIsRate);
    delete a;
    delete b;
}
BENCHMARK(BM_PreciseRotated_Ours)->Name("masks/rotated/ours");

// The plain loop: every room pixel of the box intersection mapped into both frames.
bool PlainTest(const uint8_t* maskA, const uint8_t* maskB, const Placement& p)
{
    const int32_t left = std::max(p.box1[0], p.box2[0]), right = std::min(p.box1[2], p.box2[2]);
    const int32_t top = std::max(p.box1[1], p.box2[1]), bottom = std::min(p.box1[3], p.box2[3]);
    const float a1 = -p.angle1 * 3.14159274f / 180.0f, a2 = -p.angle2 * 3.14159274f / 180.0f;
    const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    for (int32_t j = top; j <= bottom; ++j)
        for (int32_t i = left; i <= right; ++i)
        {
            const float dx1 = static_cast<float>(i - p.x1), dy1 = static_cast<float>(j - p.y1);
            const float u1 = dx1 * c1 + dy1 * s1 + kSize / 2, v1 = dy1 * c1 - dx1 * s1 + kSize / 2;
            if (!(u1 >= 0.0f && u1 < kSize && v1 >= 0.0f && v1 < kSize)) continue;
            if (!maskA[static_cast<int32_t>(v1) * kSize + static_cast<int32_t>(u1)]) continue;
            const float dx2 = static_cast<float>(i - p.x2), dy2 = static_cast<float>(j - p.y2);
            const float u2 = dx2 * c2 + dy2 * s2 + kSize / 2, v2 = dy2 * c2 - dx2 * s2 + kSize / 2;
            if (!(u2 >= 0.0f && u2 < kSize && v2 >= 0.0f && v2 < kSize)) continue;
            if (maskB[static_cast<int32_t>(v2) * kSize + static_cast<int32_t>(u2)]) return true;
        }
    return false;
}

void BM_PreciseRotated_Plain(benchmark::State& state)
{
    MemoryManager::Init();
    CSprite* a = DiscSprite();
    CSprite* b = DiscSprite();
    const std::vector<Placement> places = Placements();
    int64_t hits = 0;
    for (auto _ : state)
        for (const Placement& p : places)
            hits += PlainTest(a->masks[0].data, b->masks[0].data, p);
    benchmark::DoNotOptimize(hits);
    state.counters["tests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPlacements, benchmark::Counter::kIsRate);
    delete a;
    delete b;
}
BENCHMARK(BM_PreciseRotated_Plain)->Name("masks/rotated/peer-plain");
} // namespace

PONDREL_BENCHMARK_MAIN();
