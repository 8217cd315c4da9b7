// The interpreter's arithmetic, logic, comparison and conversion instructions, run one word
// at a time through the handler table on typed operand-stack values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <tuple>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Strings.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestVMStack.h"

namespace
{
using namespace testvalues;

// Pushes a number in the stack form of the type.
void PushAs(TestVMStack& s, int type, double v)
{
    // The tag picks the stack form and the double carries the number for each of them, so one
    // table column can serve operands of different types.
    switch (type)
    {
    case VMT_DOUBLE: s.Double(v); break;
    case VMT_FLOAT: s.Float(static_cast<float>(v)); break;
    // The step through int64 keeps the low 32 bits of a number too large for an int32, where a
    // direct cast from double would be undefined: 4294967301 is 2^32 + 5 and would be pushed as 5.
    case VMT_INT: s.Int(static_cast<int32_t>(static_cast<int64_t>(v))); break;
    case VMT_INT64: s.Int64(static_cast<int64_t>(v)); break;
    case VMT_BOOL: s.Bool(v != 0); break;
    // FAIL returns from this helper alone, which is why the helper must return void. The calling
    // test goes on with one operand missing, and its own checks then run on that stack.
    default: FAIL() << "no number form for type " << type;
    }
}

// The top value as a double, read in the form its tag says.
double TopNumber(const TestVMStack& s)
{
    // The tag is read first because the stack holds the forms in different sizes: a 4-byte int32
    // read as a double would take in bytes that are not its own.
    switch (s.TopTag())
    {
    case VMT_DOUBLE: return s.TopDouble();
    case VMT_FLOAT: return s.TopFloat();
    case VMT_INT:
    case VMT_BOOL: return s.TopInt();
    // Above 2^53 this rounds to the nearest double. A result of 2^63 - 4 reads as 2^63, and the
    // literal 9223372036854775804.0 in the tables rounds the same way, so such rows are exact only
    // to the spacing of doubles.
    case VMT_INT64: return static_cast<double>(s.TopInt64());
    // NAN equals nothing, itself included, so a tag without a number form fails an EXPECT_EQ
    // against whatever the row expects.
    default: return NAN;
    }
}

// Looks for the text anywhere in the last report, so a row can give just the part of the message
// that matters. Only the last report is kept in view, hence the trap.Next() calls that part one
// case from the next.
bool Reported(const RuntimeErrorTrap& trap, const std::string& text)
{
    return trap.LastReport().find(text) != std::string::npos;
}

// One instruction with its operands: left is pushed first and lies deeper, right is on top. Both
// numbers are doubles whatever the operand types, and PushAs turns them into the stack form.
struct NumberCase
{
    uint8_t op;
    int left, right;
    double a, b;
    // Extra bits for the instruction word. They are 0 except in the two right shifts with 0x8000,
    // which fill with zeros from the top instead of copying the sign.
    uint32_t immediate;
    // Serves both as the tag expected on top and as the index into the table of stack sizes.
    int resultType;
    double expected;
};
} // namespace

// Runs one instruction per row on a stack of its own and checks the tag, number and size of what
// is left. The result type stands in each row because no single order of types gives it: int64 +
// double is a double, yet the rem of a double by an int64 is an int64.
TEST(VMArithmetic, TypedPairsComputeInTheirResultTypes)
{
    const double I32MIN = INT32_MIN;
    // The rem rows show a whole-number quotient of operands that are truncated first: 7 by 2.5 is
    // 7 / 2 = 3, while dividing before truncating would give 2. The mod rows keep the sign of the
    // left operand: 7 mod -3 has the quotient -2, and 7 - 6 leaves 1.
    const NumberCase cases[] = {
        {VMOP_ADD, VMT_DOUBLE, VMT_DOUBLE, 1.5, 2, 0, VMT_DOUBLE, 3.5},
        {VMOP_ADD, VMT_INT, VMT_INT, INT32_MAX, 1, 0, VMT_INT, I32MIN}, // wraps
        {VMOP_ADD, VMT_INT, VMT_INT64, 1, 1099511627776.0, 0, VMT_INT64, 1099511627777.0},
        {VMOP_ADD, VMT_INT64, VMT_DOUBLE, 2, 0.5, 0, VMT_DOUBLE, 2.5},
        {VMOP_SUB, VMT_INT, VMT_DOUBLE, 5, 0.5, 0, VMT_DOUBLE, 4.5},
        {VMOP_MUL, VMT_INT, VMT_INT, 65536, 65536, 0, VMT_INT, 0},
        {VMOP_DIV, VMT_INT, VMT_INT, 7, 2, 0, VMT_INT, 3},
        {VMOP_DIV, VMT_INT, VMT_INT, I32MIN, -1, 0, VMT_INT, I32MIN}, // no fault
        {VMOP_DIV, VMT_DOUBLE, VMT_DOUBLE, 1, 0, 0, VMT_DOUBLE, INFINITY},
        {VMOP_REM, VMT_DOUBLE, VMT_DOUBLE, 7.9, 2.5, 0, VMT_DOUBLE, 3},
        {VMOP_REM, VMT_INT, VMT_DOUBLE, 7, 2.5, 0, VMT_DOUBLE, 3},
        {VMOP_REM, VMT_DOUBLE, VMT_INT64, 7.5, 2, 0, VMT_INT64, 3},
        {VMOP_REM, VMT_INT, VMT_INT, I32MIN, -1, 0, VMT_INT, I32MIN},
        {VMOP_REM, VMT_INT, VMT_DOUBLE, 7, 1, 0, VMT_DOUBLE, 7}, // a divisor of 1 is no zero
        {VMOP_MOD, VMT_DOUBLE, VMT_DOUBLE, -7, 3, 0, VMT_DOUBLE, -1},
        {VMOP_MOD, VMT_DOUBLE, VMT_DOUBLE, 5.5, 2, 0, VMT_DOUBLE, 1.5}, // of the truncated quotient
        {VMOP_MOD, VMT_INT, VMT_INT, -7, 3, 0, VMT_INT, -1},
        {VMOP_MOD, VMT_INT, VMT_INT, I32MIN, -1, 0, VMT_INT, 0},
        {VMOP_AND, VMT_DOUBLE, VMT_DOUBLE, 6.9, 3, 0, VMT_DOUBLE, 2},
        {VMOP_AND, VMT_DOUBLE, VMT_INT, -1, -2, 0, VMT_DOUBLE, -2}, // back to a double as signed
        {VMOP_OR, VMT_INT, VMT_INT64, -1, 4294967296.0, 0, VMT_INT64, -1}, // the int32 sign-extends
        {VMOP_XOR, VMT_INT, VMT_INT, 5, 3, 0, VMT_INT, 6},
        {VMOP_AND, VMT_BOOL, VMT_BOOL, 1, 0, 0, VMT_BOOL, 0},
        {VMOP_OR, VMT_BOOL, VMT_BOOL, 0, 1, 0, VMT_BOOL, 1},
        {VMOP_AND, VMT_DOUBLE, VMT_BOOL, 3, 1, 0, VMT_DOUBLE, 1},
        {VMOP_SHL, VMT_INT, VMT_INT, 1, 33, 0, VMT_INT, 2},             // count modulo 32
        {VMOP_SHL, VMT_INT, VMT_INT, 1, 20, 0, VMT_INT, 1048576},
        {VMOP_SHL, VMT_INT64, VMT_INT, 1, 64, 0, VMT_INT64, 0},         // 64 or more gives 0
        {VMOP_SHL, VMT_INT64, VMT_INT, 1, 63, 0, VMT_INT64, -9223372036854775808.0},
        {VMOP_SHL, VMT_DOUBLE, VMT_INT, 1.9, 3, 0, VMT_DOUBLE, 8},      // truncated first
        {VMOP_SHR, VMT_INT, VMT_INT, -8, 1, 0, VMT_INT, -4},
        {VMOP_SHR, VMT_INT, VMT_INT, -8, 1, 0x8000, VMT_INT, 2147483644.0}, // 2^31 - 4
        {VMOP_SHR, VMT_INT, VMT_DOUBLE, -8, 1, 0, VMT_DOUBLE, 4294967292.0}, // unsigned 32-bit pattern
        {VMOP_SHR, VMT_INT64, VMT_INT, -8, 1, 0x8000, VMT_INT64, 9223372036854775804.0}, // 2^63 - 4
        {VMOP_DIV, VMT_INT64, VMT_INT, -9223372036854775808.0, -1, 0, VMT_INT64, -9223372036854775808.0}, // wraps
        {VMOP_DIV, VMT_INT64, VMT_INT, -7, 2, 0, VMT_INT64, -3},
        {VMOP_DIV, VMT_INT64, VMT_INT, 7, -1, 0, VMT_INT64, -7},
        {VMOP_MOD, VMT_INT64, VMT_INT, -7, 3, 0, VMT_INT64, -1},
        {VMOP_MOD, VMT_INT64, VMT_INT, -9223372036854775808.0, -1, 0, VMT_INT64, 0},
        {VMOP_DIV, VMT_INT64, VMT_INT, 1099511627776.0, -1, 0, VMT_INT64, -1099511627776.0}, // all 64 bits negated
        {VMOP_REM, VMT_INT, VMT_DOUBLE, 7, -2.5, 0, VMT_DOUBLE, -3}, // a negative divisor is no zero
        {VMOP_MOD, VMT_DOUBLE, VMT_DOUBLE, 7, -3, 0, VMT_DOUBLE, 1},
        {VMOP_OR, VMT_DOUBLE, VMT_BOOL, 4, 1, 0, VMT_DOUBLE, 5},
        {VMOP_SHL, VMT_INT, VMT_INT, 1, -1, 0, VMT_INT, I32MIN},      // a negative count modulo 32
        {VMOP_SHL, VMT_INT, VMT_DOUBLE, 1, 31, 0, VMT_DOUBLE, I32MIN}, // a left shift reads back signed
        {VMOP_SHL, VMT_INT64, VMT_INT, 1, 257, 0, VMT_INT64, 2},      // the count's low 8 bits
        {VMOP_SHR, VMT_DOUBLE, VMT_INT, -8, 1, 0, VMT_DOUBLE, static_cast<double>(UINT64_MAX - 3)}, // unsigned 64-bit pattern
    };
    // None of these pairs is an error: a report fails its row instead of ending the process.
    RuntimeErrorTrap trap;
    // The rows are independent of each other: stack and trap start afresh in each, so a new row
    // can go anywhere in the table.
    for (const NumberCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "op " << int(c.op) << " (" << c.left << ", " << c.right << ") " << c.a << ", " << c.b);
        // Forgets what an earlier row reported; otherwise one bad row would make the rows after it
        // fail as well.
        trap.Next();
        TestVMStack s;
        PushAs(s, c.left, c.a);
        PushAs(s, c.right, c.b);
        // MathWord takes the types in push order, left before right. The assembled text further
        // down writes the top operand's type first, so 5 followed by "7" is add.s.i there.
        s.Run(MathWord(c.op, c.left, c.right, 0, c.immediate));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        // An ASSERT, since the tag decides how the number is read and how large it should be. With
        // the wrong tag the two checks below would say nothing useful.
        ASSERT_EQ(s.TopTag(), c.resultType);
        // An exact comparison on purpose: the expected values are ones the operation reaches
        // without a rounding error of its own, and equal infinities compare equal.
        EXPECT_EQ(TopNumber(s), c.expected);
        EXPECT_EQ(s.Used(), VM_StackSizeTable[c.resultType]); // both operands gone
    }
}

