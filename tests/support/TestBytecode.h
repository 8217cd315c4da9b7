// TestBytecode: writer-made games whose code bodies are bytecode, with a few test built-ins
// that push known values and look at the interpreter's state from inside a call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Instr.h"
#include "tests/support/TestGameData.h"

class CInstance;

// Words of one body. Word indices (Here) are what branches count in.
struct CodeWords
{
    std::vector<uint32_t> words;
    CodeWords& Op(uint32_t word)
    {
        words.push_back(word);
        return *this;
    }
    CodeWords& Op(uint32_t word, uint32_t operand)
    {
        words.push_back(word);
        words.push_back(operand);
        return *this;
    }
    // "call" of a function id with argc arguments.
    CodeWords& Call(int32_t id, int argc)
    {
        return Op(VM_MakeWord(VMOP_CALL, VMT_INT, 0, 0, static_cast<uint32_t>(argc)), static_cast<uint32_t>(id));
    }
    int32_t Here() const { return static_cast<int32_t>(words.size()); }
};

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

// While alive: the test built-ins are registered (their ids below), and Load() loads the
// description the way the runner does. Bodies run through Run().
class BytecodeGame
{
  public:
    BytecodeGame();
    ~BytecodeGame();
    BytecodeGame(const BytecodeGame&) = delete;
    BytecodeGame& operator=(const BytecodeGame&) = delete;

    // Built-ins: t_one, t_two, t_three, t_five give reals; t_digits (a, b, c) gives
    // a x 100 + b x 10 + c; t_sum gives the sum of its arguments; t_probe records Probe and
    // gives 7; t_countdown gives 1 or 0 (Probe.countdown); t_run runs body Nested (a code index) again from inside the call.
    int32_t one, two, three, five, digits, sum, probe, run, countdown;
    static int32_t NestedBody;

    GameDataDescription d;
    int32_t AddCode(const std::string& name, const CodeWords& code, uint16_t locals = 0, uint16_t arguments = 0);
    int32_t AddScript(const std::string& name, int32_t code); // the script's index
    bool Load();
    // Runs code body index with self and other; the body's value goes to result.
    void Run(int32_t index, ScriptValue* result, CInstance* self = nullptr, CInstance* other = nullptr);

  private:
    TestGameData m_game;
};
