// Vertex formats built through the vertex_format_* built-ins, as game code builds them.
#include "Files/Buffer/Buffer_VertexFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using ::testing::HasSubstr;

namespace
{
// Builds vertex formats through the script built-ins and checks the records that VertexFormat_Find
// hands back: ids, offsets, stride, masks, input descriptions and the errors of misuse. The
// built-ins work on one format under construction at a time, so Make calls begin, the adders and
// end strictly in that order. Finished formats live in a shared table that outlasts a test, which
// is why TearDown resets it. The byte-swap test stands apart: it fills a VertexFormat by hand and
// frees its elements itself.
class VertexFormatBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        // The built-in table is shared by the whole process, so registration is skipped when an
        // earlier test has done it; id only receives the lookup's result.
        if (!Function_Find("vertex_format_begin", &id)) VertexFormat_Register();
    }
    void TearDown() override { VertexFormat_Reset(); }

    // begin, the named adders in order, end: the new id.
    int32_t Make(const std::vector<const char*>& adders)
    {
        testbuiltins::CallReal("vertex_format_begin", {});
        for (const char* a : adders) testbuiltins::CallReal(a, {});
        return static_cast<int32_t>(testbuiltins::CallReal("vertex_format_end", {}));
    }
};
} // namespace

TEST_F(VertexFormatBuiltins, EmptyFormatIsValidAndIdsCountFromTheUserBitWithoutReuse)
{
    int32_t first = Make({});
    // The first id is bit 24 alone, and each finished format takes the next number. This holds
    // only if no format is left over from another test.
    EXPECT_EQ(first, 0x1000000);
    const VertexFormat* f = VertexFormat_Find(first);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->stride, 0);
    EXPECT_EQ(f->elementCount, 0);
    EXPECT_EQ(Make({"vertex_format_add_position"}), 0x1000001);
    testbuiltins::CallReal("vertex_format_delete", {Real(first)});
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    // The deleted 0x1000000 is not handed out again, so an old id kept by a script cannot come to
    // name a different format.
    EXPECT_EQ(Make({}), 0x1000002);
    // An id that is not in the table is ignored.
    testbuiltins::CallReal("vertex_format_delete", {Real(12345)});
    EXPECT_NE(VertexFormat_Find(0x1000001), nullptr);
}

TEST_F(VertexFormatBuiltins, OffsetsStrideMasksAndInputDescriptions)
{
    // Both spellings, texcoord and textcoord, are registered adders and give the same kind of
    // element. The sizes 12, 4, 8 and 8 put the elements at 0, 12, 16 and 24, with a stride of 32.
    int32_t id = Make({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord",
                       "vertex_format_add_textcoord"});
    const VertexFormat* f = VertexFormat_Find(id);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elementCount, 4);
    const int32_t offsets[] = {0, 12, 16, 24};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f->elements[i].offset, offsets[i]) << i;
        EXPECT_EQ(f->elements[i].bit, 1u << i) << i;
    }
    EXPECT_EQ(f->stride, 32);
    EXPECT_EQ(f->bitMask, 15u);
    // bitMask has one bit for each element, usageMask one for each kind of usage: 0x16 is bits 1,
    // 2 and 4, and the two texture coordinates share bit 4.
    EXPECT_EQ(f->usageMask, 0x16u);
    ASSERT_NE(f->inputElements, nullptr);
    EXPECT_STREQ(f->inputElements[1].semantic, "COLOR");
    EXPECT_STREQ(f->inputElements[3].semantic, "TEXCOORD");
    // Two elements with the same semantic are told apart by this index, which counts from 0.
    EXPECT_EQ(f->inputElements[3].semanticIndex, 1u);
    EXPECT_EQ(f->inputElements[3].byteOffset, 24u);
    const gfx::GfxInputElement* inputs = nullptr;
    EXPECT_EQ(VertexFormat_InputElements(id, &inputs), 4);
    // The caller gets the format's own array, not a copy.
    EXPECT_EQ(inputs, f->inputElements);
    EXPECT_EQ(VertexFormat_InputElements(Make({}), &inputs), 0);
    // inputs still held the previous format's array, so this shows that an empty format overwrites
    // the pointer with null.
    EXPECT_EQ(inputs, nullptr);

    // Without the second texture coordinate the stride drops to 24 and bitMask to 7, while
    // usageMask stays 0x16.
    int32_t three = Make({"vertex_format_add_position_3d", "vertex_format_add_color", "vertex_format_add_texcoord"});
    const VertexFormat* g = VertexFormat_Find(three);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->stride, 24);
    EXPECT_EQ(g->bitMask, 7u);
    EXPECT_EQ(g->usageMask, 0x16u);
    EXPECT_EQ(g->elements[2].offset, 16);
}

TEST_F(VertexFormatBuiltins, ThirtyTwoElementsFitAndTheThirtyThirdIsRefused)
{
    RuntimeErrorTrap trap;
    testbuiltins::CallReal("vertex_format_begin", {});
    // Every element owns one bit of the 32-bit bitMask, so the 32nd takes the last one. Repeated
    // usages are allowed.
    for (int i = 0; i < 32; ++i) testbuiltins::CallReal("vertex_format_add_normal", {});
    EXPECT_FALSE(trap.Reported());
    testbuiltins::CallReal("vertex_format_add_position", {});
    EXPECT_THAT(trap.LastReport(), HasSubstr("vertex_format_add_position(): Too many elements"));
    // Forgets the report just checked, so that the next one can only come from
    // vertex_format_add_custom, which has the same limit.
    trap.Next();
    testbuiltins::CallReal("vertex_format_add_custom", {Real(1), Real(1)});
    EXPECT_TRUE(trap.Reported());
    const VertexFormat* f = VertexFormat_Find(static_cast<int32_t>(testbuiltins::CallReal("vertex_format_end", {})));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elementCount, 32);
    // A normal is three floats, 12 bytes. The two refused adds changed neither the count nor the
    // stride.
    EXPECT_EQ(f->stride, 32 * 12);
    EXPECT_EQ(f->bitMask, 0xFFFFFFFFu);
}