// A text to the right of a number is read in the number's own class: as an int64 beside an
// integer, as a real in a subtraction. Two texts are joined by add, and a count to the left of a
// text repeats it. The blocks that must stay silent come first, then the ones that report.
TEST(VMArithmetic, StringsAddRepeatAndReadAsNumbers)
{
    RuntimeErrorTrap trap;
    {
        TestVMStack s; // int32 5 + "7" is int32 12
        s.Int(5);
        s.String("7");
        s.Run(MathWord(VMOP_ADD, VMT_INT, VMT_STRING));
        EXPECT_EQ(s.TopTag(), VMT_INT);
        EXPECT_EQ(s.TopInt(), 12);
        // The count covers the strings still alive, so 0 shows that the add released the text it
        // consumed. A stack elsewhere in scope that still held a text would upset this check.
        EXPECT_EQ(VMString_Count(), 0); // the text was released
    }
    {
        TestVMStack s; // int64 + "7" is an int64
        // 2^40 does not fit an int32, so a sum made in 32 bits would lose it and show up here.
        s.Int64(1LL << 40);
        s.String("7");
        s.Run(MathWord(VMOP_ADD, VMT_INT64, VMT_STRING));
        EXPECT_EQ(s.TopTag(), VMT_INT64);
        EXPECT_EQ(s.TopInt64(), (1LL << 40) + 7);
    }
    {
        TestVMStack s; // the text is truncated before it is added to a double
        // "2.9" counts as 2, so the sum is 3.5 and not 4.4.
        s.Double(1.5);
        s.String("2.9");
        s.Run(MathWord(VMOP_ADD, VMT_DOUBLE, VMT_STRING));
        EXPECT_EQ(s.TopDouble(), 3.5);
    }
    {
        TestVMStack s;
        s.String("ab");
        s.String("cd");
        s.Run(MathWord(VMOP_ADD, VMT_STRING, VMT_STRING));
        EXPECT_EQ(s.TopString(), "abcd");
        // One string is left, the joined one, so both operands were released. Later blocks expect
        // a count of 0, which means this one has to be gone once the block's stack is.
        EXPECT_EQ(VMString_Count(), 1);
    }
    // 3 repeats the text three times; 0 and -1 both give an empty text rather than an error.
    for (int count : {3, 0, -1})
    {
        TestVMStack s;
        s.Int(count);
        s.String("ab");
        s.Run(MathWord(VMOP_MUL, VMT_INT, VMT_STRING));
        EXPECT_EQ(s.TopString(), count == 3 ? "ababab" : "");
    }
    {
        TestVMStack s; // a text read as a number by sub
        s.Double(5);
        s.String("2");
        s.Run(MathWord(VMOP_SUB, VMT_DOUBLE, VMT_STRING));
        EXPECT_EQ(s.TopDouble(), 3.0);
    }
    {
        TestVMStack s; // a double count is truncated
        s.Double(2.7);
        s.String("ab");
        s.Run(MathWord(VMOP_MUL, VMT_DOUBLE, VMT_STRING));
        EXPECT_EQ(s.TopString(), "abab");
    }
    // Has to stand before the next block, which provokes the first report of this test.
    EXPECT_FALSE(trap.Reported());
    {
        TestVMStack s; // a text that does not read adds nothing to an int32
        s.Int(5);
        s.String("x");
        s.Run(MathWord(VMOP_ADD, VMT_INT, VMT_STRING));
        // The message says int64 although the sum is an int32: beside an integer the text is read
        // as an int64 and then narrowed.
        EXPECT_TRUE(Reported(trap, "unable to convert string \"x\" to int64")) << trap.LastReport();
        ASSERT_EQ(s.TopTag(), VMT_INT);
        EXPECT_EQ(s.TopInt(), 5);
        EXPECT_EQ(VMString_Count(), 0);
    }
    {
        trap.Next();
        TestVMStack s; // two texts that do not read: the left one is reported
        // Which text the message names depends on the order of reading, so the two texts must
        // differ for this check to mean something.
        s.String("x");
        s.String("y");
        s.Run(MathWord(VMOP_SUB, VMT_STRING, VMT_STRING));
        EXPECT_TRUE(Reported(trap, "unable to convert string \"x\" to float")) << trap.LastReport();
        EXPECT_EQ(VMString_Count(), 0);
    }
    trap.Next();

    // One operand is a text and the other the int32 5; the flag says which of the two is pushed
    // first.
    struct Bad
    {
        uint8_t op;
        bool stringLeft;
        const char* text;
        const char* message;
    };
    // Order matters for add and mul: 5 + "7" and 3 * "ab" work above, while a text on the left of
    // a number is refused. For sub and shl the text stands on the right, where it may stand, and
    // the error comes from its contents.
    const Bad bad[] = {
        {VMOP_ADD, true, "7", "DoAdd :: Execution Error"},
        {VMOP_MUL, true, "ab", "DoMul :: Execution Error"},
        {VMOP_SUB, false, "x", "unable to convert string \"x\" to float"}, // then the handler's own message
        {VMOP_SHL, false, "x", "unable to convert string \"x\" to float"},
    };
    for (const Bad& b : bad)
    {
        trap.Next();
        TestVMStack s;
        // The push order here and the type order in the word below must agree. If they did not,
        // the handler would read the text's bytes as an int32 and the other way round.
        if (b.stringLeft)
        {
            s.String(b.text);
            s.Int(5);
        }
        else
        {
            s.Int(5);
            s.String(b.text);
        }
        s.Run(MathWord(b.op, b.stringLeft ? VMT_STRING : VMT_INT, b.stringLeft ? VMT_INT : VMT_STRING));
        EXPECT_TRUE(Reported(trap, b.message)) << b.message << " / " << trap.LastReport();
        // The operand text has to be released on the error path too, or each refused instruction
        // would leak a string.
        EXPECT_EQ(VMString_Count(), 0);
    }
}

// Covers the divisors that are refused. A double divided by 0 is not among them: div gives
// infinity there, as the table of typed pairs shows.
TEST(VMArithmetic, DivideByZeroIsReportedForIntegersAndRemainders)
{
    RuntimeErrorTrap trap;
    struct Zero
    {
        uint8_t op;
        int left, right;
        double a, b;
        const char* message;
    };
    // A divisor need not be exactly 0. For rem, 0.5 is truncated to 0 before it is used, and for
    // mod a divisor as small as 1e-11 already counts as zero.
    const Zero cases[] = {
        {VMOP_DIV, VMT_INT, VMT_INT, 1, 0, "DoDiv :: Divide by zero"},
        {VMOP_DIV, VMT_INT64, VMT_INT, 1, 0, "DoDiv :: Divide by zero"},
        {VMOP_REM, VMT_DOUBLE, VMT_DOUBLE, 7.9, 0.5, "DoRem :: Divide by zero"},
        {VMOP_REM, VMT_INT, VMT_INT, 7, 0, "DoRem :: Divide by zero"},
        {VMOP_MOD, VMT_DOUBLE, VMT_DOUBLE, 1, 1e-11, "DoMod :: Divide by zero"},
        {VMOP_MOD, VMT_DOUBLE, VMT_INT, 1, 0, "DoMod :: Divide by zero"},
        {VMOP_MOD, VMT_INT64, VMT_INT64, 1, 0, "DoMod :: Divide by zero"},
    };
    for (const Zero& c : cases)
    {
        // Neighbouring rows expect the same message, so without this the report of one row could
        // make the next row pass.
        trap.Next();
        TestVMStack s;
        PushAs(s, c.left, c.a);
        PushAs(s, c.right, c.b);
        s.Run(MathWord(c.op, c.left, c.right));
        EXPECT_TRUE(Reported(trap, c.message)) << c.message << " / " << trap.LastReport();
    }

    // A 16-byte result keeps the integer kind of the operation.
    trap.Next();
    TestVMStack s;
    s.Value(Int32(1));
    s.Int(0);
    s.Run(MathWord(VMOP_DIV, VMT_VARIABLE, VMT_INT));
    EXPECT_TRUE(Reported(trap, "DoDiv :: Divide by zero"));
    // The error path still leaves a value, and its kind follows the operands: an Int32 value
    // divided by an int32 stays Int32 and does not fall back to Real.
    EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Int32));
}

