// The root classes of everything a script can hold a reference to.
#pragma once

#include <cstdint>

struct ScriptValue;

class CInstanceBase
{
public:
    virtual ~CInstanceBase() = default;
    // The variable of that slot, created when absent.
    virtual ScriptValue* GetVariableRef(int32_t slot) = 0;
};

enum TBObjectKind : int32_t
{
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,
};

// A script object. Its variable storage comes with the object model; what the runtime
// core reads of it is its kind and its print mark.
class TBObjectBase : public CInstanceBase
{
public:
    TBObjectBase() = default;
    ScriptValue* GetVariableRef(int32_t slot) override;

    int32_t objectKind = OBJECT_KIND_PLAIN;
    uint32_t printMark = 0; // print counter when last converted to text
};
