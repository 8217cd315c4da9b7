// One whole step against direct calls: 5,000 and 100,000 instances of 10 objects with Begin Step, Step
// and End Step events, stepped on the null graphics device. The step also runs the passes
// that have no events here (update, alarms, motion, draw), which the direct calls do not.
//
// Recorded (15 cores shared with six other helpers' builds and benchmarks, load 3-24,
// bench/compare --repetitions 5 pinned to one core, thirteen runs over an hour): 5,000
// instances 1.03 to 1.20 in nine runs, 1.29 to 1.73 in four (the program run alone at those
// times: 1.06 to 1.14) (the frame step before this change, measured the same way: 1.27 to
// 1.34); 100,000 instances 0.38 to 0.86 (before 0.70 to 0.78). The figures move with the
// machine's load more than with the code. The fields every pass reads now sit together at the front of the instance
// (the serial, flags and object index the walks test share one line; the motion, animation
// and path fields follow), and the step walks go over a copy of each object's list order,
// kept while the list is unchanged, fetching the instances a few places ahead, where the
// direct loop waits on each node it follows. At 5,000 the bodies' atan2, sin and cos take
// about 60% of ours; the step walks about 6%, the animation-end look-up of the instances
// without a sprite (which end their animation at every step) 4%, the motion pass 4% and the
// update pass 3%.
//
// Since then the update pass looks each object's animation-end handler up once a pass while no
// event has run (a handler may change any object's map) and the instance's sprite once for its
// frame count, its visit runs in line in the walk, the copied orders of both the room's list and
// the objects' lists end with a null so that the next entry is read without a bound test and the
// read-ahead's bound is out of the loop, and an entered run of a step event tests one pointer
// for its direct body. Per instance and step at 5,000 (callgrind): the three step walks 110 ->
// 87 instructions, the update pass 91 -> 49, the motion pass 42 -> 36; the whole step 4.38 M ->
// 4.02 M instructions (the bodies with their atan2, sin and cos about 2.75 M of it). Timed
// in turn with the build before at load 5-13, the lowest of 15 repetitions of ours: 5,000
// instances 407-526 us against 431-534 us (the best runs 6% apart), 100,000 8.9-9.3 ms
// against 9.1-10.4 ms; bench/compare in four rounds each 0.91-1.41 and 0.97-1.23 against
// 0.95-1.28 and 0.95-1.31 before, as loud as the machine. The time left outside the bodies is
// mostly the update and motion passes waiting on each instance's lines (passes the direct
// loop does not have) and the step walks' tests per instance.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cmath>
#include <string>
#include <utility>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/gfx/gfx_null.h"

namespace
{
constexpr int32_t OBJECTS = 10;
constexpr int32_t KINDS = 3; // begin step, step, end step

// A typical enemy step (the same body as the event-dispatch benchmark's): turn towards a
// target, move, bounce off the room's edges. The bodies differ only in their constants.
template <int N> void Body(CInstance* self, CInstance*)
{
    constexpr float targetX = 320.0f + 10.0f * N, targetY = 180.0f - 5.0f * N;
    float dx = targetX - self->x, dy = targetY - self->y;
    self->direction = std::atan2(-dy, dx) * 57.29578f;
    float radians = self->direction * 0.017453292f;
    self->x += std::cos(radians) * 0.1f;
    self->y -= std::sin(radians) * 0.1f;
    if (self->x < 0.0f || self->x > 640.0f) self->x = 320.0f;
    if (self->y < 0.0f || self->y > 360.0f) self->y = 180.0f;
}

CompiledCodeEntry s_table[KINDS * OBJECTS];

template <int... N> void FillTable(std::integer_sequence<int, N...>)
{
    ((s_table[N] = CompiledCodeEntry{"body", &Body<N>, nullptr}), ...);
}

void AddInstances(int32_t instances);

gfx::GfxDevice* MakeNull()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}

// The world with `instances` instances (the objects and the device are made once).
void BuildWorld(int32_t instances)
{
    static bool built = false;
    static int32_t count = 0;
    if (built && count == instances) return;
    while (CInstance* instance = RoomInstanceList.first)
        delete instance;
    count = instances;
    if (built)
    {
        AddInstances(instances);
        return;
    }
    built = true;
    MemoryManager::Init();
    Console_SetStdoutWriter([](const char*, size_t) {});
    FillTable(std::make_integer_sequence<int, KINDS * OBJECTS>());
    CompiledCode_SetTable(s_table, KINDS * OBJECTS);
    Code_Variable_Init(16, 16);
    GR_Display_SetDeviceFactory(MakeNull);
    GR_Display_InstallHooks();
    GR_Display_Init(nullptr, 64, 64, 0);
    Object_Init();
    const int32_t kinds[KINDS] = {STEP_BEGIN, STEP_NORMAL, STEP_END};
    for (int32_t i = 0; i < OBJECTS; ++i)
    {
        auto* object = new CObjectPN(i);
        for (int32_t k = 0; k < KINDS; ++k)
            object->AddEvent(EVENT_STEP, kinds[k], new CEvent(new CCode(k * OBJECTS + i, 0), i));
        Object_Insert(i, object);
    }
    Object_LinkAndExpand();
    ObjectLists_Rebuild();
    AddInstances(instances);
}

void AddInstances(int32_t instances)
{
    for (int32_t n = 0; n < instances; ++n)
    {
        auto* instance = new CInstance(static_cast<float>(n % 640), static_cast<float>(n % 360), 100001 + n,
                                       n % OBJECTS, true);
        instance->hspeed = 0.5f;
        instance->image_speed = 0.0f;
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
    }
}

void StepOurs(benchmark::State& state, int32_t instances)
{
    BuildWorld(instances);
    for (auto _ : state)
        DoAStep();
    state.SetItemsProcessed(state.iterations() * instances);
}

// The same three bodies called directly on every instance, object by object.
void StepPeer(benchmark::State& state, int32_t instances)
{
    BuildWorld(instances);
    for (auto _ : state)
    {
        for (int32_t k = 0; k < KINDS; ++k)
            for (int32_t i = 0; i < OBJECTS; ++i)
            {
                CompiledEventFunction body = s_table[k * OBJECTS + i].event;
                for (auto* node = Object_FindByIndex(i)->instances.first; node; node = node->next)
                    body(node->item, node->item);
            }
    }
    state.SetItemsProcessed(state.iterations() * instances);
}

// mainloop/step/<instances>/<role>, paired by bench/compare.
const bool s_registered = []
{
    for (int32_t n : {5000, 100000})
    {
        const std::string base = "mainloop/step/" + std::to_string(n);
        benchmark::RegisterBenchmark((base + "/ours").c_str(), [n](benchmark::State& s) { StepOurs(s, n); });
        benchmark::RegisterBenchmark((base + "/peer-direct").c_str(), [n](benchmark::State& s) { StepPeer(s, n); });
    }
    return true;
}();
} // namespace
PONDREL_BENCHMARK_MAIN()
