// Function_Misc: event, alarm, date, variable and debug built-ins.
#pragma once

class CInstance;

// event_inherited as compiled code calls it: runs the parent's handler of the running event
// for self, one level above the object that owns the running handler.
void Event_PerformInherited(CInstance* self, CInstance* other);
