// The assembler: instruction text becomes code entries whose names, variables and texts the
// real loader resolves.
#include "tools/asm/Asm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Instr.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"

namespace
{
// Registered under the name asm_test_fn in NamesResolveThroughTheLoader, so that a call has an
// entry to resolve to. The tests here only inspect words and never run them, so an empty body is
// enough.
void Nothing(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

// Uses EXPECT_TRUE because gtest's ASSERT macros cannot stand in a function that returns a value.
// A source that fails to assemble is reported with the assembler's message, and the calling test
// goes on with the description it gets back.
GameDataDescription Assemble(const std::string& source)
{
    GameDataDescription d;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(source, &d, &error)) << error;
    return d;
}

// The text of string table entry index, as the loader keeps the table.
std::string LoadedString(uint32_t index)
{
    // The chunk list is an array of 4-byte offsets from the start of the file data, copied out
    // with memcpy so that alignment does not matter. The text begins 4 bytes into its record. The
    // result is built from a C string, so it ends at the first NUL.
    if (index >= StringChunkCount) return "<none>";
    uint32_t record;
    std::memcpy(&record, StringChunkList + 4 * index, 4);
    return reinterpret_cast<const char*>(GameDataView.base + record + 4);
}
} // namespace

TEST(Asm, EncodesEachFormAsItsWordAndOperand)
{
    GameDataDescription d = Assemble(R"(
.code enc
    push.e -1            ; int16 in the immediate, no operand words
    push.i.e 0xffff      ; push.i with its immediate
    push.d 2.5
    push.i 7
    push.l -2
    push.b true
    add.i.v
    set.d.d eq
    conv.d.b 1           ; mode 1
    shr.i.i imm=0x8000
    dup.v 0x8002
    pop.e.v 258
    pushv.v -10
    popz.v
    call.v 3
    ret.e
    exit.i
    break 0xffff
    .word 0x12345678
    add.i.v mode=3       ; the mode as a field
    shr.i.i imm=0x8fff mode=0 ; mode=0 clears bits 8-11 of the immediate
    push.ds 5            ; a secondary string index as the operand
    push.b false
)");
    ASSERT_EQ(d.codes.size(), 1u);
    // The opcode is the top byte, the types come next and the immediate fills the low 16 bits. The
    // first type suffix is the low nibble: add.i.v has i = 2 and v = 5, giving 0x52. A 64-bit
    // operand is stored low word first, so 2.5 (0x4004000000000000) becomes 0 and then 0x40040000.
    // The comparison or mode sits in bits 8-11, as the 3 of "eq" does in 0x15000300.
    const std::vector<uint32_t> expected = {
        0xc00fffffu,                    // push.e -1
        0x840fffffu,                    // push.i.e
        0xc0000000u, 0x00000000u, 0x40040000u, // push.d 2.5
        0xc0020000u, 7u,                // push.i 7
        0xc0030000u, 0xfffffffeu, 0xffffffffu, // push.l -2
        0xc0040000u, 1u,                // push.b true
        0x0c520000u,                    // add: type 1 int32, type 2 variable
        0x15000300u,                    // set equal
        0x07400100u,                    // conv double to bool, mode 1
        0x14228000u,                    // shr with bit 15
        0x86058002u,                    // dup
        0x455f0102u,                    // pop shuffle
        0x8005fff6u,                    // pushv target -10
        0x9e050000u,                    // popz
        0x99050003u,                    // call.v with 3 arguments
        0x9c0f0000u, 0x9d020000u,       // ret.e, exit.i
        0xff0fffffu,                    // break
        0x12345678u,
        0x0c520300u,                    // add with mode 3
        0x142280ffu,                    // shr: imm 0x8fff, then mode 0
        0xc0070000u, 5u,                // push.ds 5
        0xc0040000u, 0u,                // push.b false
    };
    EXPECT_EQ(d.codes[0].words, expected);
}

