// The instruction listing and source lines: assembled text printed back through the listing,
// the listing's columns, and code positions mapped to source lines.
#include "Files/Code/VM_Listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tools/asm/Asm.h"

namespace
{
// Stands in for a real built-in so that the call.i row has a function to name. The listing test
// never runs the body it assembles, so leaving the result untouched does no harm.
void ListingNothing(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
// Raises the error from inside a running call instruction, so the report has a code position that
// can be turned into a source line.
void Fail(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    VM_RuntimeError("listing failure");
}

// Splits at whitespace and rejoins with single spaces, which drops the column padding. Spaces
// inside quoted strings shrink too, so an expected string may hold only single spaces between
// words.
std::string Collapse(const std::string& s)
{
    std::istringstream in(s);
    std::string word, out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The listing's lines with the position, word and byte columns left off.
std::vector<std::string> ListedTexts(const std::string& listing)
{
    std::vector<std::string> texts;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line))
    {
        // In "[00000000] c00ffffb : fbff0fc0      push.e    -5" the separator is found at 19, so
        // the byte column starts at 22 and the next space, at 30, ends it. Searching from the
        // separator itself would stop at its own trailing space and keep the bytes in the text.
        size_t colon = line.find(" : ");
        size_t afterBytes = line.find(' ', colon + 3);
        texts.push_back(Collapse(line.substr(afterBytes)));
    }
    return texts;
}

// Returns the dump as an owned string. The copy has to be made before the builder is freed, and a
// builder with null data gives an empty string.
std::string Listing(const VMBuffer* code, const char* name)
{
    TextBuilder text;
    Code_DumpText(code, &text, name);
    std::string s = text.data ? text.data : "";
    TextBuilder_Free(&text);
    return s;
}
} // namespace

// Takes each row through the assembler, the game data writer, the loader and the listing, so a
// mistake in any one of them shows up as a differing text.
TEST(VMListing, AssembledTextComesBackThroughTheListing)
{
    TestCode code;
    TestGameData game;
    ASSERT_TRUE(Function_Add("listing_fn", ListingNothing, 1, false));
    // Each line: the text the listing prints, then the fields it does not show.
    struct Line
    {
        const char* text;
        // Goes into the assembled source but not into the expected text. For example "call.i
        // listing_fn" is assembled with the argument count 1, and the listing prints only the
        // name.
        const char* hidden;
    } const lines[] = {
        {"push.e -5", ""},
        {"push.d 2.500000", ""},
        {"push.f -0.250000", ""},
        {"push.i 7", ""},
        {"push.l -9000000000", ""},
        {"push.b true", ""},
        {"push.s \"hello world\"", ""},
        {"push.v $hp$", ""},
        {"push.v $hp$", "100003 [] nodelete"},
        {"pop.v.v $score$", "global"},
        {"push.g.v $score$", ""},
        {"push.l.v $count$", ""},
        {"pop.v.i $count$", "local"},
        {"pop.e.v 257", ""},
        {"push.i.e", "0xffff"},
        {"dup.v", "0x8002"},
        {"add.i.v", ""},
        {"conv.d.i", ""},
        {"set.d.d", "ge"},
        {"call.i listing_fn", "1"},
        {"call.v", "2"},
        {"b 0x00000000", ""},
        {"bt 0x000000a4", ""},
        {"pushenv 0x00000074", ""},
        {"popenv 0x00000010", ""},
        {"popz.v", ""},
        {"break -1", ""},
        {"ret.v", ""},
        {"exit.i", ""},
    };
    std::string source = ".code listed\n";
    for (const Line& l : lines)
        source += std::string("    ") + l.text + " " + l.hidden + "\n";
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    CCode body(0, 0);
    ASSERT_NE(body.bytecode, nullptr);
    std::string listing = Listing(body.bytecode, body.name);
    std::vector<std::string> texts = ListedTexts(listing);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(texts.size(), std::size(lines)) << listing;
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], lines[i].text) << "line " << i << "\n" << listing;
}