// With 16-byte operands the word only says "variable", so the operation is chosen at run time from
// the kind inside each value. Two int32 kinds stay int32, a real on either side gives a real, and
// two strings are joined.
TEST(VMArithmetic, VariableOperandsResolveByKind)
{
    RuntimeErrorTrap trap;
    {
        TestVMStack s; // real + int32 gives a real value
        s.Value(Real(2));
        s.Value(Int32(3));
        s.Run(MathWord(VMOP_ADD, VMT_VARIABLE, VMT_VARIABLE));
        ScriptValue r = s.TopValue();
        EXPECT_EQ(r.kind, static_cast<uint32_t>(ValueKind::Real));
        EXPECT_EQ(r.real, 5.0);
        // Two 16-byte values went in and one came out; 32 here would mean an operand was left
        // behind.
        EXPECT_EQ(s.Used(), 16);
    }
    {
        TestVMStack s; // int32 value with an int32 constant stays int32
        s.Value(Int32(2));
        s.Int(3);
        s.Run(MathWord(VMOP_MUL, VMT_VARIABLE, VMT_INT));
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Int32));
        EXPECT_EQ(s.TopValue().i32, 6);
    }
    {
        TestVMStack s; // a held string concatenates
        s.Value(Str("a"));
        s.Value(Str("b"));
        s.Run(MathWord(VMOP_ADD, VMT_VARIABLE, VMT_VARIABLE));
        ScriptValue r = s.TopValue();
        EXPECT_STREQ(ScriptValue_GetStringText(&r), "ab");
        // The text pointer is valid only as long as the string is, so the release has to follow
        // the comparison above.
        ScriptValue_Release(&r);
    }
    EXPECT_FALSE(trap.Reported());

    struct Bad
    {
        uint8_t op;
        ScriptValue left, right;
        const char* message;
    };
    ScriptValue array = Kind(ValueKind::Array); // the messages never look inside
    ScriptValue pointer = Kind(ValueKind::Pointer);
    // The digit in a message names the operand at fault, counted from the top of the stack: 1 is
    // the right one and 2 the left. The mul rows carry plain texts without a side.
    const Bad bad[] = {
        {VMOP_ADD, Real(1), array, "DoAdd :1: illegal array use"},
        {VMOP_ADD, Undefined(), Real(1), "DoAdd :2: undefined value"},
        {VMOP_SUB, pointer, Real(1), "DoSub :2: illegal pointer use"},
        {VMOP_SHL, Real(1), Kind(ValueKind::Null), "DoShl :: Malformed variable"},
        {VMOP_MUL, array, Real(1), "Variable is malformed"},
        {VMOP_MUL, Real(1), Undefined(), "undefined value"},
        {VMOP_ADD, Undefined(), array, "DoAdd :1: illegal array use"}, // both bad: the right one is reported
    };
    for (const Bad& b : bad)
    {
        trap.Next();
        TestVMStack s;
        s.Value(b.left);
        s.Value(b.right);
        s.Run(MathWord(b.op, VMT_VARIABLE, VMT_VARIABLE));
        EXPECT_TRUE(Reported(trap, b.message)) << b.message << " / " << trap.LastReport();
        // A refused pair still leaves exactly one value, so the instructions after it find the
        // stack at the depth they expect.
        EXPECT_EQ(s.Used(), 16);
    }
}

// The result takes the operand's place on the stack. The size stays the same except for a declared
// string, whose negation is a 16-byte value.
TEST(VMArithmetic, NegAndNotWorkInPlace)
{
    {
        TestVMStack s;
        s.Double(2);
        s.Run(VM_MakeWord(VMOP_NEG, VMT_DOUBLE));
        EXPECT_EQ(s.TopDouble(), -2.0);
    }
    {
        TestVMStack s;
        // The lowest int32 has no positive counterpart in 32 bits, so its negation wraps back to
        // itself.
        s.Int(INT32_MIN);
        s.Run(VM_MakeWord(VMOP_NEG, VMT_INT));
        EXPECT_EQ(s.TopInt(), INT32_MIN);
    }
    {
        TestVMStack s; // a declared string grows into a 16-byte real
        s.String("3");
        s.Run(VM_MakeWord(VMOP_NEG, VMT_STRING));
        EXPECT_EQ(s.Used(), 16);
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
        EXPECT_EQ(s.TopValue().real, -3.0);
        EXPECT_EQ(VMString_Count(), 0);
    }
    {
        TestVMStack s; // a bool value keeps its kind
        s.Value(Bool(true));
        s.Run(VM_MakeWord(VMOP_NEG, VMT_VARIABLE));
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Bool));
        // A Bool value keeps its number in the real field, so the negation can hold -1 there while
        // the kind still says Bool.
        EXPECT_EQ(s.TopValue().real, -1.0);
    }
    {
        TestVMStack s;
        // For a bool, not is the logical flip of 0 and 1. A bitwise complement of 0 would be -1.
        s.Bool(false);
        s.Run(VM_MakeWord(VMOP_NOT, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 1);
    }
    // The complement of n is -n - 1 after truncation: 5.7 becomes 5 and then -6. 2^40 gives -2^40
    // - 1, which shows that the bits above the 32nd take part.
    for (const auto& [v, complement] : {std::pair{5.7, -6.0}, {1099511627776.0, -1099511627777.0}})
    {
        TestVMStack s; // truncated to 64 bits
        s.Double(v);
        s.Run(VM_MakeWord(VMOP_NOT, VMT_DOUBLE));
        EXPECT_EQ(s.TopDouble(), complement);
    }
    RuntimeErrorTrap trap;
    {
        TestVMStack s;
        s.Value(Kind(ValueKind::Array));
        s.Run(VM_MakeWord(VMOP_NEG, VMT_VARIABLE));
        EXPECT_TRUE(Reported(trap, "DoNeg :1: illegal array use"));
    }
    // Clears the report of the neg block, so that the not block is judged by its own.
    trap.Next();
    {
        TestVMStack s;
        s.Value(Kind(ValueKind::Array));
        s.Run(VM_MakeWord(VMOP_NOT, VMT_VARIABLE));
        EXPECT_TRUE(Reported(trap, "DoNot :: illegal array use"));
    }
}

// Two numbers count as equal when they differ by no more than MathEpsilon. The test uses the value
// in force first, then sets a larger one to pin down what happens exactly at the limit.
TEST(VMComparison, NumbersCompareWithTheEpsilon)
{
    {
        TestVMStack s; // 0.1 + 0.2 == 0.3
        s.Double(0.1);
        s.Double(0.2);
        // The sum, 0.30000000000000004 in doubles, stays on the stack and is the left operand of
        // the comparison after the 0.3 is pushed.
        s.Run(MathWord(VMOP_ADD, VMT_DOUBLE, VMT_DOUBLE));
        s.Double(0.3);
        s.Run(MathWord(VMOP_SET, VMT_DOUBLE, VMT_DOUBLE, VMCMP_EQ));
        EXPECT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), 1);
        EXPECT_EQ(s.Used(), 4);
    }
    struct Case
    {
        int kind;
        int left, right;
        double a, b;
        int expected;
    };
    // Most pairs are judged by their difference, which has odd ends. Infinity minus infinity is
    // not a number, so equal infinities need a rule of their own. A bool against 1.5 differs by
    // 0.5, truncated to 0, and is equal. Two floats have no rule and are unequal even as 1 and 1.
    const Case cases[] = {
        {VMCMP_LT, VMT_INT, VMT_INT, 1, 2, 1},
        {VMCMP_GE, VMT_INT, VMT_INT, 1, 2, 0},
        {VMCMP_EQ, VMT_DOUBLE, VMT_INT, 2.000001, 2, 1},
        {VMCMP_GT, VMT_DOUBLE, VMT_DOUBLE, INFINITY, INFINITY, 0}, // equal infinities
        {VMCMP_EQ, VMT_DOUBLE, VMT_DOUBLE, -INFINITY, -INFINITY, 1},
        {VMCMP_LE, VMT_INT64, VMT_INT, -9e18, 1, 1},
        {VMCMP_EQ, VMT_BOOL, VMT_DOUBLE, 1, 1.5, 1}, // difference truncated
        {VMCMP_NE, VMT_BOOL, VMT_INT64, 1, 1, 1},    // no rule: unequal
        {VMCMP_EQ, VMT_FLOAT, VMT_FLOAT, 1, 1, 0},
        {VMCMP_LE, VMT_INT, VMT_INT, 2, 2, 1},
        {VMCMP_GE, VMT_INT, VMT_INT, 2, 2, 1},
        {VMCMP_LE, VMT_INT64, VMT_INT, 2, 2, 1},
        {VMCMP_GE, VMT_DOUBLE, VMT_DOUBLE, 1, 1, 1},
        {VMCMP_LE, VMT_DOUBLE, VMT_DOUBLE, 1, 1, 1},
        {VMCMP_NE, VMT_DOUBLE, VMT_DOUBLE, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.a << " vs " << c.b);
        TestVMStack s;
        PushAs(s, c.left, c.a);
        PushAs(s, c.right, c.b);
        s.Run(MathWord(VMOP_SET, c.left, c.right, c.kind));
        EXPECT_EQ(s.TopInt(), c.expected);
    }

    // The epsilon is the one math_set_epsilon sets.
    double saved = MathEpsilon;
    // This is a global that outlasts the test, so it must be put back at the end. The checks in
    // between are EXPECTs, which do not leave the function, so the line that restores it is
    // reached even when one fails.
    MathEpsilon = 0.5;
    TestVMStack s;
    s.Double(1.0);
    // 1.0 and 1.4 differ by about 0.4, inside the epsilon of 0.5, and so are equal.
    s.Double(1.4);
    s.Run(MathWord(VMOP_SET, VMT_DOUBLE, VMT_DOUBLE, VMCMP_EQ));
    EXPECT_EQ(s.TopInt(), 1);
    // 1.5 and 1.0 are exact in binary, so the difference is 0.5 to the last bit and really tests
    // the limit. The answer of the former comparison stays underneath and does no harm, as only
    // the top is read.
    s.Double(1.5); // a difference of exactly the epsilon is still "less or equal"
    s.Double(1.0);
    s.Run(MathWord(VMOP_SET, VMT_DOUBLE, VMT_DOUBLE, VMCMP_LE));
    EXPECT_EQ(s.TopInt(), 1);
    s.Double(1.5); // ...and not "not equal"
    s.Double(1.0);
    s.Run(MathWord(VMOP_SET, VMT_DOUBLE, VMT_DOUBLE, VMCMP_NE));
    EXPECT_EQ(s.TopInt(), 0);
    MathEpsilon = saved;
}

