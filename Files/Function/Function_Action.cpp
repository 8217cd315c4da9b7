// Function_Action: the drag-and-drop action built-ins and their "relative" flag.
#include "Files/Function/Function_Action.h"

int32_t ArgumentRelative = 0;
