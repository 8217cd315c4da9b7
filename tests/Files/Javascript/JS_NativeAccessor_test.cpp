// The native accessors of the global built-in variables on `pn`: script code reads and writes
// them through the global scope chain and as members of `pn`, though neither is an instance.
#include <gtest/gtest.h>

#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
const char* const NATIVE_ACCESSOR_CODES = R"(
.code chain_read
    push.v $score$ -11
    ret.v
.code member_read
    push.v $pn$ -11
    push.v $score$ -9
    ret.v
.code chain_write
    push.e 9
    conv.i.v
    pop.v.v $score$ -11
    exit.i
.code member_write
    push.v $pn$ -11
    push.e 7
    conv.i.v
    pop.v.v $score$ -9
    exit.i
)";

// The built-in variable table is made before the load, as at start-up, so that `pn` holds
// the global variables' accessors.
class NativeAccessorsOfPn : public StandardObjectsTest
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(BuiltinVariableCount, 0); // the table is this test's alone
        Variable_BuiltIn_Init();
        Load(NATIVE_ACCESSOR_CODES);
        savedScore = BuiltinGlobals.score;
    }
    void TearDown() override
    {
        BuiltinGlobals.score = savedScore;
        StandardObjectsTest::TearDown();
        Variable_FreeBuiltInTable();
    }
    decltype(BuiltinGlobals.score) savedScore{};
};
} // namespace

TEST_F(NativeAccessorsOfPn, GlobalBuiltInVariablesReadAndWriteThroughTheScopeChainAndAsMembers)
{
    for (const char* reader : {"chain_read", "member_read"})
    {
        BuiltinGlobals.score = 42;
        ScriptValue read = bytecode->Run(reader);
        ASSERT_TRUE(read.Is(ValueKind::Real)) << reader << " gave kind " << read.kind;
        EXPECT_EQ(read.real, 42.0) << reader;
    }
    const struct
    {
        const char* writer;
        double written;
    } writes[] = {{"chain_write", 9}, {"member_write", 7}};
    for (const auto& w : writes)
    {
        BuiltinGlobals.score = 42;
        ScriptValue result = bytecode->Run(w.writer);
        ScriptValue_Release(&result);
        EXPECT_EQ(BuiltinGlobals.score, w.written) << w.writer;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(NativeAccessorsOfPn, PnHoldsOnlyTheGlobalBuiltInVariables)
{
    // score is a global variable; x, depth and image_index belong to each instance, and
    // working_directory is none of the global ones.
    const ScriptValue pn = Global("pn");
    const ScriptValue score = Get(pn, "score");
    EXPECT_TRUE(JS_IsAccessorPair(&score)) << score.kind;
    for (const char* name : {"x", "depth", "image_index", "working_directory"})
        EXPECT_EQ(Get(pn, name).kind, VALUE_KIND_UNSET) << name;
}
