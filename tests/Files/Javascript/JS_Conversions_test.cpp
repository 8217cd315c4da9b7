// Conversions and comparisons as scripts reach them: values pushed by bytecode and handed to the
// standard objects' functions through the interpreter's call.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestStandardObjects.h"

namespace
{
// Object called as a function on an int64 operand.
const char* const CONVERSION_CODES = R"(
.code object_of_int64
    push.l 5
    conv.l.v
    call.i @@This@@ 0
    push.v $Object$ -11
    call.v 1
    ret.v
)";

class ScriptConversions : public StandardObjectsTest
{
  protected:
    void SetUp() override { Load(CONVERSION_CODES); }
};
} // namespace

TEST_F(ScriptConversions, ObjectCalledOnAnInt64ReportsItAndGivesNoObject)
{
    // Object's own conversion wraps reals, int32s, texts and bools only: an int64 is reported
    // as a kind it does not handle, throws nothing and leaves the result undefined.
    ScriptValue made = bytecode->Run("object_of_int64");
    EXPECT_NE(trap.LastReport().find("Calling ToObject on an unhandled type 10"), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(TakeException(), "");
    EXPECT_TRUE(made.Is(ValueKind::Undefined)) << static_cast<int>(made.Kind());
    ScriptValue_Release(&made);
}