TEST(VMComparison, StringsUndefinedAndMixedPairs)
{
    RuntimeErrorTrap trap;
    // Each side is a function that pushes its operand and returns the type it used, so any two
    // forms can be paired. The helper also checks that one 4-byte answer is left and that the
    // texts were released.
    auto compare = [](int kind, auto pushLeft, auto pushRight) {
        TestVMStack s;
        // Declarators in one declaration are evaluated from left to right, so the left operand is
        // pushed first. As two arguments of a single call their order would be open.
        int left = pushLeft(s), right = pushRight(s);
        s.Run(MathWord(VMOP_SET, left, right, kind));
        EXPECT_EQ(s.Used(), 4);
        EXPECT_EQ(VMString_Count(), 0);
        return s.TopInt();
    };
    auto text = [](const char* t) { return [t](TestVMStack& s) { s.String(t); return int(VMT_STRING); }; };
    // The value is captured as a copy and handed to the stack when the function runs. A value that
    // owns a string should therefore go through one comparison only.
    auto value = [](ScriptValue v) { return [v](TestVMStack& s) { s.Value(v); return int(VMT_VARIABLE); }; };
    auto real = [](double d) { return [d](TestVMStack& s) { s.Double(d); return int(VMT_DOUBLE); }; };
    auto integer = [](int32_t i) { return [i](TestVMStack& s) { s.Int(i); return int(VMT_INT); }; };

    EXPECT_EQ(compare(VMCMP_LT, text("abc"), text("abd")), 1);
    // A null text equals an empty one, though it does not compare like one against other texts, as
    // the next two checks show.
    EXPECT_EQ(compare(VMCMP_EQ, text(nullptr), text("")), 1);
    EXPECT_EQ(compare(VMCMP_GT, text(nullptr), text("a")), 1); // the null side...
    EXPECT_EQ(compare(VMCMP_GT, text("a"), text(nullptr)), 1); // ...counts as greater either way
    EXPECT_EQ(compare(VMCMP_EQ, real(12), text("12")), 1);
    // Beside an integer "1.5" is read as 1, so the two are equal; beside a double the fraction
    // would count.
    EXPECT_EQ(compare(VMCMP_EQ, integer(1), text("1.5")), 1); // read as an int64 against an integer
    EXPECT_EQ(compare(VMCMP_EQ, [](TestVMStack& s) { s.Int64(1); return int(VMT_INT64); }, text("1.5")), 1);
    EXPECT_EQ(compare(VMCMP_EQ, real(INFINITY), text("inf")), 1); // equal infinities

    // Undefined against 0: only "not equal" holds.
    EXPECT_EQ(compare(VMCMP_NE, value(Undefined()), real(0)), 1);
    // Undefined is neither equal to, less than nor greater than 0, so the three kinds have to be
    // false together.
    for (int kind : {VMCMP_EQ, VMCMP_LT, VMCMP_GT}) EXPECT_EQ(compare(kind, value(Undefined()), real(0)), 0);
    EXPECT_EQ(compare(VMCMP_EQ, value(Undefined()), value(Undefined())), 1);

    // A text that does not read: unequal without a message for equal, reported otherwise.
    EXPECT_EQ(compare(VMCMP_EQ, real(1), text("abc")), 0);
    // This must come before the ordering comparison below, which reports for the same pair of
    // operands.
    EXPECT_FALSE(trap.Reported());
    // The answer is not looked at; only the report matters here.
    compare(VMCMP_LT, real(1), text("abc"));
    EXPECT_TRUE(Reported(trap, "unable to convert string \"abc\" to float"));

    trap.Next();
    compare(VMCMP_EQ, real(1), value(Kind(ValueKind::Vec3)));
    EXPECT_TRUE(Reported(trap, "DoSet :1: Malformed variable"));
}

// Works through the conversions from a typed form or a value to another form, then the sources
// that are refused. The word carries the source type first and the target second.
TEST(VMConversion, EveryTypedPair)
{
    {
        // The limit for a double lies at 0.5: 0.5 itself is false and 0.51 is true. It is not the
        // usual test against 0.
        TestVMStack s;
        s.Double(0.5);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_DOUBLE, VMT_BOOL));
        EXPECT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), 0);
        s.Double(0.51);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_DOUBLE, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 1);
        s.Int(-3); // integers are true above 0
        s.Run(VM_MakeWord(VMOP_CONV, VMT_INT, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 0);
        s.Int64(-3);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_INT64, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 0);
    }
    {
        TestVMStack s; // int32 to variable gives a real, int64 an int64
        s.Int(7);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_INT, VMT_VARIABLE));
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
        EXPECT_EQ(s.TopValue().real, 7.0);
        s.Int64(1LL << 40);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_INT64, VMT_VARIABLE));
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Int64));
        // The real of the first conversion still lies underneath, so two 16-byte values are on the
        // stack.
        EXPECT_EQ(s.Used(), 32);
        s.Bool(true); // a bool keeps its kind
        s.Run(VM_MakeWord(VMOP_CONV, VMT_BOOL, VMT_VARIABLE));
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Bool));
        EXPECT_EQ(s.TopValue().real, 1.0);
    }
    struct Text
    {
        int from;
        double v;
        const char* expected;
    };
    // The int64 row shows plain digits, not an exponent, for 10^12, and the bool row a word
    // instead of 1.
    const Text texts[] = {
        {VMT_DOUBLE, 0.1, "0.1"}, {VMT_INT, -12, "-12"}, {VMT_INT64, 1e12, "1000000000000"}, {VMT_BOOL, 1, "true"}};
    for (const Text& t : texts)
    {
        TestVMStack s;
        PushAs(s, t.from, t.v);
        s.Run(VM_MakeWord(VMOP_CONV, t.from, VMT_STRING));
        EXPECT_EQ(s.TopString(), t.expected);
    }
    struct Number
    {
        int from, to;
        double v, expected;
    };
    // 3e9 is beyond an int32, so a conversion through 32 bits would show. 4294967301 is 2^32 + 5,
    // of which 5 remains.
    const Number numbers[] = {
        {VMT_DOUBLE, VMT_INT64, 3e9, 3e9},     // truncated to 64 bits
        {VMT_INT64, VMT_INT, 4294967301.0, 5}, // the low 32 bits
    };
    for (const Number& n : numbers)
    {
        TestVMStack s;
        PushAs(s, n.from, n.v);
        s.Run(VM_MakeWord(VMOP_CONV, n.from, n.to));
        ASSERT_EQ(s.TopTag(), n.to);
        EXPECT_EQ(TopNumber(s), n.expected) << n.v;
    }
    {
        TestVMStack s;
        // A text is read as far as it is a number, so "12abc" gives 12 without an error. One with
        // no number at its start, such as "x" at the end of this test, is reported.
        s.String("12abc");
        s.Run(VM_MakeWord(VMOP_CONV, VMT_STRING, VMT_INT));
        EXPECT_EQ(s.TopTag(), VMT_INT);
        EXPECT_EQ(s.TopInt(), 12);
        EXPECT_EQ(VMString_Count(), 0);
    }
    {
        TestVMStack s; // a held string is true only when it reads exactly "true"
        s.Value(Str("true"));
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 1);
        s.Value(Str("1"));
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 0);
        // Undefined turns into false here without a report, whereas the table below has it refused
        // as a source for a double.
        s.Value(Undefined());
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_BOOL));
        EXPECT_EQ(s.TopInt(), 0);
    }
    {
        TestVMStack s;
        s.Value(Int32(7));
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_STRING));
        EXPECT_EQ(s.TopString(), "7");
    }
    RuntimeErrorTrap trap;
    const std::pair<ScriptValue, const char*> bad[] = {
        {Undefined(), "DoConv :1: illegal undefined/null use"},
        {Kind(ValueKind::Pointer), "DoConv :1: illegal pointer use"},
        {Kind(ValueKind::Unset), "DoConv :1: Could not find variable"},
    };
    for (const auto& [v, message] : bad)
    {
        trap.Next();
        TestVMStack s;
        s.Value(v);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_DOUBLE));
        EXPECT_TRUE(Reported(trap, message)) << message << " / " << trap.LastReport();
        // The refused conversion still leaves 8 bytes, the size of the double asked for, so the
        // stack depth stays right.
        EXPECT_EQ(s.Used(), 8);
    }
    trap.Next();
    TestVMStack s;
    s.Value(Real(1));
    // A value to a value is no conversion and is refused, unlike text to text, which passes.
    s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_VARIABLE));
    EXPECT_TRUE(Reported(trap, "DoConv :: Execution Error"));
    trap.Next();
    s.String("x");
    s.Run(VM_MakeWord(VMOP_CONV, VMT_STRING, VMT_INT));
    EXPECT_TRUE(Reported(trap, "unable to convert string \"x\" to int64"));
}

