// Room_Mainloop: the frame loop and the fixed order of one step.
#include "Files/Room/Room_Mainloop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

bool DebuggerPaused = false;
bool WaitingForDebugger = false;
int32_t StepCount = 0;
int64_t DeltaTime = 0;
int64_t LastStepStart = 0;
int64_t FrameStart = 0;
int64_t LastFrameEnd = 0;
int64_t FrameElapsed = 0;
int64_t FrameWait = 0;
int64_t SecondStart = 0;
int32_t FramesThisSecond = 0;
int32_t Fps = 0;
bool TimingWaitEnabled = true;
bool DrawEventsEnabled = true;
std::vector<int32_t> PendingParticleDepth;
MainloopServices Mainloop;

namespace
{
constexpr int32_t OTHER_ANIMATION_END = 7;
constexpr int32_t OTHER_END_OF_PATH = 8;

// The running room's speed as a frame rate: a speed of 0 or less is first set to 1 in the
// room; 60 without a room.
int32_t RoomFrameRate()
{
    if (!CurrentRoom) return 60;
    if (CurrentRoom->speed <= 0) CurrentRoom->speed = 1;
    return CurrentRoom->speed;
}

// The game speed truncated to a whole frame rate (0 for a speed below 1).
int32_t GameSpeedFrameRate(double fps)
{
    if (!(fps > 0.0)) return 0;
    return fps >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(fps);
}

// float to int64 truncated, kept in range.
int64_t TruncateToInt64(float v)
{
    if (!(v > -9.2e18f)) return v == v ? INT64_MIN : 0;
    if (v >= 9.2e18f) return INT64_MAX;
    return static_cast<int64_t>(v);
}

// Pacing: how long to sleep before this frame, and how many vertical blanks the
// presentation waits. When the display's refresh rate is close to a small whole multiple
// of the frame rate the presentation paces the frame and the loop does not sleep.
void ComputeWait(int32_t rate, bool speedSet)
{
    if (g_CameraMode && !(GameSpeed.framesPerSecond > 0.0))
    {
        FrameWait = 0;
    }
    else
    {
        // A game speed below one frame per second truncates to a rate of 0: the longest wait.
        float w1 =
            rate > 0 ? 1000000.0f / static_cast<float>(rate) - static_cast<float>(FrameElapsed) : 1.0e7f;
        int64_t wait = TruncateToInt64(w1 > 0.0f ? w1 : 0.0f);
        float capped = static_cast<float>(wait);
        FrameWait = TruncateToInt64(capped < 1000000.0f ? capped : 1000000.0f);
    }
    if (!TimingWaitEnabled) return;
    if (!g_Display.sleepTiming && !g_Display.vsyncFallback)
    {
        g_VBlankCount = g_Display.vsync ? 1 : 0;
        if (speedSet && rate > 0)
        {
            float q = g_Display.refreshRate / static_cast<float>(rate);
            float n = std::floor(q);
            if (q - n > 0.5f) n += 1.0f; // a tie goes to the lower whole number
            float d = std::fabs(q - n);
            if (d < 0.1f && n < 5.0f)
            {
                FrameWait = 0;
                int32_t count = static_cast<int32_t>(n);
                if (count > g_VBlankCount) g_VBlankCount = count;
            }
        }
    }
    // The wait is a bar of the debug overlay's frame timing and a region of the profiler.
    DebugOverlay_BeginTiming(0xFF804040u, "TimingWait");
    {
        ProfileScope region(PROFILE_REGION, PROFILE_ROOM_SPEED_SYNC);
        Timing_Sleep(FrameWait);
    }
    DebugOverlay_EndTiming();
}

// A bar of the debug overlay's frame timing over one phase of the step. It closes when the
// phase ends, and also when the step ends early at a room switch, so that the frame's own
// "Total" bar is the one the frame's end closes.
class OverlayBar
{
  public:
    OverlayBar(uint32_t colour, const char* name) { DebugOverlay_BeginTiming(colour, name); }
    ~OverlayBar() { Close(); }
    OverlayBar(const OverlayBar&) = delete;
    OverlayBar& operator=(const OverlayBar&) = delete;
    void Close()
    {
        if (m_open) DebugOverlay_EndTiming();
        m_open = false;
    }

