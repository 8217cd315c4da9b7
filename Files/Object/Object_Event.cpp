// Object_Event: event dispatch: which instances run an event, the room-switch filter, the nesting limit.
#include "Files/Object/Object_Event.h"

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Action.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Error.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"

// Finds handlers in an object's event map and runs them on instances, with a filter for pending
// room switches. A single call narrows in steps: PerformEventInst supplies self's object index,
// PerformEventObj filters, and PerformEvent looks up the handler, counts the depth, publishes the
// current-event globals and calls CEvent::Execute. EventRun holds the depth and globals across a
// row of instances until it leaves. Timeline moments publish the same globals but bypass the event
// map and the depth count. Events nest, so whoever sets these globals must put the previous values
// back.
int32_t EventDepth = 0;

namespace
{
// The three current-event globals, saved on entry and restored on return.
struct EventScope
{
    // These initialisers run before the constructor body, so they capture the outer event's values
    // before the body overwrites the globals.
    int32_t type = CurrentEventType;
    int32_t subtype = CurrentEventSubtype;
    int32_t object = CurrentEventObject;

    EventScope(int32_t newType, int32_t newSubtype, int32_t newObject)
    {
        CurrentEventType = newType;
        CurrentEventSubtype = newSubtype;
        CurrentEventObject = newObject;
    }
    ~EventScope()
    {
        CurrentEventType = type;
        CurrentEventSubtype = subtype;
        CurrentEventObject = object;
    }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

// Create, pre-create, destroy, alarm and other events still run while a switch is pending.
bool TypeRunsDuringRoomSwitch(int32_t type)
{
    return type == EVENT_CREATE || type == EVENT_PRECREATE || type == EVENT_DESTROY || type == EVENT_ALARM ||
           type == EVENT_OTHER;
}
} // namespace

// Both conditions must hold: while a switch is pending, a persistent instance still gets its alarm
// event (2) but not its step event (3).
bool Event_RunsDuringRoomSwitch(const CInstance* instance, int32_t type)
{
    // A script object acting as self has no instance flags: only a persistent room keeps it.
    bool kept = (Instance_IsInstance(instance) && (instance->instFlags & INSTANCE_FLAG_PERSISTENT)) ||
                (CurrentRoom && CurrentRoom->persistent);
    return kept && TypeRunsDuringRoomSwitch(type);
}

void CEvent::Execute(CInstance* self, CInstance* other)
{
    // Kept in a local so that a handler run from inside another one gives the outer code its own
    // relative flag back.
    int32_t relative = ArgumentRelative;
    ArgumentRelative = 0;
    ScriptValue result;
    // Gives the result a valid value up front, so the release below is sound even if the code
    // returns nothing.
    ScriptValue_SetUndefined(&result);
    Code_ExecuteReportError(self, other, code, &result, 0);
    ScriptValue_Release(&result);
    ArgumentRelative = relative;
}

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    CObjectPN* object = Object_FindByIndex(objectIndex);
    if (!object) return;
    CEvent* event = object->FindEvent(type, subtype);
    if (!event) return;
    // The count is raised before the test, so the refusal path must lower it again or the limit
    // would shrink for good.
    if (++EventDepth > EVENT_DEPTH_LIMIT)
    {
        Error_ReportAction(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
            true);
        --EventDepth;
        return;
    }
    {
        // Publishes the defining object, not objectIndex: if object 7 inherits the handler from
        // object 3, CurrentEventObject is 3. The inner block restores the globals before the depth
        // drops.
        EventScope scope(type, subtype, event->owner);
        event->Execute(self, other);
    }
    --EventDepth;
}

void PerformEventObj(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    // Clean-up ignores a pending room switch and is held back only by a pending runtime error.
    if (type == EVENT_CLEANUP)
    {
        if (RuntimeErrorPending) return;
    }
    else if (RoomSwitchCode != ROOM_SWITCH_NONE && !Event_RunsDuringRoomSwitch(self, type))
    {
        return;
    }
    PerformEvent(self, other, objectIndex, type, subtype);
}

void PerformEventInst(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    // Must come before object_index is read, since a script object acting as self has no such
    // field.
    if (!Instance_IsInstance(self)) return;
    PerformEventObj(self, other, self->object_index, type, subtype);
}

