// TestScriptObjects: the end of a test that made script objects: the object runtime's state
// emptied, every script object freed (whether or not the collector was on while they were
// made), the collector's thread stopped and the variable names forgotten.
#pragma once

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Javascript/JS_Object.h"

inline void TestScriptObjects_FreeAll()
{
    JS_Reset();
    const bool collector = GC_Enabled;
    GC_Enabled = true; // the free-all pass walks the collector's table, which holds them either way
    GC_FreeAllObjects();
    // A game loaded with the collector on starts its thread: stop it and empty the
    // generations, so that the next test finds the collector as a fresh start leaves it.
    GC_Reset();
    GC_Enabled = collector;
    Code_Variable_Reset();
}