  private:
    bool m_open = true;
};

// After a pass: apply what it queued; true when a room switch ends the step here.
bool AfterPass()
{
    UpdateActiveLists();
    return RoomSwitchCode != ROOM_SWITCH_NONE;
}

void Call(void (*service)())
{
    if (service) service();
}

// The running room's list copied into an array, kept while the list's linkage has not changed
// since (its version): the update and motion passes walk the array and start reading the
// fields of the instances a few places ahead, which a walk along the links cannot do.
struct RoomListOrder
{
    std::vector<CInstance*> items; // in list order, and a null after the last one while version holds
    uint64_t version = 0;          // the list's version the items were taken at; 0 for none
};
RoomListOrder s_order;

// Visits every instance of the running room's list as a walk along the links does: the one
// visited next is the one that followed the visited one before its visit. While the linkage
// stays as it was when the array was taken, the array says which one followed; after a visit
// that changed the linkage the walk goes on along the links from the one that followed. A walk
// along the links takes the array for the next walks when nothing changed the list meanwhile.
template <typename Prefetch, typename Visit> void WalkRoomList(Prefetch&& prefetch, Visit&& visit)
{
    InstanceList& list = RoomInstanceList;
    const uint64_t version = list.version;
    if (version == 0 || s_order.version != version)
    {
        s_order.version = 0;
        s_order.items.clear();
        CInstance* next = nullptr;
        for (CInstance* instance = list.first; instance; instance = next)
        {
            next = instance->listNext;
            s_order.items.push_back(instance);
            visit(instance);
        }
        if (version != 0 && list.version == version)
        {
            s_order.items.push_back(nullptr);
            s_order.version = version;
        }
        return;
    }
    // One more than the instances: the null after the last one.
    CInstance* const* items = s_order.items.data();
    const size_t count = s_order.items.size() - 1;
    // Visits items[k]; false when a change of the linkage sent the rest of the walk along the links.
    auto step = [&](size_t k) __attribute__((always_inline))
    {
        CInstance* next = items[k + 1];
        visit(items[k]);
        if (list.version == version) return true;
        for (CInstance* instance = next; instance; instance = next)
        {
            next = instance->listNext;
            visit(instance);
        }
        return false;
    };
    Events_StepOrderAhead(items, count, prefetch, step);
}

// The objects the update pass found without an animation-end handler, so that their map is
// looked up once a pass instead of once for each of their instances (an instance without a
// sprite has 0 frames and reaches its animation's end at every step). An object's mark holds
// while it equals `number`: the pass takes a new number when it starts and after every event it
// runs, since a handler may change any object's map, delete objects or add them.
struct AnimationEndMemo
{
    std::vector<uint32_t> noHandler; // by object index: the number that found no handler
    uint32_t number = 0;

