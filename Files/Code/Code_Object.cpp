// The root classes of everything a script can hold a reference to.
#include "Files/Code/Code_Object.h"

ScriptValue* TBObjectBase::GetVariableRef(int32_t)
{
    // Variable storage by slot comes with the object model.
    return nullptr;
}
