// Runs writer-made bytecode bodies with mutated words through the real loader (Code_Load
// and its checks of every instruction, operand, branch target and table index) and, when
// the load passes, runs each body on the interpreter.
//
// The input is a list of 32-bit words XORed onto the words of the mutable bodies in order
// (an empty input runs them as written); words past their end are added to the last body.
// The runs are bounded: the mutable bodies' branches go forward only, the one script the
// bodies can reach ends without calling anything, and no built-in registered here runs
// code. Run-time errors are expected answers to bad words: they end the body, not the run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Instr.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_process.h"
#include "tools/asm/Asm.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}

// The built-ins the bodies call: a real from its first argument, and a sum.
void F_value(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue_SetReal(r, argc > 0 && args[0].Kind() == ValueKind::Real ? args[0].real + 1 : 0);
}
void F_sum(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double total = 0;
    for (int i = 0; i < argc; ++i)
        if (args[i].Kind() == ValueKind::Real) total += args[i].real;
    ScriptValue_SetReal(r, total);
}

// The script first: it is not mutated. The bodies after it are.
constexpr const char* SOURCE = R"(
.code fz_leaf
.script fz_leaf
    push.e 1
    conv.i.v
    ret.v
.code fz_main
    push.d 2.5
    pop.v.d $fz_g0$ global
    push.s "12"
    pop.v.s $fz_g3$ global
    push.i 9
    conv.i.v
    pop.v.v $fz_l0$ local
    push.g.v $fz_g0$
    push.l.v $fz_l0$
    add.v.v
    call.i fz_value 1
    conv.v.i
    push.i 3
    mul.i.i
    push.i 7
    set.i.i lt
    bf skip
    push.e 4
    conv.i.v
    call.i fz_leaf 1
    popz.v
skip: push.i.e 5
    break 0xffff
    popz.i
    push.i 3
    push.s "ab"
    mul.s.i
    conv.s.v
    push.d 7.9
    push.d 2.5
    rem.d.d
    conv.d.v
    dup.v 0
    call.i fz_sum 3
    pop.v.v $fz_g1$ global
    push.i -8
    push.i 1
    shr.i.i
    push.l -2
    conv.l.i
    xor.i.i
    neg.i.i
    not.i.i
    popz.i
    push.i.e -1
    pushenv done
body: push.g.v $fz_g1$
    popz.v
done: popenv body
    push.e 2
    conv.i.v
    push.e 0
    conv.i.v
    call.i 499999 2
    ret.v
.code fz_tail
    push.b true
    conv.b.d
    push.d 0.5
    div.d.d
    conv.d.v
    push.s "x"
    pop.v.s $fz_g2$ global
    exit.i
)";

struct Template
{
    GameDataDescription description;
    std::vector<int32_t> mutable_; // the code entries the input mutates, in order
};

const Template& Built()
{
    static Template t = [] {
        Template made;
        std::string error;
        if (!Asm_Assemble(SOURCE, &made.description, &error)) __builtin_trap(); // the template is wrong
        for (const char* name : {"fz_main", "fz_tail"})
            made.mutable_.push_back(Asm_CodeIndex(made.description, name));
        return made;
    }();
    return t;
}

bool JumpsBack(uint32_t w)
{
    const int handler = VM_HandlerIndexOf(w);
    return (handler == VMH_BRANCH || handler == VMH_BRANCHTRUE || handler == VMH_BRANCHFALSE ||
            handler == VMH_PUSHENV) &&
           VM_BranchOffset(w) <= 0;
}

// Branches and `pushenv` jump forward only, so every body ends.
void KeepBranchesForward(std::vector<uint32_t>* words)
{
    for (size_t at = 0; at < words->size();)
    {
        uint32_t& w = (*words)[at];
        if (JumpsBack(w)) w = (w & 0xff800000u) | 1u;
        at += static_cast<size_t>(VM_InstructionSize(w)) / 4;
    }
}

// Whether the body's code as loaded still jumps forward only. The loader writes variable and
// function references into the words the data's reference chains name; a mutated word there
// can change the size of the instruction before it, so the loaded code can start an
// instruction where the walk above saw an operand (and a branch to itself there loops for ever).
bool LoadedForwardOnly(const CCode& body)
{
    const VMBuffer* code = body.bytecode;
    if (!code || !code->words) return false;
    const size_t count = static_cast<size_t>(code->size) / 4;
    for (size_t at = 0; at < count; at += static_cast<size_t>(VM_InstructionSize(code->words[at])) / 4)
        if (JumpsBack(code->words[at])) return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        CommandLine.headless = true;
        ErrorCaptureFlag = true;
        Function_Add("fz_value", F_value, -1, false);
        Function_Add("fz_sum", F_sum, -1, false);
        return true;
    }();
    (void)ready;
    if (size > (16u << 10)) return 0;

    const Template& t = Built();
    GameDataDescription d = t.description;
    size_t next = 0;
    const size_t count = size / 4;
    for (size_t m = 0; m < t.mutable_.size(); ++m)
    {
        std::vector<uint32_t>& words = d.codes[static_cast<size_t>(t.mutable_[m])].words;
        for (size_t i = 0; i < words.size() && next < count; ++i, ++next)
        {
            uint32_t mask;
            std::memcpy(&mask, data + 4 * next, 4);
            words[i] ^= mask;
        }
        if (m + 1 == t.mutable_.size())
            for (; next < count; ++next)
            {
                uint32_t word;
                std::memcpy(&word, data + 4 * next, 4);
                words.push_back(word);
            }
        KeepBranchesForward(&words);
    }

    CompiledCodeFlag = true;
    CompiledCode_MakeDescriptor();
    std::vector<uint8_t> image = GameData_Write(d);
    GameData_SetImage(image.data(), image.size(), true);
    if (Code_Load(GameDataImage, GameDataSize) && LoadGameData() && Script_Prepare())
    {
        for (int32_t index : t.mutable_)
        {
            CCode body(index, 0);
            if (!LoadedForwardOnly(body)) continue;
            ScriptValue result;
            ScriptValue_SetUndefined(&result);
            VM_ExecCode(&body, nullptr, nullptr, &result, nullptr, 0, nullptr);
            ScriptValue_Release(&result);
            RuntimeErrorPending = false;
        }
    }
    Script_Release();
    Object_Release();
    GameData_Release();
    Code_Variable_Reset();
    VM_Reset();
    Error_Reset();
    return 0;
}
