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
    // On the first run: the handler of every instruction (the table's, or a faster one for
    // the four common shapes) and the instruction number of every word position (-1 for
    // a word inside an instruction). An instruction that runs past the end gets the
    // handler that stops the body.
    void BuildIndex();
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t size; // bytes of code
    uint16_t localsCount;
    uint16_t argumentCount;
    uint32_t* words;
    VMHandler* handlers;  // one per instruction plus one, built on first run (null until then)
    int32_t* positionMap; // instruction number per 4-byte word position (null until then)
    // The handler per 4-byte word position: the instruction's that starts there, the bad
    // position report inside an instruction (null until built).
    VMHandler* positionHandlers;
    // Per 4-byte word position: the position after the instruction read there, so the loop
    // need not decode the word's size (null until built).
    int32_t* nextPositions;
    bool ownsWords;
};

// Number of bytecode entries of the game data's code chunk (0 while none is loaded).
extern int32_t BytecodeEntryCount;

// Fills a new body for code index (0 <= index < BytecodeEntryCount) from the code chunk:
// its buffer, name, entry position, locals, arguments and code flags. The code chunk reader
// comes with the game-data loader; until then nothing is filled.
void VMBuffer_LoadCodeEntry(CCode* code, int32_t index);
