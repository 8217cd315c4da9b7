// One whole step against direct calls: 5,000 instances of 10 objects with Begin Step, Step
// and End Step events, stepped on the null graphics device. The step also runs the passes
// that have no events here (update, alarms, motion, draw), which the direct calls do not.
#include <benchmark/benchmark.h>

#include <cmath>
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
constexpr int32_t INSTANCES = 5000;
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

gfx::GfxDevice* MakeNull()
{
    return gfx::CreateNullDevice(gfx::NullDeviceOptions{});
}

void BuildWorld()
{
    static bool built = false;
    if (built) return;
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
    for (int32_t n = 0; n < INSTANCES; ++n)
    {
        auto* instance = new CInstance(static_cast<float>(n % 640), static_cast<float>(n % 360), 100001 + n,
                                       n % OBJECTS, true);
        instance->hspeed = 0.5f;
        instance->image_speed = 0.0f;
        InstanceList::InsertByDepth(&RoomInstanceList, instance);
    }
}

void BM_StepOurs(benchmark::State& state)
{
    BuildWorld();
    for (auto _ : state)
        DoAStep();
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_StepOurs)->Name("mainloop/step/ours");

// The same three bodies called directly on every instance, object by object.
void BM_StepPeer(benchmark::State& state)
{
    BuildWorld();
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
    state.SetItemsProcessed(state.iterations() * INSTANCES);
}
BENCHMARK(BM_StepPeer)->Name("mainloop/step/peer-direct");
} // namespace
BENCHMARK_MAIN();
