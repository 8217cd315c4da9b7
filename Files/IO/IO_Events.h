// IO_Events: the input events of instances. Once per step the frame bank of the input layer
// becomes keyboard (5), key-press (9), key-release (10) and mouse (6) events, for the objects
// that handle that exact event, and the mouse enter and leave events from each instance's
// mouse-over state.
#pragma once

#include <cstdint>

#include "Files/Object/Object_Class.h"

// Mouse-event subtypes.
constexpr int32_t MOUSE_EVENT_NO_BUTTON = 3;
constexpr int32_t MOUSE_EVENT_ENTER = 10;
constexpr int32_t MOUSE_EVENT_LEAVE = 11;
constexpr int32_t MOUSE_EVENT_GLOBAL_PRESS = 12;
constexpr int32_t MOUSE_EVENT_GLOBAL_RELEASE = 13;
constexpr int32_t MOUSE_EVENT_WHEEL_UP = 60;
constexpr int32_t MOUSE_EVENT_WHEEL_DOWN = 61;

// The dispatch shared by every input event: each live instance (existing when the dispatch
// began) of each object listed for (type, subtype) runs it, as self and other.
void Input_DispatchKeyboard(int32_t subtype);
void Input_DispatchKeyPress(int32_t subtype);
void Input_DispatchKeyRelease(int32_t subtype);
void Input_DispatchMouse(int32_t subtype);
void Input_DispatchJoystick(int32_t subtype); // mouse-event subtypes of the joysticks
// The same for mouse events of the instance under the mouse (its mask holds the step's mouse
// room position).
void Input_DispatchMouseAt(int32_t subtype);

// The keyboard pass: keys 8..255 held, pressed and released, then the no-key / any-key events.
void Input_KeyboardEvents();
// The mouse pass (while the window is visible): gestures, buttons, enter and leave, wheel.
void HandleMouse();
// Updates every listed instance's mouse-over state and runs the enter and leave events.
void Input_MouseEnterLeave();

// The step's mouse room position (set by the mouse pass).
extern int32_t InputMouseRoomX, InputMouseRoomY;

// Services of other modules: whether the window counts as visible (null: visible) and the
// gesture recognisers' update (null: none).
struct InputEventServices
{
    bool (*windowVisible)() = nullptr;
    void (*gestureUpdate)() = nullptr;
};
extern InputEventServices InputEvents;

// Installs the passes in the frame loop and the room position of pointer devices.
void Input_InstallHooks();
// The services and the step's mouse position back to their start values.
void Input_EventsReset();
