// Feeds arbitrary instruction words to the interpreter's push, pop, dup, arithmetic,
// comparison and conversion handlers over one tagged operand stack: whatever the words say,
// values are read only as what was pushed and the stack never overflows its block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Strings.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_process.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}

constexpr int32_t STACK_BYTES = 2048;
constexpr size_t STEP = 12; // a word and 8 operand bytes

// The handlers this target drives: everything but branches, calls, with and the exits.
int HandlerFor(uint32_t word)
{
    int index = VM_HandlerIndexOf(word);
    if (index <= VMH_SET || index == VMH_POPZ) return index;
    return index % (VMH_SET + 1);
}

// Gives up what the values left on the stack hold.
void ReleaseStack(VMFrame* frame, uint8_t* sp)
{
    uint8_t* top = frame->stackBlock + frame->stackSize;
    while (sp < top)
    {
        uint8_t tag = VM_StackTag(frame, sp);
        if (tag == VMT_STRING)
            SharedString_Release(VMString_Take(VM_Load<uint32_t>(sp)));
        else if (tag == VMT_VARIABLE)
        {
            ScriptValue v;
            std::memcpy(&v, sp, sizeof v);
            if (v.IsOwningKind()) ScriptValue::Free(&v);
        }
        sp += 4;
        while (sp < top && VM_StackTag(frame, sp) == VM_TAG_NONE) sp += 4;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        // Runtime errors are expected answers to bad words: keep them from ending the run.
        ErrorCaptureFlag = true;
        return true;
    }();
    (void)ready;
    if (size > (64u << 10)) return 0;

    Code_Variable_Init(8, 8);
    Variable_Global_CreateObject();
    TBObjectBase* locals = TBObjectBase_Alloc(4, VALUE_KIND_UNSET, true);
    std::vector<uint8_t> block(STACK_BYTES, 0x78), tags(STACK_BYTES / 4, VM_TAG_NONE);
    VMFrame frame{};
    frame.stackBlock = block.data();
    frame.stackSize = STACK_BYTES;
    frame.tags = tags.data();
    frame.locals = locals;
    frame.name = "fuzz";
    frame.code = data;
    frame.codeSize = static_cast<int32_t>(size);
    uint8_t* sp = block.data() + STACK_BYTES;

    for (size_t at = 0; at + STEP <= size; at += STEP)
    {
        uint32_t word;
        std::memcpy(&word, data + at, 4);
        frame.mark = static_cast<int32_t>(at);
        sp = VM_HandlerTable[HandlerFor(word)](word, sp, data + at + 4, &frame);
        RuntimeErrorPending = false;
        if (sp < block.data() || sp > block.data() + STACK_BYTES) __builtin_trap();
    }

    ReleaseStack(&frame, sp);
    TBObjectBase_Free(locals, false);
    VMString_Reset();
    Code_Variable_Reset();
    Error_Reset();
    return 0;
}
