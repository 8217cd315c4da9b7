// Garbage-collector hooks that every store of an object value calls.
#pragma once

class TBObjectBase;

extern bool GC_Enabled; // bit 15 of the game header's flags; off until the game data says so

void GC_PushContext(TBObjectBase* container);
void GC_PopContext();
TBObjectBase* GC_GetContext();
void GC_WriteBarrier(TBObjectBase* container, TBObjectBase* object);