    void Begin()
    {
        Renew();
        const size_t slots = static_cast<size_t>(ObjectTableSlots > 0 ? ObjectTableSlots : 0);
        if (noHandler.size() < slots) noHandler.resize(slots, 0);
    }
    void Renew()
    {
        if (++number != 0) return;
        std::fill(noHandler.begin(), noHandler.end(), 0u);
        number = 1;
    }
};
AnimationEndMemo s_animationEnd;

// Whether the memo knows the instance's object to have no animation-end handler.
bool KnownWithoutAnimationEnd(const CInstance* instance, const AnimationEndMemo* memo)
{
    const uint32_t index = static_cast<uint32_t>(instance->object_index);
    return memo && index < memo->noHandler.size() && memo->noHandler[index] == memo->number;
}

// The animation-end event of the instance. Without a handler in its object's map the event
// does nothing, so the look-up is made here first (and remembered in the memo, when one is
// given, for the object's next instances).
[[gnu::noinline]] void AnimationEnd(CInstance* instance, AnimationEndMemo* memo)
{
    const int32_t index = instance->object_index;
    const CObjectPN* object = Object_FindByIndex(index);
    if (object && object->FindEvent(EVENT_OTHER, OTHER_ANIMATION_END))
    {
        PerformEventInst(instance, instance, EVENT_OTHER, OTHER_ANIMATION_END);
        if (memo) memo->Renew();
        return;
    }
    if (memo && static_cast<uint32_t>(index) < memo->noHandler.size())
        memo->noHandler[static_cast<uint32_t>(index)] = memo->number;
}

// Instance_AdvanceAnimation with the memo of the update pass (null: none); in line in the
// update pass's walk.
[[gnu::always_inline]] inline void AdvanceAnimation(CInstance* instance, AnimationEndMemo* memo)
{
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (g_CameraMode && sprite)
    {
        if (sprite->speedType == 1)
        {
            instance->image_index += instance->image_speed * sprite->playbackSpeed;
        }
        else
        {
            double fps = Timing_GetFPS();
            if (fps != 0.0)
                instance->image_index +=
                    static_cast<float>(sprite->playbackSpeed / fps) * instance->image_speed;
        }
    }
    else
    {
        instance->image_index += instance->image_speed;
    }
    // The frame count of GetImageNumber, from the sprite looked up above (nothing has run since):
    // a skeleton sprite's is its current animation's length.
    const float n = !sprite                                  ? 0.0f
                    : sprite->kind == SPRITE_KIND_SKELETON ? static_cast<float>(instance->GetImageNumber())
                                                           : static_cast<float>(sprite->numb);
    if (instance->image_index >= n)
    {
        instance->image_index -= n;
        if (!KnownWithoutAnimationEnd(instance, memo)) AnimationEnd(instance, memo);
    }
    else if (instance->image_index < 0.0f)
    {
        instance->image_index += n;
        if (!KnownWithoutAnimationEnd(instance, memo)) AnimationEnd(instance, memo);
    }
}

// The update pass's fields of an instance: flags, position, sprite and image, path record (the
// first and the last of the block they share at the front of the instance).
void PrefetchForUpdate(const CInstance* instance)
{
    __builtin_prefetch(&instance->passStamp);
    __builtin_prefetch(&instance->pathState);
}

// The motion pass's fields: flags, position and motion, path record, skeleton, object record.
void PrefetchForMotion(const CInstance* instance)
{
    __builtin_prefetch(&instance->passStamp);
    __builtin_prefetch(&instance->pathState);
    __builtin_prefetch(&instance->objectRec);
}
} // namespace

void Mainloop_Prepare()
{
    if (!Runner.runningFlag)
    {
        Runner.runningFlag = true;
        StartGame();
    }
    Runner.runningFlag = true;
    DebuggerPaused = false;
    Mainloop_Start();
    if (WaitingForDebugger)
    {
        DebuggerPaused = true;
        DebugConsole->Printf("...Waiting for debugger to connect...\n");
    }
}

void Mainloop_Start()
{
    int64_t now = Timing_Time();
    LastFrameEnd = SecondStart = now;
    Fps = 0;
    FramesThisSecond = 0;
    FrameTiming.fps = 0;
    ProcessMessages();
    DebugConsole->Printf("**********************************.\n");
    DebugConsole->Printf("Entering main loop.\n");
    DebugConsole->Printf("**********************************.\n");
    LastStepStart = Timing_Time();
}