// The word's mode picks other rules than mode 0: results are 16-byte reals even for typed
// operands, texts join with numbers, and truth follows the object runtime. The first block chains
// two instructions on one stack.
TEST(VMArithmetic, ObjectRuntimeModesComputeWithTheRuntimesConversions)
{
    RuntimeErrorTrap trap;
    TestVMStack s;
    s.Value(Real(1));
    s.Value(Str("a"));
    // Mode 1 of add: a text operand makes both texts, joined.
    s.Run(MathWord(VMOP_ADD, VMT_VARIABLE, VMT_VARIABLE, 1));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(s.Used(), 16);
    const ScriptValue joined = s.TopValue();
    ASSERT_EQ(joined.kind, static_cast<uint32_t>(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&joined), "1a");

    // Takes the joined text off the stack, so the copy in joined is not to be used from here on.
    s.Run(VM_MakeWord(VMOP_NOT, VMT_VARIABLE, 0, 1)); // logical not pushes a 4-byte bool
    EXPECT_EQ(s.Used(), 4);
    EXPECT_EQ(s.TopTag(), VMT_BOOL);
    EXPECT_EQ(s.TopInt(), 0); // "1a" is true
    // An empty text and undefined count as false beside 0, so their logical not is 1.
    const std::pair<ScriptValue, int> negations[] = {{Real(0), 1}, {Real(2), 0}, {Str(""), 1}, {Undefined(), 1}};
    for (const auto& [value, expected] : negations)
    {
        TestVMStack n;
        n.Value(value);
        n.Run(VM_MakeWord(VMOP_NOT, VMT_VARIABLE, 0, 1));
        EXPECT_EQ(n.TopInt(), expected) << value.kind;
    }

    // Typed operands in an object-runtime mode still give a 16-byte real.
    for (uint8_t op : {VMOP_ADD, VMOP_SUB, VMOP_MUL})
    {
        TestVMStack t;
        t.Int(6);
        t.Int(2);
        // The same two int32 operands without a mode would give an int32; here 6 and 2 come back
        // as the reals 8, 4 and 12.
        t.Run(MathWord(op, VMT_INT, VMT_INT, 1));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        ASSERT_EQ(t.Used(), 16) << int(op);
        EXPECT_EQ(t.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
        EXPECT_EQ(t.TopValue().real, op == VMOP_ADD ? 8.0 : (op == VMOP_SUB ? 4.0 : 12.0));
    }

    TestVMStack shift; // a shift takes its count modulo 32
    shift.Value(Real(1));
    shift.Value(Real(33));
    // 33 modulo 32 is 1, so 1 is shifted once and gives 2.
    shift.Run(MathWord(VMOP_SHL, VMT_VARIABLE, VMT_VARIABLE, 1));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(shift.TopValue().real, 2.0);

    // Mode 2 of neg is the unary plus, mode 2 of not the bitwise complement.
    const std::pair<uint8_t, double> unary[] = {{VMOP_NEG, 5.0}, {VMOP_NOT, -6.0}};
    for (const auto& [op, expected] : unary)
    {
        TestVMStack u;
        u.Value(Real(5));
        u.Run(VM_MakeWord(op, VMT_VARIABLE, 0, 2));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        EXPECT_EQ(u.TopValue().real, expected) << int(op);
    }
}

namespace
{
// One operand of a table row: a number in a typed stack form, a declared text, or a 16-byte value
// (whose reference moves to the stack).
struct MathSide
{
    // Decides which of the other members counts: text for VMT_STRING, value for VMT_VARIABLE,
    // number for the typed forms.
    int type;
    double number = 0;
    const char* text = nullptr;
    ScriptValue value{};
};
// These three builders set the type together with the one member that goes with it, so a row
// cannot pair a type with the wrong payload.
MathSide TypedSide(int type, double number) { return MathSide{type, number, nullptr, {}}; }
MathSide TextSide(const char* text) { return MathSide{VMT_STRING, 0, text, {}}; }
MathSide ValueSide(ScriptValue v) { return MathSide{VMT_VARIABLE, 0, nullptr, v}; }

// The error objects the object runtime's throws made go with the test, and its exception state.
struct MathThrowCleanup
{
    // Done in a destructor so that it also happens when an ASSERT leaves the test early. Tests
    // declare it before the trap and the stacks, so it runs after those are gone.
    ~MathThrowCleanup() { TestScriptObjects_FreeAll(); }
};

void PushMathSide(TestVMStack& s, const MathSide& side)
{
    // Text and value are sorted out before the range check, which then covers the number forms up
    // to VMT_BOOL. Another type, such as VMT_UNDEFINED, pushes nothing, and the comparison test
    // relies on that.
    if (side.type == VMT_STRING)
        s.String(side.text);
    else if (side.type == VMT_VARIABLE)
        s.Value(side.value);
    else if (side.type <= VMT_BOOL)
        PushAs(s, side.type, side.number);
}
} // namespace

// Even a refused pair must consume both operands, release a text among them and push one result of
// a known form, or the code after it would run on a shifted stack.
TEST(VMArithmetic, PairsOutsideTheTypedRulesAreReportedAndLeaveOneResult)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        uint8_t op;
        MathSide left, right;
        const char* message;
        int resultTag; // what the instruction leaves in place of its operands
    };
    // A refused typed pair leaves a double 0. Two rows differ: the repeat of 1e10 times two
    // characters leaves a null text, and a held value among the operands makes the result a
    // 16-byte real.
    const Case cases[] = {
        {VMOP_ADD, TypedSide(VMT_BOOL, 1), TextSide("7"), "DoAdd :: Execution Error", VMT_DOUBLE},
        {VMOP_ADD, TypedSide(VMT_FLOAT, 1), TextSide("7"), "DoAdd :: Execution Error", VMT_DOUBLE},
        {VMOP_MUL, TypedSide(VMT_INT64, 3), TextSide("ab"), "DoMul :: Execution Error", VMT_DOUBLE},
        {VMOP_MUL, TypedSide(VMT_BOOL, 1), TextSide("ab"), "DoMul :: Execution Error", VMT_DOUBLE},
        // A repeat whose length would not fit a string's.
        {VMOP_MUL, TypedSide(VMT_DOUBLE, 1e10), TextSide("ab"), "DoMul :: Execution Error", VMT_STRING},
        // Bools take part only in and and or.
        {VMOP_ADD, TypedSide(VMT_BOOL, 1), TypedSide(VMT_INT, 1), "DoAdd :: Execution Error", VMT_DOUBLE},
        {VMOP_SUB, TypedSide(VMT_DOUBLE, 2), TypedSide(VMT_BOOL, 1), "DoSub:: Execution Error", VMT_DOUBLE},
        {VMOP_XOR, TypedSide(VMT_BOOL, 1), TypedSide(VMT_BOOL, 0), "DoXor :: Execution Error", VMT_DOUBLE},
        {VMOP_AND, TypedSide(VMT_BOOL, 1), TypedSide(VMT_INT, 1), "DoAnd :: Execution Error", VMT_DOUBLE},
        // A float is no operand of the arithmetic.
        {VMOP_ADD, TypedSide(VMT_FLOAT, 1), TypedSide(VMT_DOUBLE, 1), "DoAdd :: Execution Error", VMT_DOUBLE},
        // A held text that does not read, on the right of a divide: a 16-byte result of 0.
        {VMOP_DIV, TypedSide(VMT_DOUBLE, 1), ValueSide(Str("x")), "unable to convert string \"x\" to float", VMT_VARIABLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        trap.Next();
        {
            TestVMStack s;
            PushMathSide(s, c.left);
            PushMathSide(s, c.right);
            s.Run(MathWord(c.op, c.left.type, c.right.type));
            EXPECT_TRUE(Reported(trap, c.message)) << trap.LastReport();
            ASSERT_EQ(s.TopTag(), c.resultTag);
            // The same table the interpreter's sizes come from is indexed by the expected tag, so
            // a leftover operand shows up whatever the form of the result.
            EXPECT_EQ(s.Used(), VM_StackSizeTable[c.resultTag]);
            if (c.resultTag == VMT_DOUBLE)
            {
                EXPECT_EQ(s.TopDouble(), 0.0);
            }
            if (c.resultTag == VMT_VARIABLE)
            {
                EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
                EXPECT_EQ(s.TopValue().real, 0.0);
            }
            if (c.resultTag == VMT_STRING)
            {
                // The refused repeat leaves a null text, which is not the same as the empty text
                // that a count of 0 gives.
                EXPECT_TRUE(s.TopStringIsNull());
            }
            else
            {
                EXPECT_EQ(VMString_Count(), 0); // the operand's text was released
            }
        }
    }

    // A 64-bit integer value keeps its kind in a 16-byte result.
    trap.Next();
    TestVMStack s;
    // 2^40 + 3 needs more than 32 bits, so the check fails if the sum is made as an int32.
    s.Value(Int64(1LL << 40));
    s.Int(3);
    s.Run(MathWord(VMOP_ADD, VMT_VARIABLE, VMT_INT));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ASSERT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Int64));
    EXPECT_EQ(s.TopValue().i64, (1LL << 40) + 3);
    EXPECT_EQ(s.Used(), 16);
}