// Offsets count words from the branch itself and occupy the low 23 bits, negative ones in two's
// complement. For example, "bf top" stands at word 2 and goes to word 0, so it holds -2, or
// 0x7ffffe.
TEST(Asm, BranchesReachLabelsAndPositionsBothWays)
{
    GameDataDescription d = Assemble(R"(
.code loops
top: b top             ; offset 0: itself
    bt next            ; forward
next:
    bf top             ; back two words
    b 0x00000004       ; an absolute position
    pushenv done object
    popenv next
    popenv exit
done:
)");
    const std::vector<uint32_t>& w = d.codes[0].words;
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[0], 0xb6000000u);
    EXPECT_EQ(w[1], 0xb7000001u);
    EXPECT_EQ(w[2], 0xb87ffffeu);
    // The absolute position is in bytes: 0x00000004 is word 1, and from word 3 that is again -2.
    EXPECT_EQ(w[3], 0xb67ffffeu);
    // The label done stands behind the last instruction, so a branch may point at the end of the
    // code: 4 + 3 = 7.
    EXPECT_EQ(w[4], 0xba800003u); // bit 23: the object-value form
    EXPECT_EQ(w[5], 0xbb7ffffdu);
    // The exit form has no destination; it is this one fixed word and not an offset.
    EXPECT_EQ(w[6], 0xbbf00000u);
}

TEST(Asm, NamesResolveThroughTheLoader)
{
    TestCode code;
    TestGameData game;
    Variable_BuiltIn_Init();
    // The built-in variables' table goes with the case, whichever way it ends.
    struct BuiltinVariables
    {
        ~BuiltinVariables() { Variable_FreeBuiltInTable(); }
    } builtinVariables;
    // The function has to be in the table before the file is loaded, because the call operands are
    // checked below against its table index.
    ASSERT_TRUE(Function_Add("asm_test_fn", Nothing, 2, false));
    int32_t fn;
    ASSERT_TRUE(Function_Find("asm_test_fn", &fn));
    GameDataDescription d = Assemble(R"(
.builtin x
.code first
.arguments 2
    push.v $hp$                 ; instance variable, self
    pop.v.v $score$ global
    push.s "hello"
    push.s "world"
    push.s "hello"              ; the same entry again
    push.l.v $i$                ; a local of this code
    pop.v.i $x$ other [] nodelete
    push.v $hp$ 100005          ; an instance id
    push.v $hp$ stack
    call.i asm_test_fn 2
    call.i 100000 1
    push.v $hp$ 100000          ; the lowest instance id
.code second
.script scr_second
    push.v $mana$
    push.v $hp$
    pop.v.v $j$ local
    call.i asm_test_fn 0
)");
    // hp and mana are the two instance variables; x was declared built-in and is not counted. The
    // local count is the largest number in one code, not the sum: i and j belong to different
    // codes, so it stays 1.
    EXPECT_EQ(d.instanceCount, 2u);
    EXPECT_EQ(d.globalCount, 1u);
    EXPECT_EQ(d.localCount, 1u);
    ASSERT_EQ(d.scripts.size(), 1u);
    EXPECT_EQ(d.scripts[0].codeIndex, 1);
    ASSERT_TRUE(game.Load(GameData_Write(d))) << "the loader refused the assembled file";
    ASSERT_TRUE(Script_Prepare());
    // The first argument picks the code entry, in the order of the .code directives. The words
    // read below are the loader's, with names already replaced by slots, and no longer the
    // assembler's output.
    CCode first(0, 0), second(1, 0);
    ASSERT_NE(first.bytecode, nullptr);
    EXPECT_EQ(first.argumentCount, 2);
    EXPECT_EQ(first.localsCount, 1);
    const uint32_t* w = first.bytecode->words;
    // The slot is looked up and not assumed, since the registry decides the numbering. Operands
    // hold it with 100000 added, while a built-in variable's operand (w[13]) holds its plain table
    // index.
    int32_t hp = Code_Variable_FindInstanceSlot("hp");
    ASSERT_GE(hp, 0);
    // push.v $hp$: self in the immediate, no index.
    EXPECT_EQ(w[0], 0xc005ffffu);
    EXPECT_EQ(w[1], VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | static_cast<uint32_t>(100000 + hp));
    EXPECT_EQ(w[2], 0x4555fffbu);
    EXPECT_EQ(w[3] & VM_REF_SLOT_MASK, static_cast<uint32_t>(100000 + Code_Variable_FindGlobal("score")));
    EXPECT_EQ(LoadedString(w[5]), "hello");
    EXPECT_EQ(LoadedString(w[7]), "world");
    EXPECT_EQ(w[9], w[5]);
    EXPECT_EQ(w[10], 0xc105fff9u);
    EXPECT_EQ(w[11], 0xa0000000u | 100000u); // local 0
    EXPECT_STREQ(Code_Variable_GetName("first", VARIABLE_SCOPE_LOCAL, static_cast<int32_t>(w[11] & VM_REF_SLOT_MASK)), "i");
    EXPECT_EQ(w[12], 0x4525fffeu);
    // The "[]" in the source leaves out the no-index flag, and "nodelete" adds the not-deletable
    // one.
    EXPECT_EQ(w[13], VM_REF_TARGET_IMMEDIATE | VM_REF_NOT_DELETABLE | static_cast<uint32_t>(Variable_BuiltIn_Find("x")));
    // An instance id does not fit 16 bits, so the immediate holds its distance from 100000 (here
    // 5) and VM_REF_TARGET_ID in the next word marks it as an id. For id 100000 itself the
    // immediate is 0 (w[22]), and only that flag tells it from a plain target 0.
    EXPECT_EQ(w[14], 0xc0050005u);
    EXPECT_EQ(w[15], VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | VM_REF_TARGET_ID | static_cast<uint32_t>(100000 + hp));
    // With a stack target the immediate flag is absent.
    EXPECT_EQ(w[17], VM_REF_NO_INDEX | static_cast<uint32_t>(100000 + hp));
    EXPECT_EQ(w[18], 0xd9020002u);
    EXPECT_EQ(w[19], static_cast<uint32_t>(fn));
    EXPECT_EQ(w[21], 100000u); // script 0, written as its id
    EXPECT_EQ(w[22], 0xc0050000u);
    EXPECT_EQ(w[23], VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | VM_REF_TARGET_ID | static_cast<uint32_t>(100000 + hp));
    const uint32_t* s = second.bytecode->words;
    EXPECT_EQ(s[3] & VM_REF_SLOT_MASK, static_cast<uint32_t>(100000 + hp)); // shared with the first code
    EXPECT_EQ(s[1] & VM_REF_SLOT_MASK, static_cast<uint32_t>(100000 + Code_Variable_FindInstanceSlot("mana")));
    EXPECT_EQ(s[5], 0xa0000000u | 100000u); // the second code's own local 0
    EXPECT_EQ(s[7], static_cast<uint32_t>(fn));
}

