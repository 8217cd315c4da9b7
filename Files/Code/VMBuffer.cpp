// VMBuffer: the instructions of one bytecode code body, with the index the interpreter builds on first use.
#include "Files/Code/VMBuffer.h"

#include <cstring>

#include "Files/Code/VM_Direct.h"
#include "Platform/MemoryManager.h"

// Indexes a code body in two walks over its words: the first counts the instructions, the second
// picks a handler for each. The handler list goes by instruction number, while the other three
// arrays go by 4-byte word position. The constructor leaves all four null; EnterBody has
// BuildIndex fill them when one is missing, and PlainCall turns down a body that lacks one.
int32_t BytecodeEntryCount = 0;

VMBuffer::VMBuffer(int32_t codeSize, uint16_t locals, uint16_t arguments, uint32_t* codeWords, bool owns)
    : size(codeSize), localsCount(locals), argumentCount(arguments), words(codeWords), handlers(nullptr),
      positionMap(nullptr), positionHandlers(nullptr), nextPositions(nullptr), ownsWords(owns)
{
}

VMBuffer::~VMBuffer()
{
    MemoryManager::Free(handlers);
    MemoryManager::Free(positionMap);
    MemoryManager::Free(positionHandlers);
    MemoryManager::Free(nextPositions);
    // Words that lie inside the loaded game data belong to that image, so only an owned copy is
    // freed.
    if (ownsWords) MemoryManager::Free(words);
}

namespace
{
// The faster handler of one of the four common shapes, or null.
VMHandler FastHandler(uint32_t word, const uint8_t* operand, const uint8_t* end)
{
    const uint8_t op = VM_Opcode(word);
    if (op == VMOP_POP && VM_Type1(word) == VMT_VARIABLE && VM_Type2(word) == VMT_VARIABLE &&
        VM_Immediate(word) == VM_TARGET_LOCAL)
        return VM_PopLocalDirect;
    if (op == VMOP_CONV && VM_Mode(word) == 0 && VM_Type1(word) == VMT_INT && VM_Type2(word) == VMT_VARIABLE)
        return VM_ConvIntToVariable;
    if (op == VMOP_CALL && VM_Type1(word) == VMT_INT && operand + 4 <= end)
    {
        int32_t id;
        std::memcpy(&id, operand, 4);
        if (id >= 0 && id < VM_CALL_SCRIPT_BASE)
        {
            // A result nobody reads: popz.v right after the call.
            uint32_t next = 0;
            if (operand + 8 <= end) std::memcpy(&next, operand + 4, 4);
            // The bounds test is repeated because next stays 0 when the call ends the code, and
            // that 0 must not be decoded as an instruction. The size of 8 ensures that the word
            // after the id starts the next instruction.
            if (operand + 8 <= end && VM_InstructionSize(word) == 8 && VM_Opcode(next) == VMOP_POPZ &&
                VM_Type1(next) == VMT_VARIABLE && VM_InstructionSize(next) == 4)
                return VM_CallBuiltinDiscard;
            return VM_CallBuiltinDirect;
        }
        if (id >= VM_CALL_SCRIPT_BASE && id < VM_CALL_SCRIPT_EXECUTE) return VM_CallScriptDirect;
    }
    // Null sends BuildIndex on to the table's handler, as for a negative id or one from
    // VM_CALL_SCRIPT_EXECUTE up.
    return nullptr;
}
} // namespace

void VMBuffer::BuildIndex()
{
    if (handlers && positionMap && positionHandlers && nextPositions) return;
    MemoryManager::Free(handlers);
    MemoryManager::Free(positionMap);
    MemoryManager::Free(positionHandlers);
    MemoryManager::Free(nextPositions);
    const uint8_t* code = reinterpret_cast<const uint8_t*>(words);
    // Only whole words count: a size of 10 gives 8. Null words or a size of 0 give 0, which leaves
    // just the end entry.
    const int32_t bytes = words && size > 0 ? (size & ~3) : 0;
    int32_t count = 0;
    for (int32_t at = 0; at < bytes; ++count)
    {
        uint32_t word;
        std::memcpy(&word, code + at, 4);
        at += VM_InstructionSize(word);
    }
    handlers = static_cast<VMHandler*>(
        MemoryManager::Alloc(sizeof(VMHandler) * static_cast<size_t>(count + 1), "Files\\Code\\VMBuffer", 126, false));
    positionMap = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * static_cast<size_t>(bytes / 4 + 1), "Files\\Code\\VMBuffer", 127, false));
    positionHandlers = static_cast<VMHandler*>(
        MemoryManager::Alloc(sizeof(VMHandler) * static_cast<size_t>(bytes / 4 + 1), "Files\\Code\\VMBuffer", 128, false));
    nextPositions = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * static_cast<size_t>(bytes / 4 + 1), "Files\\Code\\VMBuffer", 129, false));
    // Every position starts as a bad one, and the walk below overwrites those where an instruction
    // starts. With instructions of 4 and 8 bytes, positionMap ends as 0, 1, -1, 2.
    for (int32_t i = 0; i <= bytes / 4; ++i)
    {
        positionMap[i] = -1;
        positionHandlers[i] = VM_BadPosition;
        uint32_t word = 0;
        if (4 * i + 4 <= bytes) std::memcpy(&word, code + 4 * i, 4);
        nextPositions[i] = 4 * i + VM_InstructionSize(word);
    }
    int32_t number = 0;
    for (int32_t at = 0; at < bytes; ++number)
    {
        uint32_t word;
        std::memcpy(&word, code + at, 4);
        const int32_t length = VM_InstructionSize(word);
        positionMap[at / 4] = number;
        VMHandler handler;
        // Tested first, so that no other handler is chosen for an instruction whose operand is cut
        // off.
        if (at + length > bytes)
            handler = VM_NoHandler;
        else if (VMHandler fused = VM_FusedHandler(code, at, bytes))
            handler = fused;
        else if (VMHandler fast = FastHandler(word, code + at + 4, code + bytes))
            handler = fast;
        else
            handler = VM_HandlerTable[VM_HandlerIndexOf(word)];
        handlers[number] = handler;
        positionHandlers[at / 4] = handler;
        // Steps by this instruction alone even after a fused handler, so the instructions
        // following it keep entries of their own.
        at += length;
    }
    // The end of the code maps to the entry past the last instruction.
    positionMap[bytes / 4] = number;
    handlers[number] = VM_NoHandler;
    // DoRet and DoExit at call depth 0 set the position to codeSize, which is this entry.
    positionHandlers[bytes / 4] = VM_NoHandler;
}

// The bodies of the code chunk are made by its reader (Files/Code/Code_Load).
