// Object_Event: event dispatch: which instances run an event, the room-switch filter, the nesting limit.
#pragma once

#include <cstdint>

#include "Files/Code/Code_Code.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Action.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"

class CEvent;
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

// One object's handler run on many of its instances in a row, as the step passes do: the
// handler is looked up, the event globals set and the nesting depth counted once for the
// run instead of once per instance. Perform gives the same result as PerformEventInst on
// the instance (self and other both the instance): the room-switch filter still applies to
// each instance, and an instance that is not of this object goes the ordinary way. Nothing
// may run between two Performs of one run but the walk that calls them.
class EventRun
{
  public:
    EventRun(int32_t objectIndex, int32_t type, int32_t subtype);
    ~EventRun() { Leave(); }
    EventRun(const EventRun&) = delete;
    EventRun& operator=(const EventRun&) = delete;

    void Perform(CInstance* instance)
    {
        // The common case: a compiled body on an instance of this object, no switch pending.
        if (m_direct && instance->object_index == m_objectIndex && RoomSwitchCode == ROOM_SWITCH_NONE)
        {
            ArgumentRelative = 0;
            RuntimeErrorPending = false;
            m_direct(instance, instance);
            return;
        }
        PerformOther(instance);
    }

  private:
    void PerformOther(CInstance* instance);
    bool Enter();
    void Leave();

    int32_t m_objectIndex, m_type, m_subtype;
    CEvent* m_event = nullptr;
    // The compiled function of the handler's body when it is called straight (null for
    // bodies that run another way, and for the clean-up event, which has a filter of its own).
    CompiledEventFunction m_body = nullptr;
    // m_body while the run is entered, null otherwise: the common case's one test.
    CompiledEventFunction m_direct = nullptr;
    bool m_entered = false;
    int32_t m_savedType = 0, m_savedSubtype = 0, m_savedObject = 0, m_savedRelative = 0;
};

// Whether an event of that type may run on the instance while a room switch is pending.
bool Event_RunsDuringRoomSwitch(const CInstance* instance, int32_t type);