void PerformEventAll(int32_t type, int32_t subtype)
{
    // A pass never starts during a pending switch, but one of its events may request one. The test
    // inside the loop then lets only the permitted types reach the remaining instances.
    if (RoomSwitchCode != ROOM_SWITCH_NONE) return;
    CInstance* next = nullptr;
    for (CInstance* instance = RoomInstanceList.first; instance; instance = next)
    {
        // Taken first: the event may destroy the instance it runs on.
        next = instance->listNext;
        if (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) continue;
        if (type == EVENT_CLEANUP)
        {
            if (RuntimeErrorPending) continue;
        }
        else if (RoomSwitchCode != ROOM_SWITCH_NONE && !Event_RunsDuringRoomSwitch(instance, type))
        {
            continue;
        }
        PerformEvent(instance, instance, instance->object_index, type, subtype);
    }
}

EventRun::EventRun(int32_t objectIndex, int32_t type, int32_t subtype)
    : m_objectIndex(objectIndex), m_type(type), m_subtype(subtype)
{
    // With no object or no handler m_event stays null: instances of this object are then skipped,
    // while those of another object still get their own handler.
    if (CObjectPN* object = Object_FindByIndex(objectIndex)) m_event = object->FindEvent(type, subtype);
    // The bodies Code_Execute calls straight: compiled events of kind 1 or 2.
    const CCode* code = m_event ? m_event->code : nullptr;
    if (code && code->compiled && code->compiled->event &&
        (code->kind == CODE_KIND_CODE || code->kind == CODE_KIND_SCRIPT) && !CommandLine.oldExec &&
        type != EVENT_CLEANUP)
        m_body = code->compiled->event;
}

// Needs a non-null m_event, which PerformOther checks first. On refusal m_entered stays false, so
// Leave does nothing and the next instance tries again.
bool EventRun::Enter()
{
    if (m_entered) return true;
    if (++EventDepth > EVENT_DEPTH_LIMIT)
    {
        Error_ReportAction(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
            true);
        --EventDepth;
        return false;
    }
    m_savedType = CurrentEventType;
    m_savedSubtype = CurrentEventSubtype;
    m_savedObject = CurrentEventObject;
    // Saved once for the whole run, because the direct calls zero the flag without restoring it.
    m_savedRelative = ArgumentRelative;
    CurrentEventType = m_type;
    CurrentEventSubtype = m_subtype;
    CurrentEventObject = m_event->owner;
    m_entered = true;
    m_direct = m_body;
    return true;
}

// Harmless to repeat, as the destructor may follow an earlier call. Clearing m_direct sends the
// next Perform through PerformOther, which enters again.
void EventRun::Leave()
{
    if (!m_entered) return;
    CurrentEventType = m_savedType;
    CurrentEventSubtype = m_savedSubtype;
    CurrentEventObject = m_savedObject;
    ArgumentRelative = m_savedRelative;
    --EventDepth;
    m_entered = false;
    m_direct = nullptr;
}

// Takes whatever Perform's short path declines, including the first instance of a run, for which
// m_direct is still null.
void EventRun::PerformOther(CInstance* instance)
{
    if (!instance) return;
    if (instance->object_index != m_objectIndex)
    {
        // Not of this object (any more): its own object's handler, outside this run.
        Leave();
        PerformEventInst(instance, instance, m_type, m_subtype);
        return;
    }
    if (m_type == EVENT_CLEANUP)
    {
        if (RuntimeErrorPending) return;
    }
    else if (RoomSwitchCode != ROOM_SWITCH_NONE && !Event_RunsDuringRoomSwitch(instance, m_type))
    {
        return;
    }
    if (!m_event || !Enter()) return;
    if (m_body)
    {
        ArgumentRelative = 0;
        RuntimeErrorPending = false;
        m_body(instance, instance);
    }
    else
    {
        m_event->Execute(instance, instance);
    }
}

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex)
{
    if (RoomSwitchCode != ROOM_SWITCH_NONE) return;
    CTimeLine* timeline = TimeLine_Get(timelineIndex);
    if (!timeline) return;
    TimeLineEntry entry = timeline->GetMoment(momentIndex);
    if (!entry) return;
    // Subtype is the moment's time rather than momentIndex, and the object global holds the
    // timeline's index. Both are read before the moment runs, as it may alter the timeline.
    EventScope scope(EVENT_TYPE_TIMELINE, timeline->GetMomentTime(momentIndex), timelineIndex);
    TimeLineMomentRun running; // the moment may clear or delete its own timeline
    if (TimeLineEntry_IsScript(entry))
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        Script_Perform(TimeLineEntry_Script(entry), self, other, 0, &result, nullptr);
        ScriptValue_Release(&result);
    }
    else
    {
        TimeLineEntry_Event(entry)->Execute(self, other);
    }
}
