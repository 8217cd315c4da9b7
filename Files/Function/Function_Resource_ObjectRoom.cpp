// Object and stored-room built-ins.
#include "Files/Function/Function_Resource.h"

// Implementations by script name, in any order (the registration list orders them): none yet.
std::span<const ResourceBuiltin> FunctionResource_ObjectRoomRows()
{
    return {};
}