TEST(VMListing, ColumnsHoldPositionWordBytesMnemonicAndOperand)
{
    // Nine words that make six rows: push.d takes three words (the low half of 2.5 first, then
    // 0x40040000) and the last push.l has only one of its two operand words. In 0xc00ffffb the low
    // 16 bits, fffb, are the constant -5.
    std::vector<uint32_t> words = {0xc00ffffbu, 0xc0000000u, 0x00000000u, 0x40040000u, 0x0c520000u,
                                   0xb67fffffu, 0x1f000000u, 0xc0030000u, 0x1u};
    VMBuffer code(static_cast<int32_t>(words.size() * 4), 0, 0, words.data(), false);
    std::string listing = Listing(&code, nullptr);
    // The mnemonic starts at column 36 and the operand at column 46, each at least one
    // space after what stands before it.
    auto row = [](std::string prefix, const std::string& mnemonic, const std::string& operand) {
        // Pads at least once even when the column is already passed. The push.d row has 46
        // characters before its mnemonic, so it gets one space and the mnemonic starts at 47
        // instead of 36. Rows without an operand keep their trailing padding.
        do
            prefix += ' ';
        while (prefix.size() < 36);
        prefix += mnemonic;
        do
            prefix += ' ';
        while (prefix.size() < 46);
        return prefix + operand;
    };
    // The word column shows the value and the byte column the memory order, low byte first, so
    // c00ffffb stands beside fbff0fc0. A branch prints its absolute target: at 0x14 the 23-bit
    // offset 7fffff is -1 word, which gives 0x14 - 4 = 0x10.
    std::vector<std::string> expected = {
        "[00000000] c00ffffb : fbff0fc0      push.e    -5",
        row("[00000004] c0000000 : 000000c00000000000000440", "push.d", "2.500000"),
        row("[00000010] 0c520000 : 0000520c", "add.i.v", ""),
        row("[00000014] b67fffff : ffff7fb6", "b", "0x00000010"),
        row("[00000018] 1f000000 : 0000001f", "unknown.d.d", ""),
        // An operand cut off by the end of the code is not read: the listing stops there.
        row("[0000001c] c0030000 : 000003c001000000", "push.l", ""),
    };
    // Checks the row helper against a line written out by hand, so that an error in the helper's
    // padding cannot hide in the other rows.
    EXPECT_EQ(expected[0], row("[00000000] c00ffffb : fbff0fc0", "push.e", "-5"));
    std::istringstream in(listing);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
    {
        // Guards the access to expected[n] when the listing has too many lines; the count after
        // the loop catches one with too few.
        ASSERT_LT(n, expected.size()) << listing;
        EXPECT_EQ(line, expected[n]) << "line " << n;
        ++n;
    }
    EXPECT_EQ(n, expected.size());
}

// Several opcodes can share a name: 0x99 and 0xd9 both print as call. Types 10 to 14 have no
// suffix at all, while 15 is the int16 form.
TEST(VMListing, NamesAndSuffixesByCode)
{
    EXPECT_STREQ(Code_OpcodeName(0x45), "pop");
    EXPECT_STREQ(Code_OpcodeName(0x05), "popv");
    EXPECT_STREQ(Code_OpcodeName(0x99), "call");
    EXPECT_STREQ(Code_OpcodeName(0xd9), "call");
    EXPECT_STREQ(Code_OpcodeName(0x46), "unknown");
    const char* suffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", ".~", ".u", "", "", "", "", "", ".e"};
    for (int t = 0; t < 16; ++t)
        EXPECT_STREQ(Code_TypeSuffix(t), suffixes[t]) << t;
}

