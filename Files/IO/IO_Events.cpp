// IO_Events: the keyboard pass, the mouse pass and mouse enter and leave.
#include "Files/IO/IO_Events.h"

#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Gesture.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"

int32_t InputMouseRoomX = 0, InputMouseRoomY = 0;
InputEventServices InputEvents;

namespace
{

// Takes the global event stamp and advances it: instances made from now on are newer.
uint64_t TakeStamp()
{
    return PassCounter++;
}

// Every live instance of every object listed for (type, subtype).
template <typename Visit> void WalkListed(int32_t type, int32_t subtype, Visit&& visit)
{
    Events_WalkObjects(type, subtype, UINT64_MAX, visit);
}

void Dispatch(int32_t type, int32_t subtype, bool underMouse)
{
    const uint64_t stamp = TakeStamp();
    const float mx = static_cast<float>(InputMouseRoomX), my = static_cast<float>(InputMouseRoomY);
    Events_WalkObjects(type, subtype, stamp,
               [&](CInstance* instance)
               {
                   if (underMouse && !instance->CollisionPoint(mx, my, true)) return;
                   PerformEventInst(instance, instance, type, subtype);
               });
}

// Buttons held (or pressed) on device 0: the button event of the instance under the mouse
// and the global one; the no-button event when none is active.
void HeldButtons()
{
    bool any = false;
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b)
    {
        if (!IO_ButtonDown(b, 0) && !IO_ButtonPressed(b, 0)) continue;
        any = true;
        Input_DispatchMouseAt(b - 1);
        Input_DispatchMouse(49 + b);
    }
    if (!any) Input_DispatchMouseAt(MOUSE_EVENT_NO_BUTTON);
}

} // namespace

void Input_DispatchKeyboard(int32_t subtype)
{
    Dispatch(EVENT_KEYBOARD, subtype, false);
}
void Input_DispatchKeyPress(int32_t subtype)
{
    Dispatch(EVENT_KEYPRESS, subtype, false);
}
void Input_DispatchKeyRelease(int32_t subtype)
{
    Dispatch(EVENT_KEYRELEASE, subtype, false);
}
void Input_DispatchMouse(int32_t subtype)
{
    Dispatch(EVENT_MOUSE, subtype, false);
}
void Input_DispatchJoystick(int32_t subtype)
{
    Dispatch(EVENT_MOUSE, subtype, false);
}
void Input_DispatchMouseAt(int32_t subtype)
{
    Dispatch(EVENT_MOUSE, subtype, true);
}

void Input_KeyboardEvents()
{
    bool any = false, anyPressed = false, anyReleased = false;
    // Codes 0 to 7 (the mouse buttons as keys and unused codes) raise no events.
    for (int32_t key = 8; key < IO_KEY_COUNT; ++key)
    {
        if (IO_KeyDown(key) || IO_KeyPressed(key))
        {
            Input_DispatchKeyboard(key);
            any = true;
            if (IO_KeyPressed(key))
            {
                Input_DispatchKeyPress(key);
                anyPressed = true;
            }
        }
        if (IO_KeyReleased(key))
        {
            Input_DispatchKeyRelease(key);
            anyReleased = true;
        }
    }
    // Subtype 0 is the no-key event, 1 the any-key event.
    Input_DispatchKeyboard(any ? 1 : 0);
    Input_DispatchKeyPress(anyPressed ? 1 : 0);
    Input_DispatchKeyRelease(anyReleased ? 1 : 0);
}

void HandleMouse()
{
    if (InputEvents.windowVisible && !InputEvents.windowVisible()) return;
    if (InputEvents.gestureUpdate) InputEvents.gestureUpdate();
    InputMouseRoomX = Window_MouseRoomX(0);
    InputMouseRoomY = Window_MouseRoomY(0);

    // Older game data runs the held-button events before the pressed ones, camera-format
    // data after them.
    if (!g_CameraMode) HeldButtons();
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b)
    {
        if (!IO_ButtonPressed(b, 0)) continue;
        Input_DispatchMouseAt(b + 3);
        Input_DispatchMouse(MOUSE_EVENT_GLOBAL_PRESS);
        Input_DispatchMouse(52 + b);
    }
    if (g_CameraMode) HeldButtons();
    for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b)
    {
        if (!IO_ButtonReleased(b, 0)) continue;
        Input_DispatchMouseAt(b + 6);
        Input_DispatchMouse(MOUSE_EVENT_GLOBAL_RELEASE);
        Input_DispatchMouse(55 + b);
    }
    Input_MouseEnterLeave();
    if (IO_WheelUp(0)) Input_DispatchMouse(MOUSE_EVENT_WHEEL_UP);
    if (IO_WheelDown(0)) Input_DispatchMouse(MOUSE_EVENT_WHEEL_DOWN);
}

void Input_MouseEnterLeave()
{
    const float mx = static_cast<float>(InputMouseRoomX), my = static_cast<float>(InputMouseRoomY);
    // Update: bits 0-1 hold 1 (over) or 2 (not over), bits 2-3 the bits that changed. An
    // instance listed for both events is updated once, since its stamp then equals S1.
    const uint64_t s1 = TakeStamp();
    auto update = [&](CInstance* instance)
    {
        if (instance->passStamp >= s1) return;
        instance->passStamp = s1;
        const int32_t v = instance->CollisionPoint(mx, my, true) ? 1 : 2;
        const int32_t old = instance->mouseState & 3;
        instance->mouseState = static_cast<int16_t>(((old ^ v) << 2) | v);
    };
    WalkListed(EVENT_MOUSE, MOUSE_EVENT_ENTER, update);
    WalkListed(EVENT_MOUSE, MOUSE_EVENT_LEAVE, update);

    const uint64_t s2 = TakeStamp();
    WalkListed(EVENT_MOUSE, MOUSE_EVENT_ENTER,
               [&](CInstance* instance)
               {
                   if (instance->passStamp > s2) return;
                   if ((instance->mouseState & 4) && (instance->mouseState & 1))
                       PerformEventInst(instance, instance, EVENT_MOUSE, MOUSE_EVENT_ENTER);
               });
    const uint64_t s3 = TakeStamp();
    WalkListed(EVENT_MOUSE, MOUSE_EVENT_LEAVE,
               [&](CInstance* instance)
               {
                   if (instance->passStamp > s3) return;
                   if ((instance->mouseState & 8) && (instance->mouseState & 2))
                       PerformEventInst(instance, instance, EVENT_MOUSE, MOUSE_EVENT_LEAVE);
               });
}

void Input_InstallHooks()
{
    Mainloop.keyboardEvents = Input_KeyboardEvents;
    Mainloop.mouseEvents = HandleMouse;
    InputEvents.gestureUpdate = GestureSystem_Update;
    Window_GetMouseRoomX = Window_MouseRoomX;
    Window_GetMouseRoomY = Window_MouseRoomY;
}

void Input_EventsReset()
{
    InputMouseRoomX = InputMouseRoomY = 0;
    InputEvents = InputEventServices{};
}
