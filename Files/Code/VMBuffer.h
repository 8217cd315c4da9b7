// VMBuffer: the instructions of one bytecode code body, with the index the interpreter builds on first use.
#pragma once

#include <cstdint>

#include "Files/Code/VM_Exec.h"

class CCode;

class VMBuffer
{
  public:
    // words points at size bytes of instructions; ownsWords says whether the buffer frees
    // them (words inside the loaded game-data image are never freed).
    VMBuffer(int32_t size, uint16_t localsCount, uint16_t argumentCount, uint32_t* words, bool ownsWords);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t size; // bytes of code
    uint16_t localsCount;
    uint16_t argumentCount;
    uint32_t* words;
    VMHandler* handlers;  // one per instruction plus one, built on first run (null until then)
    int32_t* positionMap; // instruction number per 4-byte word position (null until then)
    bool ownsWords;
};

// Number of bytecode entries of the game data's code chunk (0 while none is loaded).
extern int32_t BytecodeEntryCount;

// Fills a new body for code index (0 <= index < BytecodeEntryCount) from the code chunk:
// its buffer, name, entry position, locals, arguments and code flags. The code chunk reader
// comes with the game-data loader; until then nothing is filled.
void VMBuffer_LoadCodeEntry(CCode* code, int32_t index);