// Adds the forms the shorter test leaves out: floats, int64s, a bool as integer, and held values
// by kind. The blocks push onto one stack without popping, so the sizes at their ends count the
// results so far.
TEST(VMArithmetic, NegAndNotOfEveryTypedFormAndHeldKind)
{
    RuntimeErrorTrap trap;
    {
        TestVMStack s;
        s.Float(2.5f);
        s.Run(VM_MakeWord(VMOP_NEG, VMT_FLOAT));
        EXPECT_EQ(s.TopFloat(), -2.5f);
        s.Float(5.7f); // the complement of the truncation
        s.Run(VM_MakeWord(VMOP_NOT, VMT_FLOAT));
        EXPECT_EQ(s.TopFloat(), -6.0f);
        EXPECT_EQ(s.Used(), 8);
    }
    {
        TestVMStack s;
        s.Int64(INT64_MIN);
        s.Run(VM_MakeWord(VMOP_NEG, VMT_INT64));
        EXPECT_EQ(s.TopInt64(), INT64_MIN); // wraps
        s.Int64(5);
        s.Run(VM_MakeWord(VMOP_NEG, VMT_INT64));
        EXPECT_EQ(s.TopInt64(), -5);
        s.Int64(1LL << 40);
        s.Run(VM_MakeWord(VMOP_NOT, VMT_INT64));
        EXPECT_EQ(s.TopInt64(), ~(1LL << 40));
        // Three int64 results of 8 bytes each are left, as none of the instructions changed the
        // size of its operand.
        EXPECT_EQ(s.Used(), 24);
    }
    {
        TestVMStack s; // a bool negates as an integer; in and / or it still counts as true
        s.Bool(true);
        s.Run(VM_MakeWord(VMOP_NEG, VMT_BOOL));
        ASSERT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), -1);
        s.Double(3);
        // The bool on the left now holds -1. As plain integers -1 & 3 would be 3, but the expected
        // 1 shows that the bool is made 1 before the and.
        s.Run(MathWord(VMOP_AND, VMT_BOOL, VMT_DOUBLE));
        ASSERT_EQ(s.TopTag(), VMT_DOUBLE);
        EXPECT_EQ(s.TopDouble(), 1.0);
        EXPECT_EQ(s.Used(), 8);
    }
    struct Held
    {
        uint8_t op;
        ScriptValue value;
        ValueKind kind;
        double expected; // the real, or the integer of an integer kind
    };
    // Integer kinds stay as they are, while a held text turns into a real. "5.7" is read,
    // truncated to 5 and complemented to -6.
    const Held held[] = {
        {VMOP_NEG, Int32(5), ValueKind::Int32, -5},
        {VMOP_NEG, Int32(INT32_MIN), ValueKind::Int32, INT32_MIN},
        {VMOP_NOT, Int32(5), ValueKind::Int32, -6},
        {VMOP_NEG, Int64(1LL << 40), ValueKind::Int64, -1099511627776.0},
        {VMOP_NOT, Int64(1LL << 40), ValueKind::Int64, -1099511627777.0},
        {VMOP_NEG, Str("3"), ValueKind::Real, -3},
        {VMOP_NOT, Str("5.7"), ValueKind::Real, -6},
    };
    for (const Held& h : held)
    {
        SCOPED_TRACE(testing::Message() << "op " << int(h.op) << " kind " << int(h.kind) << " " << h.expected);
        TestVMStack s;
        s.Value(h.value);
        s.Run(VM_MakeWord(h.op, VMT_VARIABLE));
        const ScriptValue r = s.TopValue();
        ASSERT_EQ(r.kind, static_cast<uint32_t>(h.kind));
        // The kind decides which field holds the number, and it was asserted just above; another
        // field of the value would be meaningless here. The int64s used are near 2^40 and convert
        // to a double exactly.
        const double got = h.kind == ValueKind::Int32 ? r.i32 : h.kind == ValueKind::Int64 ? static_cast<double>(r.i64) : r.real;
        EXPECT_EQ(got, h.expected);
        EXPECT_EQ(s.Used(), 16);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // The two operators word their refusals differently: neg names a pointer or an undefined
    // value, while not calls both malformed.
    const std::tuple<uint8_t, ScriptValue, const char*> bad[] = {
        {VMOP_NEG, Kind(ValueKind::Pointer), "DoNeg :1: illegal pointer use"},
        {VMOP_NOT, Kind(ValueKind::Pointer), "DoNot :: Malformed variable"},
        {VMOP_NEG, Undefined(), "DoNeg :1: undefined value"},
        {VMOP_NOT, Undefined(), "DoNot :: Malformed variable"},
        {VMOP_NEG, Kind(ValueKind::Null), "DoNeg :1: Malformed variable"},
        {VMOP_NOT, Kind(ValueKind::Vec3), "DoNot :: Malformed variable"},
        {VMOP_NEG, Str("x"), "unable to convert string \"x\" to float"},
    };
    for (const auto& [op, value, message] : bad)
    {
        trap.Next();
        TestVMStack s;
        s.Value(value);
        s.Run(VM_MakeWord(op, VMT_VARIABLE));
        EXPECT_TRUE(Reported(trap, message)) << message << " / " << trap.LastReport();
        EXPECT_EQ(s.Used(), 16);
        // Only the kind is looked at. The string itself went to the stack with its reference, so
        // its text must not be read through this copy.
        if (value.Is(ValueKind::String)) // a text that does not read becomes 0
        {
            SCOPED_TRACE("the text's result");
            EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
            EXPECT_EQ(s.TopValue().real, 0.0);
        }
    }
}

// The first table computes values in modes 1 and 2; the second gives each binary operator an
// operand that is unset and expects that operator's own error text.
TEST(VMArithmetic, ObjectRuntimeOperatorsComputeEachOperation)
{
    MathThrowCleanup cleanup;
    RuntimeErrorTrap trap;
    struct Case
    {
        uint8_t op;
        int mode;
        uint32_t immediate;
        ScriptValue left, right;
        double expected;
    };
    // The bit operators work on 32 bits: 4294967297 is 2^32 + 1 and enters as 1. With 0x8000, -8
    // is taken as 4294967288, and one shift to the right gives 2147483644. Division by 0 gives
    // infinity and no report.
    const Case cases[] = {
        {VMOP_ADD, 1, 0, Real(2), Real(3), 5},          // no text: a numeric sum
        {VMOP_ADD, 2, 0, Real(2), Str("3"), 5},         // the second form reads texts as numbers
        {VMOP_SUB, 1, 0, Str("7"), Real(2), 5},
        {VMOP_MUL, 1, 0, Real(3), Int32(4), 12},
        {VMOP_DIV, 1, 0, Real(1), Real(4), 0.25},
        {VMOP_DIV, 1, 0, Real(1), Real(0), INFINITY},
        {VMOP_MOD, 1, 0, Real(-7), Real(3), -1},
        {VMOP_MOD, 1, 0, Real(5.5), Real(2), 1.5}, // of the truncated quotient
        {VMOP_AND, 1, 0, Real(6), Real(3), 2},
        {VMOP_OR, 1, 0, Real(5), Real(3), 7},
        {VMOP_XOR, 1, 0, Real(5), Real(3), 6},
        {VMOP_OR, 1, 0, Real(4294967297.0), Real(0), 1}, // to 32 bits first
        {VMOP_SHR, 1, 0, Real(-8), Real(1), -4},
        {VMOP_SHR, 1, 0x8000, Real(-8), Real(1), 2147483644.0}, // the unsigned shift
        {VMOP_SHR, 1, 0, Real(-8), Real(33), -4},                // count modulo 32
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "op " << int(c.op) << " mode " << c.mode << " " << c.expected);
        TestVMStack s;
        s.Value(c.left);
        s.Value(c.right);
        s.Run(MathWord(c.op, VMT_VARIABLE, VMT_VARIABLE, c.mode, c.immediate));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        ASSERT_EQ(s.Used(), 16);
        ASSERT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
        EXPECT_EQ(s.TopValue().real, c.expected);
    }

    // An operand the runtime could not find throws the operator's own reference error.
    struct Unset
    {
        uint8_t op;
        int mode;
        bool leftUnset;
        const char* thrown;
    };
    // Operator, mode and side together choose the text. For a left operand of add, mode 1 ends in
    // "operator" and mode 2 does not.
    const Unset unset[] = {
        {VMOP_ADD, 1, true, "could not find variable before '+' operator"},
        {VMOP_ADD, 2, true, "could not find variable before '+'"},
        {VMOP_ADD, 2, false, "could not find variable after '+'"},
        {VMOP_SUB, 1, false, "could not find variable after '-'"},
        {VMOP_MUL, 1, true, "could not find lhs variable on multiply"},
        {VMOP_DIV, 1, false, "could not find lhs variable on div"},
        {VMOP_MOD, 1, true, "could not find lhs variable on mod"},
        {VMOP_AND, 1, false, "could not find variable after '&'"},
        {VMOP_OR, 1, true, "could not find variable before '|'"},
        {VMOP_XOR, 1, false, "could not find variable after '^'"},
        {VMOP_SHL, 1, true, "could not find variable before '<<'"},
        {VMOP_SHR, 1, false, "could not find variable after '>>'"},
    };
    for (const Unset& u : unset)
    {
        SCOPED_TRACE(u.thrown);
        trap.Next();
        TestVMStack s;
        s.Value(u.leftUnset ? Kind(ValueKind::Unset) : Real(1));
        s.Value(u.leftUnset ? Real(1) : Kind(ValueKind::Unset));
        s.Run(MathWord(u.op, VMT_VARIABLE, VMT_VARIABLE, u.mode));
        EXPECT_TRUE(Reported(trap, std::string("ReferenceError: ") + u.thrown)) << trap.LastReport();
        // A thrown error does not take the result away: one 16-byte value of 0 replaces the two
        // operands.
        EXPECT_EQ(s.Used(), 16);
        EXPECT_EQ(s.TopValue().real, 0.0);
    }
}

