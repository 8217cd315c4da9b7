// Event dispatch against direct calls: the Step event over 5,000 instances of 10 objects.
//
// Recorded (15 cores shared with six other helpers' builds and benchmarks, load 3-24,
// bench/compare --repetitions 5 pinned to one core, ten runs over an hour): step_empty_body
// 0.83 to 1.17 on a quieter machine, 1.21 to 1.5 with a test build running beside it (the
// walk before this change, measured the same way: 1.17 to 1.89); step (the bodies do the
// work) 0.88 to 1.01. The serial, flags and object index the walk tests now share one line of
// the instance (the serial was on the line before the flags'), and the walk goes over a copy
// of each object's list order, kept while the list is unchanged, fetching that line a few
// places ahead; the direct loop follows the nodes. Under load what is left is the walk's own
// work per instance, which the direct loop does not have: the copy's reads, the two tests,
// the run's tests (body, entered, object, no room switch), the two globals the body call sets
// and the test of the list-change counter after it (fetching the body's line of the instance
// too made this benchmark slower and the frame step no faster). Since then an entered run
// tests one pointer for its direct body, the copied order ends with a null node (the next one
// is read without a bound test) and the read-ahead's bound is out of the loop: the walk of
// step_empty_body about 51 -> 38 instructions an instance (callgrind); not timed apart.
// Later (15-core AMD EPYC under KVM, idle, pinned to core 14): each object's copied order of
// 500 instances was walked fetching 8 places ahead, two instructions an instance for lines
// that stay in the caches from pass to pass here; as along the links, an order of fewer than
// 2,048 instances is now walked without it. step_empty_body 1.32 (13.0 us against 9.9) ->
// 1.08-1.18 over four bench/compare runs; step (the bodies do the work) 0.94-0.96; the frame
// steps of 5,000 and 100,000 instances 1.10-1.15 and 1.13-1.21 (the room's whole order is
// still fetched ahead).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t OBJECTS = 10;
constexpr int32_t INSTANCES = 5000;

// A typical enemy step: turn towards a target, move at its speed, bounce off the room's
// edges and advance the animation. The ten objects differ only in their constants.
template <int N> void StepTowardsTarget(CInstance* self, CInstance*)
{
    constexpr float targetX = 320.0f + 10.0f * N, targetY = 180.0f - 5.0f * N;
    float dx = targetX - self->x, dy = targetY - self->y;
    self->direction = std::atan2(-dy, dx) * 57.29578f;
    float radians = self->direction * 0.017453292f;
    self->x += std::cos(radians) * self->speed + self->hspeed;
    self->y -= std::sin(radians) * self->speed - self->vspeed;
    if (self->x < 0.0f || self->x > 640.0f) self->hspeed = -self->hspeed;
    if (self->y < 0.0f || self->y > 360.0f) self->vspeed = -self->vspeed;
    self->image_index += self->image_speed;
    if (self->image_index >= 8.0f) self->image_index -= 8.0f;
}

// The same ten bodies with nothing in them: the cost of the dispatch alone.
template <int N> void StepEmpty(CInstance* self, CInstance*)
{
    benchmark::DoNotOptimize(self);
}

CompiledCodeEntry s_table[2 * OBJECTS];

template <int... N> void FillTable(std::integer_sequence<int, N...>)
{
    ((s_table[N] = CompiledCodeEntry{"step", &StepTowardsTarget<N>, nullptr}), ...);
    ((s_table[OBJECTS + N] = CompiledCodeEntry{"empty", &StepEmpty<N>, nullptr}), ...);
}

// Ten objects whose Step runs table entry base + object index, 500 instances each.
void BuildWorld(int32_t base)
{
    static bool started = false;
    if (!started)
    {
        MemoryManager::Init();
        // The engine's console lines would mix with the benchmark's own output.
        Console_SetStdoutWriter([](const char*, size_t) {});
        FillTable(std::make_integer_sequence<int, OBJECTS>());
        CompiledCode_SetTable(s_table, 2 * OBJECTS);
        Code_Variable_Init(16, 16);
        started = true;
    }
    while (CInstance* instance = RoomInstanceList.first)
        delete instance;
    Object_Init();
    for (int32_t i = 0; i < OBJECTS; ++i)
    {
        auto* object = new CObjectPN(i);
        object->AddEvent(EVENT_STEP, 0, new CEvent(new CCode(base + i, 0), i));
        Object_Insert(i, object);
    }
    Object_LinkAndExpand();
    ObjectLists_Rebuild();
    for (int32_t n = 0; n < INSTANCES; ++n)
    {
        auto* instance = new CInstance(static_cast<float>(n % 640), static_cast<float>(n % 360), 100001 + n,
                                       n % OBJECTS, true);
        instance->speed = 2.0f;
        instance->hspeed = 0.5f;
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
    }
}

// The step pass as the frame loop runs it: the objects listed for Step, each object's instances.
void StepPassOurs()
{
    HandleStep(STEP_NORMAL);
}

// The same walk calling each object's function directly.
void StepPassPeer(int32_t base)
{
    const int32_t* objects = ObjectLists_Indices(EVENT_STEP, 0);
    for (int32_t k = 0; k < ObjectLists_Count(EVENT_STEP, 0); ++k)
    {
        CObjectPN* object = Object_FindByIndex(objects[k]);
        CompiledEventFunction step = s_table[base + objects[k]].event;
        for (auto* node = object->instances.first; node; node = node->next)
        {
            CInstance* instance = node->item;
            if (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) continue;
            step(instance, instance);
        }
    }
}

void BM_StepOurs(benchmark::State& state)
{
    BuildWorld(0);
    for (auto _ : state)
        StepPassOurs();
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_StepOurs)->Name("events/step/ours");

void BM_StepPeer(benchmark::State& state)
{
    BuildWorld(0);
    for (auto _ : state)
        StepPassPeer(0);
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_StepPeer)->Name("events/step/peer-direct");

void BM_StepEmptyOurs(benchmark::State& state)
{
    BuildWorld(OBJECTS);
    for (auto _ : state)
        StepPassOurs();
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_StepEmptyOurs)->Name("events/step_empty_body/ours");

void BM_StepEmptyPeer(benchmark::State& state)
{
    BuildWorld(OBJECTS);
    for (auto _ : state)
        StepPassPeer(OBJECTS);
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_StepEmptyPeer)->Name("events/step_empty_body/peer-direct");
} // namespace
PONDREL_BENCHMARK_MAIN()
