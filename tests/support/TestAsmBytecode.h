// TestAsmBytecode: assembled bytecode loaded through the real loader and run by the interpreter.
#pragma once

// Built once the assembler is part of the tree.
#if __has_include("tools/asm/Asm.h")
#define PONDREL_HAVE_ASM 1

#include <string>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tools/asm/Asm.h"

class CInstance;

// While alive: the source's codes (and whatever the description already held) are loaded.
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

    bool loaded = false;
    std::string error; // the assembler's message when the source is wrong
    GameDataDescription description;

  private:
    TestCode m_code;
    TestGameData m_game;
};
#endif