TEST(VMArithmetic, ObjectRuntimeUnaryFormsAndConversions)
{
    MathThrowCleanup cleanup;
    RuntimeErrorTrap trap;
    // conv's first form gives the runtime's truth as a 4-byte bool, its second the number.
    const std::pair<ScriptValue, int> truths[] = {{Real(2), 1}, {Real(0), 0}, {Str(""), 0}, {Str("0"), 1}, {Undefined(), 0}};
    for (const auto& [value, expected] : truths)
    {
        TestVMStack s;
        s.Value(value);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_BOOL, 1));
        ASSERT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), expected) << value.kind;
        EXPECT_EQ(s.Used(), 4);
    }
    const std::pair<ScriptValue, double> numbers[] = {{Str("12"), 12}, {Bool(true), 1}, {Int32(-4), -4}};
    for (const auto& [value, expected] : numbers)
    {
        TestVMStack s;
        s.Value(value);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, VMT_DOUBLE, 2));
        // The word names a double as its target, but this mode gives a 16-byte value that holds a
        // real, so the size is 16 and not 8.
        ASSERT_EQ(s.Used(), 16);
        EXPECT_EQ(s.TopValue().kind, static_cast<uint32_t>(ValueKind::Real));
        EXPECT_EQ(s.TopValue().real, expected);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    struct Unset
    {
        uint8_t op;
        int mode;
        const char* thrown;
        // Tells which size to expect after the error: 4 bytes for the forms that answer with a
        // truth, 16 for those that give a number.
        bool boolResult;
    };
    const Unset unset[] = {
        {VMOP_NEG, 1, "could not find lhs variable in unary-", false},
        {VMOP_NEG, 2, "could not find lhs variable in unary - #2", false},
        {VMOP_NOT, 1, "could not find lhs variable in logical not", true},
        {VMOP_NOT, 2, "could not find lhs variable in binary not", false},
        {VMOP_CONV, 1, "could not find lhs variable on conv", true},
        {VMOP_CONV, 2, "could not find lhs variable on conv", false},
    };
    for (const Unset& u : unset)
    {
        SCOPED_TRACE(testing::Message() << "op " << int(u.op) << " mode " << u.mode);
        trap.Next();
        TestVMStack s;
        s.Value(Kind(ValueKind::Unset));
        // The second type is 0 in each row, and still the results differ in size between the two
        // modes of conv. It is the mode that settles the form of the result.
        s.Run(VM_MakeWord(u.op, VMT_VARIABLE, 0, u.mode));
        EXPECT_TRUE(Reported(trap, std::string("ReferenceError: ") + u.thrown)) << trap.LastReport();
        EXPECT_EQ(s.Used(), u.boolResult ? 4 : 16);
    }
}

TEST(VMComparison, PairsOutsideTheFastPath)
{
    RuntimeErrorTrap trap;
    ScriptValue pointer = Kind(ValueKind::Pointer);
    // The low half is 5 and the bit above it is set, so a comparison of all 64 bits with 5 would
    // fail.
    pointer.i64 = 0x100000005LL; // compared by its low 32 bits
    struct Case
    {
        int kind;
        MathSide left, right;
        int expected;
    };
    // A float has a rule against a text, where it is read as a double, though two floats have
    // none. In the rows with VMT_UNDEFINED nothing is pushed for the right side; the type in the
    // word is enough.
    const Case cases[] = {
        {VMCMP_NE, TypedSide(VMT_INT, 1), TypedSide(VMT_INT, 2), 1},
        {VMCMP_NE, TypedSide(VMT_INT, 2), TypedSide(VMT_INT, 2), 0},
        {VMCMP_NE, TypedSide(VMT_INT64, 2), TypedSide(VMT_INT, 2), 0},
        {VMCMP_EQ, TypedSide(VMT_BOOL, 1), TextSide("true"), 1}, // a text read as a bool
        {VMCMP_EQ, TextSide("0"), TypedSide(VMT_BOOL, 0), 1},
        {VMCMP_NE, TypedSide(VMT_BOOL, 1), TextSide("false"), 1},
        {VMCMP_EQ, TypedSide(VMT_FLOAT, 1.5), TextSide("1.5"), 1}, // the float read as a double
        {VMCMP_GT, TextSide("2"), TypedSide(VMT_FLOAT, 1.5), 1},
        {VMCMP_LT, TextSide("2"), TypedSide(VMT_FLOAT, 1.5), 0},
        {VMCMP_EQ, ValueSide(pointer), TypedSide(VMT_INT, 5), 1},
        {VMCMP_LT, TypedSide(VMT_INT, 4), ValueSide(pointer), 1},
        // A declared type that carries no value: unequal.
        {VMCMP_NE, TypedSide(VMT_INT, 1), TypedSide(VMT_UNDEFINED, 0), 1},
        {VMCMP_EQ, TypedSide(VMT_INT, 1), TypedSide(VMT_UNDEFINED, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " (" << c.left.type << ", " << c.right.type << ")");
        TestVMStack s;
        PushMathSide(s, c.left);
        PushMathSide(s, c.right);
        s.Run(MathWord(VMOP_SET, c.left.type, c.right.type, c.kind));
        ASSERT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), c.expected);
        EXPECT_EQ(s.Used(), 4);
        EXPECT_EQ(VMString_Count(), 0);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // A text that does not read as a bool is reported for the ordering kinds.
    {
        TestVMStack s;
        s.Bool(true);
        s.String("x");
        // An ordering kind is needed to get the report. The neighbouring test shows that equality
        // with an unreadable text is answered without one, at least for a double.
        s.Run(MathWord(VMOP_SET, VMT_BOOL, VMT_STRING, VMCMP_LT));
        EXPECT_TRUE(Reported(trap, "unable to convert string \"x\" to bool")) << trap.LastReport();
        EXPECT_EQ(s.TopInt(), 0);
    }
    // A malformed value on the left names its side.
    trap.Next();
    TestVMStack s;
    s.Value(Kind(ValueKind::Vec3));
    s.Double(1);
    s.Run(MathWord(VMOP_SET, VMT_VARIABLE, VMT_DOUBLE, VMCMP_EQ));
    EXPECT_TRUE(Reported(trap, "DoSet :2: Malformed variable")) << trap.LastReport();
    EXPECT_EQ(s.Used(), 4);
}

// The object runtime's relational kinds (7 to 10) and `in` refuse operands they cannot compare
// with the runtime's errors, and push false.
TEST(VMComparison, ObjectRuntimeKindsThrowForOperandsTheyCannotUse)
{
    MathThrowCleanup cleanup;
    RuntimeErrorTrap trap;
    struct Case
    {
        // The relational kinds are given by number, while the in operator has a named constant.
        int kind;
        ScriptValue left, right;
        const char* thrown;
    };
    const Case cases[] = {
        {7, Kind(ValueKind::Unset), Real(1), "ReferenceError: could not find lhs variable on assignment"},
        {8, Real(1), Kind(ValueKind::Unset), "ReferenceError: could not find lhs variable on assignment"},
        {9, Kind(ValueKind::Unset), Real(1), "ReferenceError: could not find lhs variable on assignment"},
        {10, Real(1), Kind(ValueKind::Unset), "ReferenceError: could not find lhs variable on assignment"},
        {VMCMP_IN, Str("a"), Real(1), "TypeError: right-hand side of in operator must be an object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        trap.Next();
        TestVMStack s;
        s.Value(c.left);
        s.Value(c.right);
        s.Run(MathWord(VMOP_SET, VMT_VARIABLE, VMT_VARIABLE, c.kind));
        EXPECT_TRUE(Reported(trap, c.thrown)) << trap.LastReport();
        // Although the error was raised, the answer is a bool of 0, so a branch that follows takes
        // the false path.
        ASSERT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), 0);
        EXPECT_EQ(s.Used(), 4);
    }
}

// The object runtime's comparison kinds on values they can use: the relational kinds by the
// runtime's ordering (an unordered pair is false for all four), `in` by the object's names,
// and the loose and strict (in)equalities.
TEST(VMComparison, ObjectRuntimeKindsCompareWholeValues)
{
    MathThrowCleanup cleanup;
    RuntimeErrorTrap trap;
    ScriptValue object;
    // Fills the value used in the table and returns the object itself, which the put below needs
    // to give it a property.
    TBObjectBase* holder = JS_NewPlainObject(&object);
    ScriptValue one = Real(1);
    // Gives the object the single name "a", so that in answers 1 for "a" and 0 for "b".
    JS_Put(holder, &one, "a", false);
    struct Case
    {
        int kind;
        ScriptValue left, right;
        int expected;
    };
    // Local names for the bare kind numbers, to keep the table readable.
    const int LT = 7, GT = 8, LE = 9, GE = 10;
    // The rows with NAN are there because less-or-equal may not be computed as "not greater": that
    // would be true for an unordered pair. 1 and "1" are equal in the loose form and different in
    // the strict one, as the types differ.
    const Case cases[] = {
        {LT, Real(1), Real(2), 1}, {LT, Real(2), Real(2), 0}, {LT, Str("a"), Str("b"), 1},
        {GT, Real(1), Real(2), 0}, {GT, Real(3), Real(2), 1}, {GT, Real(2), Real(2), 0},
        {LE, Real(1), Real(2), 1}, {LE, Real(2), Real(2), 1}, {LE, Real(3), Real(2), 0},
        {GE, Real(1), Real(2), 0}, {GE, Real(2), Real(2), 1}, {GE, Real(3), Real(2), 1},
        {LE, Real(NAN), Real(1), 0}, {GE, Real(1), Real(NAN), 0},
        {VMCMP_IN, Str("a"), object, 1}, {VMCMP_IN, Str("b"), object, 0},
        {VMCMP_LOOSE_EQ, Real(1), Str("1"), 1}, {VMCMP_LOOSE_NE, Real(1), Str("1"), 0},
        {VMCMP_LOOSE_NE, Real(1), Real(2), 1},
        {VMCMP_STRICT_EQ, Real(1), Str("1"), 0}, {VMCMP_STRICT_NE, Real(1), Str("1"), 1},
        {VMCMP_STRICT_EQ, Real(1), Real(1), 1}, {VMCMP_STRICT_NE, Real(1), Real(1), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " (" << c.left.kind << ", " << c.right.kind << ")");
        TestVMStack s;
        s.Value(c.left);
        s.Value(c.right);
        s.Run(MathWord(VMOP_SET, VMT_VARIABLE, VMT_VARIABLE, c.kind));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        ASSERT_EQ(s.TopTag(), VMT_BOOL);
        EXPECT_EQ(s.TopInt(), c.expected);
        EXPECT_EQ(s.Used(), 4);
    }
}