TEST_F(VertexFormatBuiltins, CustomElementsAndTheMessagesOfMisuse)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* call;
        std::vector<ScriptValue> args;
        const char* message;
    };
    // Before any begin.
    const Case idle[] = {
        {"vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_add_colour", {}, "vertex_format_add_colour(): haven't started a new format."},
        {"vertex_format_add_texcoord", {}, "vertex_format_add_textcoord(): haven't started a new format."},
    };
    for (const Case& c : idle)
    {
        trap.Next();
        testbuiltins::CallReal(c.call, c.args);
        // The expected text is spelled out for each case because it can differ from the call:
        // vertex_format_add_texcoord reports itself as vertex_format_add_textcoord.
        EXPECT_THAT(trap.LastReport(), HasSubstr(c.message)) << c.call;
    }
    trap.Next();
    testbuiltins::CallReal("vertex_format_begin", {});
    EXPECT_FALSE(trap.Reported());
    // These run while a format is open. The refused begin must leave that format as it is, since
    // the adds and the end below go on with it.
    const Case building[] = {
        {"vertex_format_begin", {}, "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"vertex_format_add_custom", {Real(7), Real(1)}, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {Real(0), Real(1)}, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {Real(1), Real(15)}, "vertex_format_add_custom(): illegal usage"},
    };
    for (const Case& c : building)
    {
        trap.Next();
        testbuiltins::CallReal(c.call, c.args);
        EXPECT_THAT(trap.LastReport(), HasSubstr(c.message)) << c.call;
    }
    trap.Next();
    testbuiltins::CallReal("vertex_format_add_custom", {Real(5), Real(5)}); // blend weight is kept as texcoord
    testbuiltins::CallReal("vertex_format_add_custom", {Real(6), Real(14)});
    EXPECT_FALSE(trap.Reported());
    const VertexFormat* f = VertexFormat_Find(static_cast<int32_t>(testbuiltins::CallReal("vertex_format_end", {})));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elementCount, 2); // the refused adds added nothing
    EXPECT_EQ(f->elements[0].usage, VERTEX_USAGE_TEXCOORD);
    EXPECT_EQ(f->elements[0].type, VERTEX_TYPE_COLOUR);
    EXPECT_EQ(f->stride, 8);
    // Usage 5 was stored as a texture coordinate, so bit 4 is set and bit 5 is not; usage 14 is
    // kept as given.
    EXPECT_EQ(f->usageMask, (1u << 4) | (1u << 14));
}

TEST_F(VertexFormatBuiltins, FindAfterDeletingTheCachedFormatAnswersNull)
{
    int32_t a = Make({"vertex_format_add_position"});
    int32_t b = Make({"vertex_format_add_colour"});
    // a and b + 128 share a bucket; the lookups stay apart.
    ASSERT_EQ(VertexFormat_Find(a)->stride, 8);
    // a was looked up just before this, so a find that remembers its last answer would return a
    // deleted format unless the delete clears it.
    testbuiltins::CallReal("vertex_format_delete", {Real(a)});
    EXPECT_EQ(VertexFormat_Find(a), nullptr);
    EXPECT_EQ(VertexFormat_Find(b)->stride, 4);
    // These take the ids b + 1 to b + 130, so b + 128 is one of the normals, with stride 12.
    for (int i = 0; i < 130; ++i) Make({"vertex_format_add_normal"});
    EXPECT_EQ(VertexFormat_Find(b + 128)->stride, 12);
    EXPECT_EQ(VertexFormat_Find(b)->stride, 4);
}

TEST(VertexFormatSwap, ReversesEachComponentAndStaysInsideTheBlock)
{
    VertexFormat f;
    VertexFormat_AddElement(&f, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION, 1);
    VertexFormat_AddElement(&f, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 2);
    // Each byte holds its own index, so a value after the swap tells where the byte came from.
    std::vector<uint8_t> data(30);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    // Two vertices of 12 bytes would need 24 bytes from offset 10: only one fits in 30.
    VertexFormat_ByteSwapVertices(&f, data.data(), 2, 10, 30, false);
    // The first vertex is reversed in groups of four, 10 to 13, 14 to 17 and 18 to 21. The final
    // 22 is the first byte of the vertex that did not fit, left as it was.
    const uint8_t expect[] = {13, 12, 11, 10, 17, 16, 15, 14, 21, 20, 19, 18, 22};
    for (size_t i = 0; i < sizeof expect; ++i) EXPECT_EQ(data[10 + i], expect[i]) << i;
    // Wrapping: the vertex that starts at 24 continues at 0.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    VertexFormat_ByteSwapVertices(&f, data.data(), 1, 24, 30, true);
    // The second float covers bytes 28, 29, 0 and 1, so its reversal crosses the end: 28 receives
    // 1, 29 receives 0 and 0 receives 29.
    EXPECT_EQ(data[24], 27);
    EXPECT_EQ(data[28], 1);
    EXPECT_EQ(data[29], 0);
    EXPECT_EQ(data[0], 29);
    // This format was never in the table, so no delete or reset frees its elements.
    MemoryManager::Free(f.elements);
}

namespace
{
// The vertex format built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(VertexFormatBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    // Only these two are listed because the other format built-ins used here are called with no
    // values.
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "vertex_format_add_custom vertex_format_delete", testvalues::Real(0)));
}
} // namespace
