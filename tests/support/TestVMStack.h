// Test fixture: an interpreter frame with its own tagged operand stack, for running single
// instructions through the handler table and reading what they leave on the stack.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Strings.h"

class TestVMStack
{
  public:
    static constexpr int32_t BYTES = 4096;

    TestVMStack() : m_block(BYTES, 0x78), m_tags(BYTES / 4, VM_TAG_NONE)
    {
        frame = VMFrame{};
        frame.stackBlock = m_block.data();
        frame.stackSize = BYTES;
        frame.tags = m_tags.data();
        frame.name = "script_test";
        sp = m_block.data() + BYTES;
    }
    ~TestVMStack() { VMString_Reset(); }
    TestVMStack(const TestVMStack&) = delete;
    TestVMStack& operator=(const TestVMStack&) = delete;

    // Typed pushes, as the constant pushes of the interpreter lay them out.
    void Double(double d) { Push(&d, 8, VMT_DOUBLE); }
    void Float(float f) { Push(&f, 4, VMT_FLOAT); }
    void Int(int32_t i) { Push(&i, 4, VMT_INT); }
    void Int64(int64_t l) { Push(&l, 8, VMT_INT64); }
    void Bool(bool b)
    {
        int32_t i = b ? 1 : 0;
        Push(&i, 4, VMT_BOOL);
    }
    void String(const char* text)
    {
        uint8_t slot[8] = {};
        uint32_t handle = VMString_Put(text ? SharedString_Create(text, std::strlen(text)) : nullptr);
        std::memcpy(slot, &handle, 4);
        Push(slot, VM_StackSizeTable[VMT_STRING], VMT_STRING);
    }
    // A 16-byte value (its reference moves to the stack).
    void Value(const ScriptValue& v) { Push(&v, 16, VMT_VARIABLE); }

    // Runs one instruction word (with an operand when given) through the handler table.
    void Run(uint32_t word, const void* operand = nullptr)
    {
        const uint8_t* op = static_cast<const uint8_t*>(operand);
        sp = VM_HandlerTable[VM_HandlerIndexOf(word)](word, sp, op, &frame);
    }
    void Run(uint32_t word, uint32_t operand)
    {
        m_operand = operand;
        Run(word | VM_WORD_OPERAND, &m_operand);
    }

    // What lies on top, read as the given form.
    uint8_t TopTag() const { return VM_StackTag(&frame, sp); }
    double TopDouble() const { return VM_Load<double>(sp); }
    float TopFloat() const { return VM_Load<float>(sp); }
    int32_t TopInt() const { return VM_Load<int32_t>(sp); }
    int64_t TopInt64() const { return VM_Load<int64_t>(sp); }
    ScriptValue TopValue(int depth = 0) const { return VM_Load<ScriptValue>(sp + 16 * depth); }
    std::string TopString() const
    {
        SharedString* s = VMString_Get(VM_Load<uint32_t>(sp));
        return s && s->text ? s->text : "<null>";
    }
    bool TopStringIsNull() const { return VMString_Get(VM_Load<uint32_t>(sp)) == nullptr; }
    // Bytes in use on the stack.
    int32_t Used() const { return static_cast<int32_t>(m_block.data() + BYTES - sp); }

    VMFrame frame;
    uint8_t* sp;

  private:
    void Push(const void* bytes, int size, uint8_t type)
    {
        sp = VM_StackPush(&frame, sp, size, type);
        std::memcpy(sp, bytes, static_cast<size_t>(size));
    }

    std::vector<uint8_t> m_block;
    std::vector<uint8_t> m_tags;
    uint32_t m_operand = 0;
};

// Words of the arithmetic instructions: right operand type 1, left operand type 2.
inline uint32_t MathWord(uint8_t opcode, int left, int right, int mode = 0, uint32_t immediate = 0)
{
    return VM_MakeWord(opcode, right, left, mode, immediate);
}