int64_t Mainloop_Process()
{
    // Texts the argument getters made during the last frame are no longer referenced, and no
    // walk holds an object record that was deleted during it.
    ScratchBuffer_Reset();
    Object_FreeDeleted();
    MemoryManager::CountFrame();
    Profiler::BeginFrame();
    FrameStart = Timing_Time();
    if (FrameStart < LastFrameEnd) LastFrameEnd = FrameStart;

    int32_t rate;
    bool speedSet;
    if (g_CameraMode)
    {
        Timing_Tick();
        speedSet = GameSpeed.framesPerSecond > 0.0;
        rate = speedSet ? GameSpeedFrameRate(GameSpeed.framesPerSecond) : 60;
    }
    else
    {
        rate = RoomFrameRate();
        speedSet = true;
    }
    g_TargetFrameRate = rate;
    FrameElapsed = FrameStart - LastFrameEnd;
    const bool profiled = ProfilerActive;
    // The profiler's own time in the last frame is not the game's: the wait makes up for it.
    if (profiled) FrameElapsed -= ProfilerPreviousOverhead;
    // fps_real: the rate at which frames would turn if each took only the last one's work.
    FrameTiming.fpsReal = 1000000.0f / static_cast<float>(std::max<int64_t>(FrameElapsed, 1));
    ComputeWait(rate, speedSet);

    if (!Runner.runningFlag)
    {
        Profiler::EndFrame();
        return 60;
    }

    int64_t t = Timing_Time();
    LastFrameEnd = t;
    if (t < SecondStart) SecondStart = t;
    if (t / 1000000 > SecondStart / 1000000)
    {
        Fps = FramesThisSecond;
        FramesThisSecond = 0;
        SecondStart = t;
    }
    ++FramesThisSecond;
    ++FrameTiming.frameCounter;
    FrameTiming.fps = Fps;

    {
        ProfileScope region(PROFILE_REGION, PROFILE_SOUND_TICK);
        Call(Mainloop.soundTick);
    }
    if (!DebuggerPaused)
    {
        if (g_DisplayResetCountdown > 1)
        {
            GR_ApplyPendingWindowSize();
            --g_DisplayResetCountdown;
        }
        else if (g_DisplayResetCountdown == 1)
        {
            GR_ResetDisplay();
            g_DisplayResetCountdown = 0;
        }
        Start_Frame();
        const bool stepProfiled = ProfilerActive;
        if (stepProfiled) Profiler::BeginStep();
        DoAStep();
        if (stepProfiled) Profiler::EndStep();
        Call(Mainloop.drawVirtualKeys);
        // A frame is not shown while a switch to another room is pending.
        End_Frame(RoomSwitchCode < 0 && DrawEventsEnabled);

        if (Window_QuitPosted() || Runner.quitReceived) RoomSwitchCode = ROOM_SWITCH_QUIT;
        switch (RoomSwitchCode)
        {
        case ROOM_SWITCH_NONE:
            break;
        case ROOM_SWITCH_END_GAME:
        case ROOM_SWITCH_QUIT:
            DebuggerRestartInProgress = false;
            Runner.runningFlag = false;
            Profiler::EndFrame();
            return 60;
        case ROOM_SWITCH_RESTART:
            EndGame();
            Call(Mainloop.restartDevices);
            StartGame();
            break;
        default:
            SwitchRoom(RoomSwitchCode);
            break;
        }
        // The debugger's restart has been carried out (or another switch took its place).
        DebuggerRestartInProgress = false;
    }
    else if (Window_QuitPosted() || Runner.quitReceived)
    {
        // A game held by the debugger, or waiting for one to connect, still closes with its
        // window.
        Runner.runningFlag = false;
        Profiler::EndFrame();
        return 60;
    }
    Profiler::EndFrame();
    Call(Mainloop.debugService);
    if (g_CameraMode) return GameSpeedFrameRate(Timing_GetFPS());
    return RoomFrameRate();
}

void DoAStep()
{
    int64_t t = Timing_Time();
    DeltaTime = t - LastStepStart;
    LastStepStart = t;
    FrameTiming.deltaTime = DeltaTime;

    {
        OverlayBar bar(0xFF808080u, "Garbage Collector");
        GC_Tick();
    }
    GR_RenderState_ApplyAll();
    if (Mainloop.gameLoad) Mainloop.gameLoad();
    {
        OverlayBar bar(0xFF00FF00u, "IO&Tobrin");
        Call(Mainloop.inputUpdate);
    }
    if (GameOptions.freezeWhenInactive && !g_WindowActive) return;

    // Update: previous positions, animation; note whether any timeline runs or path is set.
    OverlayBar update(0xFF0000FFu, "Update");
    bool anyTimeline = false, anyPath = false;
    s_animationEnd.Begin();
    WalkRoomList(PrefetchForUpdate,
                 [&](CInstance* instance) __attribute__((always_inline))
                 {
                     instance->xprevious = instance->x;
                     instance->yprevious = instance->y;
                     if (instance->pathState)
                     {
                         instance->pathState->path_positionprevious = instance->pathState->path_position;
                         if (instance->pathState->path_index >= 0) anyPath = true;
                     }
                     if (instance->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING) anyTimeline = true;
                     AdvanceAnimation(instance, &s_animationEnd);
                 });
    Call(Mainloop.updateLayers);

    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_STEP);
        HandleStep(STEP_BEGIN);
    }
    if (AfterPass()) return;
    Call(Mainloop.networkEvents);
    if (AfterPass()) return;
    if (anyTimeline) HandleTimelines();
    if (AfterPass()) return;
    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_ALARM);
        HandleAlarm();
    }
    if (AfterPass()) return;
    Call(Mainloop.keyboardEvents);
    if (AfterPass()) return;
    Call(Mainloop.joystickEvents);
    if (AfterPass()) return;
    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_MOUSE);
        Call(Mainloop.mouseEvents);
    }
    if (AfterPass()) return;
    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_STEP);
        HandleStep(STEP_NORMAL);
    }
    if (AfterPass()) return;
    bool physicsStepped;
    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_INSTANCE_MOVEMENT);
        physicsStepped = HandleInstanceMovement(anyPath);
    }
    if (AfterPass()) return;
    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_OTHER);
        HandleOther();
    }
    if (AfterPass()) return;
    HandleAsyncCompletions();
    if (AfterPass()) return;
    if (!physicsStepped)
    {
        {
            ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_COLLISION);
            Call(Mainloop.collisions);
        }
        if (AfterPass()) return;
    }
    {
        ProfileScope region(PROFILE_REGION, PROFILE_HANDLE_STEP);
        HandleStep(STEP_END);
    }
    if (AfterPass()) return;
    {
        ProfileScope region(PROFILE_REGION, PROFILE_PARTICLES);
        Call(Mainloop.particles);
    }
    update.Close();

    // Draw.
    OverlayBar draw(0xFF00FFFFu, "Draw");
    if (CurrentRoom) CurrentRoom->RemoveDestroyedInstances();
    if (DrawEventsEnabled)
    {
        Call(Mainloop.drawRoom);
        UpdateActiveLists();
    }
    draw.Close();
    // Scroll.
    OverlayBar scroll(0xFF008080u, "Scroll");
    if (CurrentRoom) CurrentRoom->ScrollBackgrounds();
    UpdateActiveLists();
    ++StepCount;
}