// These are sizes on the stack, not in the code: type 5, a variable, takes 16 bytes here, although
// VM_TypeSize gives 4 for its operand.
TEST(VMListing, StackSizesByCode)
{
    // The secondary string and int16 take 4 bytes only in the form their push gives them.
    const int sizes[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(VM_StackSize(t), sizes[t]) << t;
    // -1 and 16 lie just outside the 16 types and must give 0 rather than read beside the table.
    EXPECT_EQ(VM_StackSize(-1), 0);
    EXPECT_EQ(VM_StackSize(16), 0);
}

TEST(VMListing, PositionsMapToSourceLines)
{
    const char* text = "first\nsecond é\nthird\n#line other.txt 40\nfifth\nsixth";
    // Code positions 8, 16 and 32 begin the source at characters 6 (line 2), 15 (line 3)
    // and 47 (line 6, after the directive).
    std::vector<CodeLineEntry> entries = {{8, 6}, {16, 15}, {32, 47}};
    VMBuffer table(static_cast<int32_t>(entries.size() * sizeof(CodeLineEntry)), 0, 0,
                   reinterpret_cast<uint32_t*>(entries.data()), false);
    struct Case
    {
        int32_t position;
        int32_t line;
        const char* lineText;
    } const cases[] = {
        {4, -1, "<unknown source line>"}, // before the first entry: no entry
        {8, 2, "second é"},
        {12, 2, "second é"},
        {16, 3, "third"},
        {31, 3, "third"},
        {32, 40 + 3 - 1, "sixth"}, // the directive ends the walk after three newlines
        {4000, 40 + 3 - 1, "sixth"},
    };
    for (const Case& c : cases)
    {
        // The entry found is the last one at or before the position: 12 falls back to the entry at
        // 8, and 4000 to the one at 32. Before the first entry the result is null, which the two
        // calls below must accept.
        const CodeLineEntry* entry = Code_FindLineEntry(&table, c.position);
        EXPECT_EQ(Code_GetSourceLine(entry, text, nullptr), c.line) << c.position;
        EXPECT_STREQ(Code_GetSourceLineText(entry, text), c.lineText) << c.position;
    }
    char* name = nullptr;
    // Position 40 lies past the last entry, so it maps to "sixth", and the directive supplies both
    // the line number and the source name.
    EXPECT_EQ(Code_GetSourceLine(Code_FindLineEntry(&table, 40), text, &name), 42);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "other.txt");
    // The name handed out belongs to the caller and has to go back through MemoryManager.
    MemoryManager::Free(name);
    // No table, or no text.
    EXPECT_EQ(Code_FindLineEntry(nullptr, 8), nullptr);
    EXPECT_EQ(Code_GetSourceLine(Code_FindLineEntry(&table, 8), nullptr, nullptr), -1);
    EXPECT_STREQ(Code_GetSourceLineText(nullptr, text), "<unknown source line>");
}

// Checks the whole path from the assembler's debug records through the side file to the tables a
// CCode holds, with one body that has records and one that has none.
TEST(VMListing, BodiesTakeTheirSourceLinesFromTheDebugSideFile)
{
    TestCode code;
    TestGameData game;
    const std::string source = ".code lines\n"
                               "    push.e 1      ; line 2\n"
                               "\n"
                               "    push.d 0.5    ; line 4, é\n"
                               "    add.d.i       ; line 5\n"
                               "    conv.d.v      ; line 6, \u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\n"
                               "    popz.v\n"
                               ".code quiet\n"
                               "    exit.i\n";
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
    ASSERT_EQ(d.debugCodes.size(), 2u);
    d.debugCodes[1] = GDDebugCode{}; // a body without debug data
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    std::vector<uint8_t> side = GameData_WriteDebugInfo(d.debugCodes);
    // The side file is loaded after the game data and before the bodies are built, since the CCode
    // objects below are expected to hold its tables already.
    ASSERT_TRUE(TestGameData::LoadDebugSideFile(side));
    ASSERT_TRUE(Script_Prepare());
    CCode lines(0, 0), quiet(1, 0);
    ASSERT_NE(lines.positionTable, nullptr);
    EXPECT_EQ(std::string(lines.sourceText), source);
    struct Case
    {
        // Byte positions in the code: push.e fills 0 to 3, push.d with its 8-byte operand 4 to 15,
        // add.d.i starts at 16, conv.d.v at 20 and popz.v at 24.
        int32_t position;
        int32_t line;
        const char* text;
    } const cases[] = {
        {-4, -1, "<unknown source line>"}, // before the first table entry
        {0, 2, "    push.e 1      ; line 2"},
        {4, 4, "    push.d 0.5    ; line 4, é"},
        {8, 4, "    push.d 0.5    ; line 4, é"}, // inside the operand
        {16, 5, "    add.d.i       ; line 5"},
        // Positions count characters: the eight of three bytes above do not move line 7.
        {24, 7, "    popz.v"},
    };
    for (const Case& c : cases)
    {
        const CodeLineEntry* entry = Code_FindLineEntry(lines.positionTable, c.position);
        EXPECT_EQ(Code_GetSourceLine(entry, lines.sourceText, nullptr), c.line) << c.position;
        EXPECT_STREQ(Code_GetSourceLineText(entry, lines.sourceText), c.text) << c.position;
    }
    // A body without debug data has a null table but an empty, non-null text, so the text can be
    // read without a check.
    EXPECT_EQ(quiet.positionTable, nullptr);
    EXPECT_STREQ(quiet.sourceText, "");
}

