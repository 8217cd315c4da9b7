// VMBuffer: the instructions of one bytecode code body, with the index the interpreter builds on first use.
#include "Files/Code/VMBuffer.h"

#include "Platform/MemoryManager.h"

int32_t BytecodeEntryCount = 0;

VMBuffer::VMBuffer(int32_t codeSize, uint16_t locals, uint16_t arguments, uint32_t* codeWords, bool owns)
    : size(codeSize), localsCount(locals), argumentCount(arguments), words(codeWords), handlers(nullptr),
      positionMap(nullptr), ownsWords(owns)
{
}

VMBuffer::~VMBuffer()
{
    MemoryManager::Free(handlers);
    MemoryManager::Free(positionMap);
    if (ownsWords) MemoryManager::Free(words);
}

// The bodies of the code chunk are made by its reader (Files/Code/Code_Load).
