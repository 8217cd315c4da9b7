// Room_Mainloop: the frame loop: one frame (wait for the frame rate, run one step, present,
// act on the room-switch code) and one step with its passes in their fixed order, the
// pending lists applied between passes, the motion pass and image animation.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Room/Room_Collision.h"

class CInstance;
class CPhysicsWorld;

// Debugger state: paused (no step runs), and waiting for the debugger before the first room.
extern bool DebuggerPaused;
extern bool WaitingForDebugger;

// Steps that reached their Scroll phase since the game started.
extern int32_t StepCount;
// Microseconds between the starts of the last two steps, and the start of the last one.
extern int64_t DeltaTime;
extern int64_t LastStepStart;

// Frame timing, in microseconds of Timing_Time.
extern int64_t FrameStart;
extern int64_t LastFrameEnd; // when the previous frame's wait ended
extern int64_t FrameElapsed;
extern int64_t FrameWait;
extern int64_t SecondStart; // the start of the current whole-second window
extern int32_t FramesThisSecond;
extern int32_t Fps; // frames counted in the previous second window

// Whether frames wait for their time (the debugger may clear it); whether the room is drawn.
extern bool TimingWaitEnabled;
extern bool DrawEventsEnabled;

// Particle systems whose depth changed during a pass.
extern std::vector<int32_t> PendingParticleDepth;

// What the step calls in modules that come later. Every entry but the collision pass is null
// at start, which means: nothing to do (no input, no layers, no drawing, ...).
struct MainloopServices
{
    bool (*gameLoad)() = nullptr;       // carries out a queued game load
    void (*inputUpdate)() = nullptr;    // input update and pause-event bookkeeping
    void (*updateLayers)() = nullptr;   // the room's per-step layer update
    void (*networkEvents)() = nullptr;  // network events, then platform callbacks
    void (*keyboardEvents)() = nullptr; // keyboard, key-press and key-release events
    void (*joystickEvents)() = nullptr;
    void (*mouseEvents)() = nullptr; // mouse and gesture events
    void (*collisions)() = HandleCollision; // the collision event pass (Room_Collision)
    void (*particles)() = nullptr;  // every particle system's step
    void (*drawRoom)() = nullptr;   // draws the room and its draw events
    void (*particleDepthChanged)(int32_t system) = nullptr;
    void (*soundTick)() = nullptr;
    void (*drawVirtualKeys)() = nullptr;
    void (*debugService)() = nullptr;   // the remote debugger's turn
    void (*restartDevices)() = nullptr; // re-announces gamepads and breakpoints on restart
};
extern MainloopServices Mainloop;

// Starts the game unless it runs already, then Mainloop_Start.
void Mainloop_Prepare();
// Starts the frame clock and the fps window.
void Mainloop_Start();
// One frame; returns the target frame rate (60 once the game has ended).
int64_t Mainloop_Process();
// One step: every pass in the fixed order; stops after the pass in which a room switch was
// asked for.
void DoAStep();
// Applies the pending activation, object, depth and particle-depth changes.
void UpdateActiveLists();
// The motion pass; true when the room's physics world was stepped instead.
bool HandleInstanceMovement(bool anyPath);
// Advances the instance's image by its speed; fires animation end when it wraps.
void Instance_AdvanceAnimation(CInstance* instance);
// Empties the object-change and depth-change lists (game set-up).
void PendingLists_Clear();

// Back to the start values (a new run); the services go back to null.
void Mainloop_Reset();
