// TestAsmBytecode: assembled bytecode loaded through the real loader and run by the
// interpreter, with a few test built-ins that push known values and look at the
// interpreter's state from inside a call.
#pragma once

#define PONDREL_HAVE_ASM 1

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tools/asm/Asm.h"

class CInstance;

// What the probe built-in ("t_probe") saw at its last call.
struct ProbeRecord
{
    int32_t calls = 0;
    int32_t depth = -1;        // bytes between the stack pointer and the running call's record
    ScriptValue top{};         // the 16-byte value on top, when the top holds one
    bool topIsValue = false;
    int32_t argumentCount = -1; // the running call's arguments
    std::vector<double> arguments;
    int32_t stackSize = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    std::string codeName;
    std::vector<CInstance*> selves; // self at every call
    int32_t countdown = 0;          // t_countdown gives 1 while this, counted down, stays above 0
};
extern ProbeRecord Probe;

// While alive: the test built-ins are registered and the source's codes (and whatever the
// description already held) are loaded the way the runner loads a game. The built-ins, by
// the names the source calls them: t_one, t_two, t_three, t_five give reals; t_digits (a, b,
// c) gives a x 100 + b x 10 + c; t_sum gives the sum of its arguments; t_probe records Probe
// and gives 7; t_countdown gives 1 or 0 (Probe.countdown); t_unset gives an unset value
// (without the report a read of an unset variable makes); t_run runs the code NestedBody
// again from inside the call.
class TestBytecode
{
  public:
    explicit TestBytecode(const std::string& source, GameDataDescription description = {});
    ~TestBytecode();
    TestBytecode(const TestBytecode&) = delete;
    TestBytecode& operator=(const TestBytecode&) = delete;

    // Runs the code entry of that name; its return value (undefined when it returns none)
    // belongs to the caller.
    ScriptValue Run(const std::string& name, CInstance* self = nullptr, CInstance* other = nullptr);
    // A global variable by name (unset when there is none); the copy belongs to the caller.
    ScriptValue Global(const char* name) const;
    // The index of the code entry of that name (-1 when there is none).
    int32_t CodeIndex(const std::string& name) const;

    static int32_t NestedBody; // the code index t_run runs

    bool loaded = false;
    std::string error; // the assembler's message when the source is wrong
    GameDataDescription description;

  private:
    TestCode m_code;
    TestGameData m_game;
};

// Assembly lines that push a new script object whose method METHOD ("valueOf", "toString")
// is the source's first script (code index 100000): a value whose conversion runs that script.
inline std::string PushObjectWithMethod(const std::string& method)
{
    return "    push.i 100000\n    conv.i.v\n    call.i @@script_ref@@ 1\n    push.s \"" + method +
           "\"\n    conv.s.v\n    call.i @@NewObject@@ 2\n";
}

// Assembly lines that call the built-in NAME with ARGS, pushed last first: "OBJ" as
// PushObjectWithMethod's object with METHOD, a text in double quotes as that text, anything else
// as a real. The call's result is left on the stack.
inline std::string CallLinesWithObject(const std::string& name, const std::vector<std::string>& args,
                                       const std::string& method = "valueOf")
{
    std::string text;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        if (*arg == "OBJ")
            text += PushObjectWithMethod(method);
        else if (!arg->empty() && (*arg)[0] == '"')
            text += "    push.s " + *arg + "\n    conv.s.v\n";
        else
            text += "    push.d " + *arg + "\n    conv.d.v\n";
    return text + "    call.i " + name + " " + std::to_string(args.size()) + "\n";
}

// The code NAME as assembly of try { BODY } catch (e) { caught = e }, then AFTER (the lines that
// end the code, the first of them labelled "end"). The catch block starts at byte CATCH_AT: 28
// bytes of the try's start, the body's bytes, then 16 bytes of its end.
inline std::string AsmTryCatch(const std::string& name, const std::string& body, int catchAt,
                               const std::string& after = "exit.i\n")
{
    return ".code " + name + "\n    push.e -1\n    conv.i.v\n    push.e " + std::to_string(catchAt) +
           "\n    conv.i.v\n    call.i @@try_hook@@ 2\n    popz.v\n" + body +
           "\n    call.i @@try_unhook@@ 0\n    popz.v\n    b end\n    pop.v.v $caught$ global\n"
           "    call.i @@finish_catch@@ 0\n    popz.v\nend: " +
           after;
}

// TEXT with every TOKEN in it replaced by VALUE.
inline std::string ReplaceAll(std::string text, const std::string& token, const std::string& value)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}
