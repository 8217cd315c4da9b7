// Garbage-collector hooks: they do nothing while the collector is off.
#include "Files/Code/Code_GC.h"

bool GC_Enabled = false;

namespace
{
constexpr int CONTEXT_DEPTH = 256;
TBObjectBase* s_contexts[CONTEXT_DEPTH];
int s_contextCount = 0;
}

void GC_PushContext(TBObjectBase* container)
{
    if (!GC_Enabled) return;
    if (s_contextCount < CONTEXT_DEPTH) s_contexts[s_contextCount] = container;
    ++s_contextCount;
}

void GC_PopContext()
{
    if (!GC_Enabled) return;
    if (s_contextCount > 0) --s_contextCount;
}

TBObjectBase* GC_GetContext()
{
    if (!GC_Enabled || s_contextCount == 0 || s_contextCount > CONTEXT_DEPTH) return nullptr;
    return s_contexts[s_contextCount - 1];
}

void GC_WriteBarrier(TBObjectBase*, TBObjectBase*)
{
    // The generations and their remembered sets come with the collector.
}