TEST(VMListing, DamagedSideFileRecordsGiveNoTables)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(".code a\n push.e 1\n", &d, &error)) << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    std::vector<uint8_t> side = GameData_WriteDebugInfo(d.debugCodes);
    // The record's word count claims far more words than the file holds.
    uint32_t record;
    // The offset of the first record is read from byte 20 of the side file, and the count to
    // damage lies 4 bytes into that record.
    std::memcpy(&record, side.data() + 20, 4);
    // As a count of 4-byte words this is 0x1ffffffc0 bytes, which no longer fits in 32 bits. A
    // bounds check that multiplied in 32 bits would see 0xffffffc0 instead.
    uint32_t huge = 0x7ffffff0u;
    std::memcpy(side.data() + record + 4, &huge, 4);
    // Loading still succeeds. The bad count costs the body only its position table, and its source
    // text remains usable.
    ASSERT_TRUE(TestGameData::LoadDebugSideFile(side));
    ASSERT_TRUE(Script_Prepare());
    CCode body(0, 0);
    EXPECT_EQ(body.positionTable, nullptr);
    EXPECT_STREQ(body.sourceText, ".code a\n push.e 1\n");
}

TEST(VMListing, RuntimeErrorsNameTheSourceLineOfTheRunningInstruction)
{
    const std::string source = ".code erring\n"
                               "    b next\n"
                               "next:          ; a label\n"
                               "    call.i listing_fail 0   ; fails\n";
    // The same text with a directive in place of the label's line (of the same length, so
    // that the positions stay): the source name it gives ends in the action number of an
    // object event.
    const std::string directed = ".code erring\n"
                                 "    b next\n"
                                 "#line psl_Object_ob_7 20\n"
                                 "    call.i listing_fail 0   ; fails\n";
    struct Case
    {
        const std::string* text;
        std::vector<std::string> parts;
    } const cases[] = {
        {&source, {"ERROR in\naction number 1\n", " at erring (line 4) -     call.i listing_fail 0   ; fails\n"}},
        {&directed, {"ERROR in\naction number 7\n", " at psl_Object_ob_7 (line 21) -     call.i listing_fail 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(*c.text);
        TestCode code;
        TestGameData game;
        RuntimeErrorTrap trap;
        ASSERT_TRUE(Function_Add("listing_fail", Fail, 0, false));
        GameDataDescription d;
        std::string error;
        // Both cases assemble the plain source, because the branch needs the "next" label that the
        // directed text lacks. Only the debug text is swapped afterwards, and the size check keeps
        // the recorded character positions valid.
        ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
        ASSERT_EQ(c.text->size(), source.size());
        d.debugCodes[0].sourceText = *c.text;
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        std::vector<uint8_t> side = GameData_WriteDebugInfo(d.debugCodes);
        ASSERT_TRUE(TestGameData::LoadDebugSideFile(side));
        ASSERT_TRUE(Script_Prepare());
        CCode body(0, 0);
        ScriptValue result;
        ScriptValue_SetReal(&result, 0);
        VM_ExecCode(&body, nullptr, nullptr, &result, nullptr, 0, nullptr);
        ScriptValue_Release(&result);
        ASSERT_TRUE(trap.Reported());
        EXPECT_NE(trap.LastReport().find("listing failure"), std::string::npos) << trap.LastReport();
        for (const std::string& part : c.parts)
            EXPECT_NE(trap.LastReport().find(part), std::string::npos) << trap.LastReport();
        VMErrorLocation outside;
        // The location exists only while a body runs. Once VM_ExecCode has returned, the query
        // must fail and leave running false.
        EXPECT_FALSE(VM_GetErrorLocation(&outside)); // no frame runs any more
        EXPECT_FALSE(outside.running);
        VM_Reset();
    }
}

TEST(VMListing, TheCodeDumpFlagListsEveryBodyTheInterpreterStarts)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(".code dumped\n b 0x00000004\n exit.i\n", &d, &error)) << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    CCode body(0, 0);
    CapturedConsole console;
    VM_ExecCode(&body, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    // The body prints nothing itself, so "exit.i" can reach the console only through the listing.
    EXPECT_FALSE(console.Contains("exit.i")); // off by default
    // The flag is global, so it is cleared right after the run; left on, it would make later tests
    // print their listings too.
    VM_CodeDumpFlag = true;
    VM_ExecCode(&body, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    VM_CodeDumpFlag = false;
    // The branch offset is 1 word, hence the low bit of b6000001 and the printed target 0 + 4 =
    // 0x00000004.
    EXPECT_TRUE(console.Contains("[00000000] b6000001 : 010000b6")) << console.Text();
    EXPECT_TRUE(console.Contains("0x00000004\n")) << console.Text();
    EXPECT_TRUE(console.Contains("exit.i")) << console.Text();
    VM_Reset();
}

TEST(VMListing, ASecondaryStringPrintsTheTextOfTheRunningDebuggerExpression)
{
    // An expression as the debugger sends it: its name, its code (push.s of string 0), no
    // variable or function links, one string and a mark that makes the push a push.ds.
    std::string request;
    // Appends the low byte first by shifting, so the request has the same layout whatever the byte
    // order of the host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            request += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    u32(2);
    // The explicit length keeps the terminating NUL, which the 2 written before it counts; the 6
    // before "hello" counts its NUL in the same way.
    request += std::string("c\0", 2);
    // The code is 8 bytes long: the push word, whose type 6 is a plain string, and its operand,
    // string index 0. The mark at the end of the request is what turns the listed suffix into .ds.
    u32(8);
    u32(0xC0060000u);
    u32(0);
    u32(0);
    u32(0);
    u32(1);
    u32(6);
    request += std::string("hello\0", 6);
    u32(1);
    u32(4);
    IBuffer buffer(static_cast<int32_t>(request.size()), buffer_grow, 1);
    buffer.WriteBytes(request.data(), static_cast<int32_t>(request.size()), 1);
    // Writing leaves the position at the end of the buffer, so it is rewound for the evaluator to
    // read the request from its first byte.
    buffer.Seek(buffer_seek_start, 0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    CapturedConsole console;
    VM_CodeDumpFlag = true;
    Debug_EvaluateExpression(&result, &buffer);
    VM_CodeDumpFlag = false;
    EXPECT_TRUE(console.Contains("push.ds")) << console.Text();
    // The text comes from the expression's own string list, so the listing has to be printed while
    // that expression is running.
    EXPECT_TRUE(console.Contains("\"hello\"\n")) << console.Text();
    // The text is checked before the value is released, as it may belong to that value.
    EXPECT_STREQ(ScriptValue_GetStringText(&result), "hello");
    ScriptValue_Release(&result);
    VM_Reset();
}
