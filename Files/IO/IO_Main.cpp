// Input devices: the state cleared after every error report.
#include "Files/IO/IO_Main.h"

InputStateRecord InputState;

void IO_Clear()
{
    // The key and button tables arrive with the input layer; the values scripts see stay.
}
