// Object_Event: event dispatch: which instances run an event, the room-switch filter, the nesting limit.
#pragma once

#include <cstdint>

class CInstance;

// The number of PerformEvent calls running now (0 between events); the 33rd nested one is refused.
extern int32_t EventDepth;
constexpr int32_t EVENT_DEPTH_LIMIT = 32;

// Runs the handler that object's map holds for (type, subtype), own or inherited, on self,
// publishing the event and its owner in the current-event globals while it runs.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEvent for one instance behind the room-switch filter.
void PerformEventObj(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Self's own object's handler on self; nothing for a null self.
void PerformEventInst(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// The event on every live instance of the running room (self and other both the instance).
void PerformEventAll(int32_t type, int32_t subtype);
// One moment of a timeline on an instance (type 100000, subtype the moment's time).
void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex);

// Whether an event of that type may run on the instance while a room switch is pending.
bool Event_RunsDuringRoomSwitch(const CInstance* instance, int32_t type);
