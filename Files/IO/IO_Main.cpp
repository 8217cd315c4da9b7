// Input devices: the state cleared after every error report.
#include "Files/IO/IO_Main.h"

void IO_Clear()
{
    // The keyboard and mouse tables arrive with the input layer; nothing is held yet.
}