// Each row converts one source and checks tag, number, size and released text together. After that
// come the ownership of texts and the sources that are refused.
TEST(VMConversion, EveryNumberTextAndValueSource)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        MathSide from;
        int to;
        double expected;
    };
    // Conversion to an integer cuts towards zero, so -2.7 gives -2 and -3.9 gives -3. A text to a
    // bool accepts the word "true" and otherwise goes by the number: "0.4" lies below one half and
    // is false.
    const Case cases[] = {
        {TypedSide(VMT_DOUBLE, 2.5), VMT_DOUBLE, 2.5},
        {TypedSide(VMT_DOUBLE, 2.5), VMT_FLOAT, 2.5},
        {TypedSide(VMT_DOUBLE, -2.7), VMT_INT, -2},
        {TypedSide(VMT_FLOAT, 1.5), VMT_DOUBLE, 1.5},
        {TypedSide(VMT_FLOAT, -3.5), VMT_INT64, -3},
        {TypedSide(VMT_INT, -3), VMT_DOUBLE, -3},
        {TypedSide(VMT_BOOL, 1), VMT_DOUBLE, 1},
        {TypedSide(VMT_INT, 7), VMT_FLOAT, 7},
        {TypedSide(VMT_BOOL, 1), VMT_FLOAT, 1},
        {TypedSide(VMT_INT, -5), VMT_INT64, -5},
        {TypedSide(VMT_BOOL, 1), VMT_INT64, 1},
        {TypedSide(VMT_INT64, 1099511627776.0), VMT_DOUBLE, 1099511627776.0},
        {TextSide("2.5"), VMT_DOUBLE, 2.5},
        {TextSide("2.5"), VMT_FLOAT, 2.5},
        {TextSide("1099511627776"), VMT_INT64, 1099511627776.0},
        {TextSide("true"), VMT_BOOL, 1},
        {TextSide("0.4"), VMT_BOOL, 0},
        {ValueSide(Int32(7)), VMT_DOUBLE, 7},
        {ValueSide(Real(2.5)), VMT_FLOAT, 2.5},
        {ValueSide(Real(-3.9)), VMT_INT64, -3},
        {ValueSide(Int64(1LL << 40)), VMT_DOUBLE, 1099511627776.0},
        {ValueSide(Int64(1LL << 40)), VMT_INT64, 1099511627776.0},
        {TypedSide(VMT_DOUBLE, 1e19), VMT_INT64, -9223372036854775808.0}, // out of range: the lowest int64
        {TextSide("4294967301"), VMT_INT, 5},                              // the low 32 bits
        {ValueSide(Kind(ValueKind::Null)), VMT_BOOL, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from.type << " to " << c.to << ": " << c.expected);
        TestVMStack s;
        PushMathSide(s, c.from);
        s.Run(VM_MakeWord(VMOP_CONV, c.from.type, c.to));
        // TopNumber goes by the tag on the stack, so the tag is settled before the number is
        // compared.
        ASSERT_EQ(s.TopTag(), c.to);
        EXPECT_EQ(TopNumber(s), c.expected);
        EXPECT_EQ(s.Used(), VM_StackSizeTable[c.to]);
        EXPECT_EQ(VMString_Count(), 0);
    }
    {
        TestVMStack s; // a text to a text keeps the same record
        s.String("ab");
        s.Run(VM_MakeWord(VMOP_CONV, VMT_STRING, VMT_STRING));
        EXPECT_EQ(s.TopString(), "ab");
        // A count of 1 rules out both a second copy and a release of the text that is still on the
        // stack.
        EXPECT_EQ(VMString_Count(), 1);
        EXPECT_EQ(s.Used(), VM_StackSizeTable[VMT_STRING]);
    }
    for (int to : {VMT_DOUBLE, VMT_INT, VMT_BOOL, VMT_STRING})
    {
        TestVMStack s; // a held text gives up the stack's reference to it
        ScriptValue held = Str("12");
        // A reference for the test itself. The conversion gives up the one on the stack, and
        // without this extra one the string could be freed before its count is read.
        SharedString_AddRef(held.str);
        s.Value(held);
        s.Run(VM_MakeWord(VMOP_CONV, VMT_VARIABLE, to));
        // The count was 2 before the push; 1 shows that the conversion released exactly one
        // reference. The remaining one belongs to the test and is released next.
        EXPECT_EQ(held.str->refCount.load(), 1) << to;
        ScriptValue_Release(&held);
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    ScriptValue array = Undefined();
    *ScriptValue::ArrayElementForWrite(&array, 0) = Real(1); // the conversion releases it
    // Built from an element written into an undefined value, the array here is a real one with
    // contents, unlike the bare kinds used elsewhere, so the release in the conversion has
    // something to work on.
    const std::pair<MathSide, const char*> bad[] = {
        {ValueSide(Kind(ValueKind::Vec3)), "DoConv :1: Malformed variable"},
        {ValueSide(array), "DoConv :1: illegal array use"},
        {TextSide("x"), "unable to convert string \"x\" to float"},
    };
    for (const auto& [from, message] : bad)
    {
        trap.Next();
        TestVMStack s;
        PushMathSide(s, from);
        s.Run(VM_MakeWord(VMOP_CONV, from.type, VMT_DOUBLE));
        EXPECT_TRUE(Reported(trap, message)) << message << " / " << trap.LastReport();
        ASSERT_EQ(s.TopTag(), VMT_DOUBLE);
        // A refused source gives 0 and not what was in the stack's memory before.
        EXPECT_EQ(s.TopDouble(), 0.0);
        EXPECT_EQ(s.Used(), 8);
    }
}

// ---- Through the loader: assembled code run by the interpreter ----------------------------------

#include "tests/support/TestAsmBytecode.h"
#ifdef PONDREL_HAVE_ASM
#include "tests/support/TestWorld.h"

// Repeats a choice of the rules above through the assembler, loader and interpreter loop, which
// the single-word tests bypass. Entries that are meant to fail have no ret.v after the failing
// instruction.
TEST(VMMathBytecode, ArithmeticAsTheGameRunsIt)
{
    TestWorld world;
    RuntimeErrorTrap trap;
    TestBytecode bc(R"(
.code add_int_text
    push.i 5
    push.s "7"
    add.s.i
    conv.i.v
    ret.v
.code add_text_int
    push.s "7"
    push.i 5
    add.i.s
.code mul_text
    push.i 3
    push.s "ab"
    mul.s.i
    conv.s.v
    ret.v
.code rem
    push.d 7.9
    push.d 2.5
    rem.d.d
    conv.d.v
    ret.v
.code rem_zero
    push.d 7.9
    push.d 0.5
    rem.d.d
.code mod
    push.d -7
    push.d 3
    mod.d.d
    conv.d.v
    ret.v
.code div_zero
    push.i 1
    push.i 0
    div.i.i
.code div_real_zero
    push.d 1
    push.d 0
    div.d.d
    conv.d.v
    ret.v
.code set_epsilon
    push.d 0.1
    push.d 0.2
    add.d.d
    push.d 0.3
    set.d.d eq
    conv.b.v
    ret.v
.code shr
    push.i -8
    push.i 1
    shr.i.i
    conv.i.v
    ret.v
.code shr_unsigned
    push.i -8
    push.i 1
    shr.i.i imm=0x8000
    conv.i.v
    ret.v
.code conv_half
    push.d 0.5
    conv.d.b
    conv.b.v
    ret.v
.code conv_more
    push.d 0.51
    conv.d.b
    conv.b.v
    ret.v
.code int_min_div
    push.i -2147483648
    push.i -1
    div.i.i
    conv.i.v
    ret.v
.code int_min_mod
    push.i -2147483648
    push.i -1
    mod.i.i
    conv.i.v
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    struct Case
    {
        const char* code;
        double expected;
    };
    // The results are read from the real field: conv.i.v turns an int32 into a real, and a bool
    // value also keeps its number there.
    const Case numbers[] = {
        {"add_int_text", 12},     {"rem", 3},           {"mod", -1},         {"div_real_zero", INFINITY},
        {"set_epsilon", 1},       {"shr", -4},          {"shr_unsigned", 2147483644.0},
        {"conv_half", 0},         {"conv_more", 1},     {"int_min_div", -2147483648.0},
        {"int_min_mod", 0},
    };
    for (const Case& c : numbers)
    {
        ScriptValue r = bc.Run(c.code);
        EXPECT_EQ(r.real, c.expected) << c.code;
    }
    // Stands before the failing entries, so it covers the numeric ones only.
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    ScriptValue text = bc.Run("mul_text");
    // Compared before the release below, after which the text may be gone.
    EXPECT_STREQ(ScriptValue_GetStringText(&text), "ababab");
    ScriptValue_Release(&text);

    const std::pair<const char*, const char*> errors[] = {
        {"add_text_int", "DoAdd :: Execution Error"},
        {"rem_zero", "DoRem :: Divide by zero"},
        {"div_zero", "DoDiv :: Divide by zero"},
    };
    for (const auto& [code, message] : errors)
    {
        // Sets the trap up for the next failing entry, so that its message is not looked for in
        // the report of the one before.
        trap.Next();
        ScriptValue r = bc.Run(code);
        ScriptValue_Release(&r);
        EXPECT_TRUE(Reported(trap, message)) << code << ": " << trap.LastReport();
    }
}
#endif
