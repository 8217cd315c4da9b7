// Javascript_Function: the object runtime's internal built-ins.
#include "Files/Javascript/Javascript_Function.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"

void F_JS_NewPSLArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The result owns the new array; each argument is copied in, as an element write would.
    ScriptValue_SetKind(result, ValueKind::Array);
    result->arr = ValueArray_Create(result);
    GC_PushContext(nullptr);
    for (int i = 0; i < argc; ++i)
        ValueArray_SetElement(result, &args[i], i);
    GC_PopContext();
}

void JS_RegisterCompilerBuiltins()
{
    // The other compiler-support built-ins come with the object model; the array literal
    // needs none of it.
    Function_Add("@@NewPSLArray@@", F_JS_NewPSLArray, 0, false);
}

void JS_RegisterInternals()
{
    JS_RegisterCompilerBuiltins();
}