// A second call adds to the description and reuses what is there: hp, f and "t" keep one entry
// each, and hp and f gain a second place. Nothing is loaded here, so f need not exist as a
// function.
TEST(Asm, SeveralSourcesShareOneDescription)
{
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(".code a\n push.v $hp$\n push.s \"t\"\n call.i f 0\n", &d, &error)) << error;
    ASSERT_TRUE(Asm_Assemble(".code b\n push.v $hp$\n push.v $mp$\n push.s \"t\"\n call.i f 0\n", &d, &error)) << error;
    EXPECT_EQ(Asm_CodeIndex(d, "b"), 1);
    EXPECT_EQ(Asm_CodeIndex(d, "c"), -1);
    ASSERT_EQ(d.variables.size(), 2u);
    EXPECT_EQ(d.variables[0].places.size(), 2u);
    EXPECT_EQ(d.variables[1].id, 1);
    ASSERT_EQ(d.functions.size(), 1u);
    EXPECT_EQ(d.functions[0].places.size(), 2u);
    EXPECT_EQ(d.codeStrings, std::vector<std::string>{"t"});
}

TEST(Asm, MistakesNameTheirLineAndLeaveTheDescriptionAlone)
{
    struct Case
    {
        const char* source;
        const char* error;
    } const cases[] = {
        {"push.e 1", "line 1: an instruction outside a .code"},
        {".code a\n  fly.i", "line 2: unknown instruction fly.i"},
        {".code a\n  add.i", "line 2: add.i: add takes 2 type suffixes"},
        {".code a\n  push.q 1", "line 2: unknown type suffix .q"},
        {".code a\n  b nowhere\n", "line 2: unknown label nowhere"},
        {".code a\nx: x:", "line 2: label x is defined twice"},
        {".code a\n  push.e 70000", "line 2: push.e \"70000\" is not a number from -32768 to 65535"},
        {".code a\n  push.s hello", "line 2: push.s takes a string in double quotes"},
        {".code a\n  push.s \"open", "line 2: a string is not closed"},
        {".code a\n  push.v hp", "line 2: a variable is written $name$"},
        {".code a\n  pop.v.v $hp$ self extra", "line 2: unexpected \"extra\""},
        {".code a\n  set.d.d", "line 2: set needs its comparison (lt, le, eq, ne, ge, gt or 1 to 15)"},
        {".code a\n  call.d f", "line 2: call takes .i (a function) or .v (a function value)"},
        {".code a\n.code a", "line 2: code a is defined twice"},
        {".code a\n  .fly", "line 2: unknown directive .fly"},
        {".code a\n  push.s \"\\x\"", "line 2: \\x needs hexadecimal digits"},
        {".code a\n  push.s \"\\q\"", "line 2: unknown escape \\q"},
        {".code a\n  push.s \"end\\", "line 2: a string is not closed"},
        {".code a\n  .word 0x100000000", "line 2: \"0x100000000\" is not a 32-bit word"},
        {".code a\n  .word 1 two", "line 2: \"two\" is not a 32-bit word"},
        {".code a\n  push.b maybe", "line 2: a bool is true or false"},
        {".code a\n  pop.d.v $x$", "line 2: pop takes type .i or .v (write other words with .word)"},
        {".code a\n  add.i.v mode=16", "line 2: mode \"16\" is not a number from 0 to 15"},
        {".code a\n  push.ds -1", "line 2: secondary string index \"-1\" is not a number from 0 to 4294967295"},
    };
    for (const Case& c : cases)
    {
        GameDataDescription d;
        // This entry is there before the call. Most sources open code a before their mistake, and
        // some also name a variable, so a half-finished result would show up as a second code or a
        // non-empty variable list.
        d.codes.push_back(GDCode{"kept", {1}, 0, 0});
        std::string error;
        EXPECT_FALSE(Asm_Assemble(c.source, &d, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
        ASSERT_EQ(d.codes.size(), 1u);
        EXPECT_TRUE(d.variables.empty());
    }
    // The source itself is valid here; the description's format version alone makes the call fail.
    GameDataDescription old;
    old.general.version = 14;
    std::string error;
    EXPECT_FALSE(Asm_Assemble(".code a", &old, &error));
    EXPECT_EQ(error, "line 1: bytecode is written for format version 15 and later");
}

// The escapes of a string literal decode into the string table's text, and the file holds it.
TEST(Asm, StringEscapesDecodeIntoTheTextsTheFileHolds)
{
    TestCode code;
    TestGameData game;
    // C++ takes one level of backslashes first, so "\\n" reaches the assembler as a backslash and
    // an n.
    GameDataDescription d = Assemble(".code s\n"
                                     "    push.s \"a\\nb\\rc\\td\\\\e\\\"f\"\n"
                                     "    push.s \"\\x41\\x7a\\x5A\\x4142\\x7\"\n"
                                     "    push.s \"nul\\0in\"\n");
    // A \x escape takes at most two hexadecimal digits: \x4142 is "A" followed by the characters
    // 42, and \x7 is the single byte 7. The last text needs its explicit length, because
    // std::string would otherwise stop at the NUL.
    const std::vector<std::string> texts = {"a\nb\rc\td\\e\"f", "AzZA42\x07", std::string("nul\0in", 6)};
    EXPECT_EQ(d.codeStrings, texts);
    ASSERT_EQ(d.codes.size(), 1u);
    const std::vector<uint32_t> words = {0xc0060000u, 0u, 0xc0060000u, 1u, 0xc0060000u, 2u};
    EXPECT_EQ(d.codes[0].words, words);
    ASSERT_TRUE(game.Load(GameData_Write(d))) << "the loader refused the assembled file";
    EXPECT_EQ(LoadedString(0), texts[0]);
    // LoadedString would cut the third text to "nul", so that text is compared only in codeStrings
    // above.
    EXPECT_EQ(LoadedString(1), texts[1]);
}
