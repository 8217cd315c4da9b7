// Room_Class: the room record, as far as the event dispatch reads it.
#include "Files/Room/Room_Class.h"

CRoom* CurrentRoom = nullptr;
