// Object records: names and the current-event globals of event dispatch.
#include "Files/Object/Object_Main.h"

int32_t CurrentEventType = 0;
int32_t CurrentEventSubtype = 0;
int32_t CurrentEventObject = -1;
int32_t CurrentEventAction = 0;

const char* Object_GetName(int32_t)
{
    // The object table is filled when game data is loaded; until then no object exists.
    return "<undefined>";
}

void Object_ResetEventGlobals()
{
    CurrentEventType = 0;
    CurrentEventSubtype = 0;
    CurrentEventObject = -1;
    CurrentEventAction = 0;
}
