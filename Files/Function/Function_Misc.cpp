// Function_Misc: event, alarm, date, variable and debug built-ins.
#include "Files/Function/Function_Misc.h"

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"

void Event_PerformInherited(CInstance* self, CInstance* other)
{
    // Outside an object's event (a script, room code, a timeline) there is no owner to climb from.
    CObjectPN* owner = Object_FindByIndex(CurrentEventObject);
    if (!owner) return;
    PerformEventObj(self, other, owner->parentIndex, CurrentEventType, CurrentEventSubtype);
}