void UpdateActiveLists()
{
    ProfileScope region(PROFILE_REGION, PROFILE_UPDATE_ACTIVE_LISTS);
    if (PendingActivationArrays.deactivations.count > 0 || PendingActivationArrays.activations.count > 0)
    {
        if (CurrentRoom) CurrentRoom->UpdateActivation();
        PendingActivationArrays.deactivations.Clear();
        PendingActivationArrays.activations.Clear();
    }
    if (PendingObjectChange.count > 0)
    {
        // Entries are taken one by one: a change may queue or drop others.
        for (int32_t i = 0; i < PendingObjectChange.count; ++i)
            if (CInstance* instance = PendingObjectChange.elements[i]) instance->ApplyObjectChange();
        PendingObjectChange.Clear();
    }
    if (PendingDepthChange.count > 0) Instances_ApplyDepthChanges();
    if (!PendingParticleDepth.empty())
    {
        std::vector<int32_t> systems;
        systems.swap(PendingParticleDepth);
        if (Mainloop.particleDepthChanged)
            for (int32_t system : systems)
                Mainloop.particleDepthChanged(system);
    }
}

bool HandleInstanceMovement(bool anyPath)
{
    if (CurrentRoomPhysicsWorld)
    {
        // Newer game data steps at the game speed, which with no speed set is the measured one.
        int32_t rate = g_CameraMode ? GameSpeedFrameRate(Timing_GetFPS()) : RoomFrameRate();
        CurrentRoomPhysicsWorld->PhysicsWorldUpdate(rate, anyPath);
        return true;
    }
    const uint64_t serial = PassCounter++;
    WalkRoomList(PrefetchForMotion,
                 [serial](CInstance* instance)
                 {
                     // Both do nothing without friction and gravity, and without a path record.
                     if (instance->friction != 0.0f || instance->gravity != 0.0f)
                         instance->ApplyFrictionGravity();
                     // Every instance of the list moves; only one made during this pass gets no
                     // end-of-path event.
                     if (instance->pathState && instance->UpdatePath() && instance->passStamp <= serial)
                         PerformEventInst(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
                     instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
                 });
    return false;
}

void Instance_AdvanceAnimation(CInstance* instance)
{
    AdvanceAnimation(instance, nullptr);
}

void PendingLists_Clear()
{
    PendingObjectChange.Clear();
    PendingDepthChange.Clear();
}

void Mainloop_Reset()
{
    DebuggerPaused = false;
    WaitingForDebugger = false;
    StepCount = 0;
    DeltaTime = LastStepStart = 0;
    FrameStart = LastFrameEnd = FrameElapsed = FrameWait = SecondStart = 0;
    FramesThisSecond = Fps = 0;
    TimingWaitEnabled = true;
    DrawEventsEnabled = true;
    PendingParticleDepth.clear();
    PendingParticleDepth.shrink_to_fit();
    s_order = RoomListOrder{};
    s_animationEnd = AnimationEndMemo{};
    Mainloop = MainloopServices{};
}
