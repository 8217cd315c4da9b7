// Object records: names and the current-event globals of event dispatch.
#pragma once

#include <cstdint>

// The running event: type (-2 room creation code, -1 shader compilation, 100000 a
// timeline moment, else an event type), number (subtype or moment), owner object
// (or timeline), and the action number.
extern int32_t CurrentEventType;
extern int32_t CurrentEventSubtype;
extern int32_t CurrentEventObject;
extern int32_t CurrentEventAction;

constexpr int32_t EVENT_TYPE_ROOM_CREATION = -2;
constexpr int32_t EVENT_TYPE_SHADER = -1;
constexpr int32_t EVENT_TYPE_TIMELINE = 100000;

// The object's name, or "<undefined>" when no object has that index.
const char* Object_GetName(int32_t index);
void Object_ResetEventGlobals();
