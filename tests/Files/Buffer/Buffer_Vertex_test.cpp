// Vertex buffers through their built-ins: writing, growth, ending, freezing and submitting into
// the batch on a recording null device, the fast writer set and the byte-buffer copies.
#include "Files/Buffer/Buffer_Vertex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/Code_Function.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/support/TestBuiltins.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuffers::CallReal;
using ::testing::HasSubstr;

namespace
{
class VertexBufferBuiltins : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        testbuffers::RegisterOnce();
        int32_t id = -1;
        if (!Function_Find("vertex_format_begin", &id)) VertexFormat_Register();
        if (!Function_Find("vertex_begin", &id)) VertexBuffer_Register();
        VertexFormat_InstallHooks();
        VertexBuffer_InstallHooks();
    }
    void TearDown() override
    {
        VertexBuffer_SelectWriters(true);
        VertexBuffer_ReleaseDeviceCopies();
        VertexBuffer_FreeAll();
        VertexFormat_Reset();
        BufferVertices = {};
        testbuffers::ResetAll();
        RendererTest::TearDown();
    }

    int32_t Format(const std::vector<const char*>& adders)
    {
        CallReal("vertex_format_begin", {});
        for (const char* a : adders) CallReal(a, {});
        return static_cast<int32_t>(CallReal("vertex_format_end", {}));
    }
    // position_3d, colour, texcoord: 24 bytes.
    int32_t Format24() { return Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"}); }

    void Vertex24(int32_t vb, float x)
    {
        CallReal("vertex_position_3d", {Real(vb), Real(x), Real(2), Real(3)});
        CallReal("vertex_colour", {Real(vb), Real(0x0000FF), Real(0.5)});
        CallReal("vertex_texcoord", {Real(vb), Real(0.25), Real(0.75)});
    }
    // A finished buffer of n vertices in the 24-byte format.
    int32_t Filled(int32_t format, int n)
    {
        int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(vb), Real(format)});
        for (int i = 0; i < n; ++i) Vertex24(vb, static_cast<float>(i));
        CallReal("vertex_end", {Real(vb)});
        return vb;
    }
    static float FloatAt(const uint8_t* p)
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    static uint32_t U32At(const uint8_t* p)
    {
        uint32_t u;
        std::memcpy(&u, p, 4);
        return u;
    }
};
} // namespace

TEST_F(VertexBufferBuiltins, ValuesLandAtTheirOffsetsAndTheBlockGrowsByHalfPlusAStride)
{
    int32_t format = Format24();
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer_ext", {Real(10)}));
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {Real(vb)}), 256);
    CallReal("vertex_begin", {Real(vb), Real(format)});
    std::vector<double> sizes = {256};
    for (int i = 0; i < 100; ++i)
    {
        Vertex24(vb, static_cast<float>(i));
        double size = CallReal("vertex_get_buffer_size", {Real(vb)});
        if (size != sizes.back()) sizes.push_back(size);
    }
    CallReal("vertex_end", {Real(vb)});
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(sizes[1], 408);
    EXPECT_EQ(sizes[2], 636);
    EXPECT_EQ(sizes[3], 636 + 318 + 24);
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 100);
    const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->writeOffset, 2400u);
    EXPECT_EQ(b->contentsFormatId, format);
    const uint8_t* v7 = b->data + 7 * 24;
    EXPECT_EQ(FloatAt(v7), 7.0f);
    EXPECT_EQ(FloatAt(v7 + 8), 3.0f);
    EXPECT_EQ(U32At(v7 + 12), 0x7F0000FFu); // alpha 0.5 -> 127 over the colour's 24 bits
    EXPECT_EQ(FloatAt(v7 + 20), 0.75f);

    // In both writer sets a vertex that does not fit makes the block grow before it is
    // written, however near the end the block stops: 19 vertices of 16 bytes leave 15 of 319.
    CallReal("vertex_format_begin", {});
    CallReal("vertex_format_add_custom", {Real(VERTEX_TYPE_FLOAT4), Real(VERTEX_USAGE_TEXCOORD)});
    const int32_t wide = static_cast<int32_t>(CallReal("vertex_format_end", {}));
    for (bool validating : {true, false})
    {
        VertexBuffer_SelectWriters(validating);
        const int32_t odd = static_cast<int32_t>(CallReal("vertex_create_buffer_ext", {Real(319)}));
        CallReal("vertex_begin", {Real(odd), Real(wide)});
        for (int i = 0; i < 20; ++i) CallReal("vertex_float4", {Real(odd), Real(i), Real(1), Real(2), Real(3)});
        CallReal("vertex_end", {Real(odd)});
        EXPECT_EQ(CallReal("vertex_get_number", {Real(odd)}), 20) << validating;
        EXPECT_EQ(CallReal("vertex_get_buffer_size", {Real(odd)}), 319 + 159 + 16) << validating;
        EXPECT_EQ(FloatAt(VertexBuffer_GetByIndex(odd)->data + 19 * 16), 19.0f) << validating;
    }
    VertexBuffer_SelectWriters(true);
}

TEST_F(VertexBufferBuiltins, ElementsAreFoundByUsageAndTypeWithOutOfOrderWarnings)
{
    RuntimeErrorTrap trap;
    // position, colour, colour, texcoord (float2): the second colour write fills the second
    // colour, float2 fills the first float2 element not yet written.
    int32_t format = Format({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_colour",
                             "vertex_format_add_texcoord"});
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(vb), Real(format)});
    trap.console.Clear();
    CallReal("vertex_argb", {Real(vb), Real(0x11223344)});
    CallReal("vertex_color", {Real(vb), Real(0x00FF00), Real(2.0)});
    EXPECT_THAT(trap.console.Text(), HasSubstr("warning - vertex_argb - vertex buffer is being filled out of order"));
    EXPECT_THAT(trap.console.Text(), HasSubstr("warning - vertex_colour - vertex buffer is being filled out of order"));
    CallReal("vertex_float2", {Real(vb), Real(1), Real(2)}); // the position
    CallReal("vertex_float2", {Real(vb), Real(5), Real(6)}); // the texcoord
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 1);
    const uint8_t* v = VertexBuffer_GetByIndex(vb)->data;
    EXPECT_EQ(FloatAt(v), 1.0f);
    EXPECT_EQ(U32At(v + 8), 0x11223344u);
    EXPECT_EQ(U32At(v + 12), 0xFF00FF00u); // alpha above 1 gives 0xFF
    EXPECT_EQ(FloatAt(v + 20), 6.0f);

    // One colour element: texcoord first warns for position and colour (two lines), and a
    // second colour in one vertex is refused.
    int32_t three = Format24();
    CallReal("vertex_begin", {Real(vb), Real(three)});
    trap.console.Clear();
    CallReal("vertex_texcoord", {Real(vb), Real(0), Real(0)});
    const std::string& text = trap.console.Text();
    size_t first = text.find("warning - vertex_texcoord");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("warning - vertex_texcoord", first + 1), std::string::npos);
    CallReal("vertex_colour", {Real(vb), Real(0), Real(1)});
    CallReal("vertex_colour", {Real(vb), Real(0), Real(1)});
    EXPECT_THAT(trap.LastReport(),
                HasSubstr("VERTEX BUILDER: element already written, must write the whole vertex first"));
    trap.Next();
    // Half a vertex cannot end.
    CallReal("vertex_end", {Real(vb)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("Must finish writing vertex before end."));
    EXPECT_EQ(VertexBuffer_GetByIndex(vb)->buildingFormatId, three);
    trap.Next();
    CallReal("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 1);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(VertexBufferBuiltins, WriterAndBufferMessages)
{
    RuntimeErrorTrap trap;
    int32_t format = Format24();
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    struct Case
    {
        const char* call;
        std::vector<ScriptValue> args;
        const char* message;
    };
    const Case before[] = {
        {"vertex_position", {Real(vb), Real(1)}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_position_3d", {Real(99), Real(1), Real(2), Real(3)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)},
         "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_submit", {Real(vb), Real(4), Real(-1)}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {"vertex_submit", {Real(7), Real(4), Real(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_begin", {Real(vb), Real(0x1000077)}, "Illegal vertex format specified"},
        {"vertex_begin", {Real(-1), Real(format)}, "Illegal vertex buffer specified"},
        {"vertex_get_number", {Real(3)}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_get_buffer_size", {Real(3)}, "Vertex Buffer index is out of range"},
        {"vertex_delete_buffer", {Real(3)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_create_buffer_ext", {Real(-1)}, "vertex_create_buffer_ext: Illegal buffer size"},
    };
    for (const Case& c : before)
    {
        trap.Next();
        CallReal(c.call, c.args);
        EXPECT_THAT(trap.LastReport(), HasSubstr(c.message)) << c.call;
    }
    trap.Next();
    CallReal("vertex_begin", {Real(vb), Real(format)});
    const Case during[] = {
        {"vertex_normal", {Real(vb), Real(0), Real(0), Real(1)}, "VERTEX BUILDER: Vertex format does not contain selected type."},
        {"vertex_float4", {Real(vb), Real(0), Real(0), Real(1), Real(1)}, "VERTEX BUILDER: Vertex format does not contain selected type."},
        {"vertex_freeze", {Real(vb)}, "vertex_freeze: must end the vertex builder first"},
    };
    for (const Case& c : during)
    {
        trap.Next();
        CallReal(c.call, c.args);
        EXPECT_THAT(trap.LastReport(), HasSubstr(c.message)) << c.call;
    }
    // The building format deleted under the buffer.
    trap.Next();
    CallReal("vertex_format_delete", {Real(format)});
    CallReal("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("VERTEX BUILDER: vertex format invalid"));
    EXPECT_EQ(VertexBuffer_GetByIndex(vb)->writtenMask, 0u);
}

// vertex_colour reads the colour before the alpha, so that the first value that is no number is
// the one the error names. Before, it read them as the arguments of one call, the alpha first in
// this build.
TEST_F(VertexBufferBuiltins, ColourReadsTheColourBeforeTheAlpha)
{
    const int32_t format = Format24();
    const int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(vb), Real(format)});
    RuntimeErrorTrap trap;
    for (int from : {1, 2})
    {
        CallReal("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
        EXPECT_TRUE(testbuiltins::FirstErrorNamesArgument(
            trap, "vertex_colour", {Real(vb), from == 1 ? Str("north") : Real(255), Str("north")}, from));
        trap.Next();
        CallReal("vertex_texcoord", {Real(vb), Real(0), Real(0)});
    }
    trap.Next();
    CallReal("vertex_end", {Real(vb)});
    CallReal("vertex_delete_buffer", {Real(vb)});
}

TEST_F(VertexBufferBuiltins, FrozenBuffersDrawFromTheirDeviceCopyAndRefuseFans)
{
    RuntimeErrorTrap trap;
    int32_t format = Format24();
    int32_t vb = Filled(format, 6);
    double capacity = CallReal("vertex_get_buffer_size", {Real(vb)});
    size_t buffersBefore = device.buffersCreated.size();
    CallReal("vertex_freeze", {Real(vb)});
    EXPECT_FALSE(trap.Reported());
    const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
    ASSERT_TRUE(b->frozen);
    EXPECT_EQ(b->data, nullptr);
    ASSERT_EQ(device.buffersCreated.size(), buffersBefore + 1);
    EXPECT_EQ(device.buffersCreated.back().byteWidth, 6u * 24u);
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {Real(vb)}), capacity);
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 6);

    int64_t draws = GR_Batch_Counters().drawCalls;
    int64_t reservations = GR_Batch_Counters().reservations;
    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_TRIANGLELIST), Real(-1)});
    EXPECT_EQ(GR_Batch_Counters().drawCalls, draws + 1);
    EXPECT_EQ(GR_Batch_Counters().reservations, reservations);
    EXPECT_FALSE(trap.Reported());

    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_TRIANGLEFAN), Real(-1)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("vertex_submit: Primitive type error."));
    trap.Next();
    for (const char* call : {"vertex_freeze", "vertex_end"})
    {
        CallReal(call, {Real(vb)});
        EXPECT_TRUE(trap.Reported()) << call;
        trap.Next();
    }
    // Unfrozen, the same buffer draws through the batch as a fan.
    int32_t other = Filled(format, 6);
    CallReal("vertex_submit", {Real(other), Real(GR_PRIM_TRIANGLEFAN), Real(-1)});
    EXPECT_FALSE(trap.Reported());
    GR_BatchInfo info = GR_Batch_Info();
    EXPECT_EQ(info.kind, GR_PRIM_TRIANGLEFAN);
    EXPECT_EQ(info.format, format);
    EXPECT_EQ(info.count, 6);
    EXPECT_EQ(info.stride, 24);
    // The device copies go at graphics tear-down; the record stays.
    VertexBuffer_ReleaseDeviceCopies();
    EXPECT_EQ(VertexBuffer_GetByIndex(vb)->deviceCopy, nullptr);
}

// A device buffer the device refuses leaves the buffer unfrozen with its vertices, through
// either freeze: it still draws through the batch, and a later freeze makes the device copy.
TEST_F(VertexBufferBuiltins, FreezeTheDeviceRefusesKeepsTheVertices)
{
    RuntimeErrorTrap trap;
    RecordedMessageBoxes boxes;
    int32_t format = Format24();
    for (bool validating : {true, false})
    {
        SCOPED_TRACE(validating ? "validating" : "fast");
        VertexBuffer_SelectWriters(validating);
        int32_t vb = Filled(format, 6);
        device.vertexBufferResult = gfx::kErrOutOfMemory;
        CallReal("vertex_freeze", {Real(vb)});
        device.vertexBufferResult = gfx::kOk;
        EXPECT_EQ(boxes.texts.size(), 1u);
        boxes.texts.clear();
        const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
        ASSERT_FALSE(b->frozen);
        EXPECT_EQ(b->deviceCopy, nullptr);
        ASSERT_NE(b->data, nullptr);
        EXPECT_EQ(FloatAt(b->data + 5 * 24), 5.0f);

        GR_Batch_Flush();
        CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_TRIANGLELIST), Real(-1)});
        EXPECT_EQ(GR_Batch_Info().count, 6);
        GR_Batch_Flush();

        CallReal("vertex_freeze", {Real(vb)});
        EXPECT_TRUE(b->frozen);
        EXPECT_NE(b->deviceCopy, nullptr);
        EXPECT_TRUE(boxes.texts.empty());
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(VertexBufferBuiltins, LargeListsAreSplitAndLargeStripsAreNotDrawn)
{
    int32_t format = Format24();
    int32_t vb = Filled(format, 20000);
    GR_Batch_Flush();
    device.draws.clear();
    GR_BatchCounters before = GR_Batch_Counters();
    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_TRIANGLELIST), Real(-1)});
    EXPECT_EQ(GR_Batch_Counters().reservations, before.reservations + 2); // 16383 and 3615
    GR_Batch_Flush();
    // Every whole triangle is drawn; the two vertices past the last one are not.
    EXPECT_EQ(GR_Batch_Counters().frameVertices - before.frameVertices, 19998);
    // The second reservation goes on where the first one ended.
    std::vector<uint8_t> drawn;
    for (const RecordedDraw& d : device.draws) drawn.insert(drawn.end(), d.vertices.begin(), d.vertices.end());
    ASSERT_EQ(drawn.size(), 19998u * 24u);
    for (int i : {16382, 16383, 19997}) EXPECT_EQ(FloatAt(drawn.data() + 24 * i), static_cast<float>(i)) << i;
    before = GR_Batch_Counters();
    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_TRIANGLESTRIP), Real(-1)});
    EXPECT_EQ(GR_Batch_Counters().reservations, before.reservations);
    EXPECT_EQ(GR_Batch_Info().kind, -1);
    // 16383 vertices fit in one reservation.
    int32_t fits = Filled(format, 16383);
    before = GR_Batch_Counters();
    CallReal("vertex_submit", {Real(fits), Real(GR_PRIM_TRIANGLESTRIP), Real(-1)});
    EXPECT_EQ(GR_Batch_Counters().reservations, before.reservations + 1);
    EXPECT_EQ(GR_Batch_Info().count, 16383);
    // 16384 do not, nor do vertices of 48 bytes that reach the byte limit exactly.
    int32_t over = Filled(format, 16384);
    before = GR_Batch_Counters();
    CallReal("vertex_submit", {Real(over), Real(GR_PRIM_TRIANGLESTRIP), Real(-1)});
    EXPECT_EQ(GR_Batch_Counters().reservations, before.reservations);
    CallReal("vertex_format_begin", {});
    for (const char* adder :
         {"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"})
        CallReal(adder, {});
    CallReal("vertex_format_add_custom", {Real(VERTEX_TYPE_FLOAT4), Real(VERTEX_USAGE_TEXCOORD)});
    CallReal("vertex_format_add_custom", {Real(VERTEX_TYPE_FLOAT2), Real(VERTEX_USAGE_TEXCOORD)});
    const int32_t wide = static_cast<int32_t>(CallReal("vertex_format_end", {}));
    int32_t limit = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(limit), Real(wide)});
    for (int i = 0; i < 0x90000 / 48; ++i)
    {
        Vertex24(limit, static_cast<float>(i));
        CallReal("vertex_float4", {Real(limit), Real(0), Real(0), Real(0), Real(0)});
        CallReal("vertex_float2", {Real(limit), Real(0), Real(0)});
    }
    CallReal("vertex_end", {Real(limit)});
    ASSERT_EQ(CallReal("vertex_get_number", {Real(limit)}), 0x90000 / 48);
    before = GR_Batch_Counters();
    CallReal("vertex_submit", {Real(limit), Real(GR_PRIM_TRIANGLESTRIP), Real(-1)});
    EXPECT_EQ(GR_Batch_Counters().reservations, before.reservations);
}

// A list whose last primitive is incomplete is submitted without the dangling vertices: a
// following submit of the same kind shares the draw and keeps its own primitives whole.
TEST_F(VertexBufferBuiltins, SubmittedListsOfOneKindShareADrawWithoutDanglingVertices)
{
    struct Case
    {
        int kind;
        int first, second; // vertices in each buffer
        int kept;          // of the first buffer
    };
    const Case cases[] = {{GR_PRIM_LINELIST, 3, 2, 2},
                          {GR_PRIM_TRIANGLELIST, 4, 3, 3},
                          {GR_PRIM_TRIANGLELIST, 5, 3, 3},
                          {GR_PRIM_POINTLIST, 3, 2, 3}};
    const int32_t format = Format24();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.first);
        const int32_t buffers[2] = {Filled(format, c.first), Filled(format, c.second)};
        GR_Batch_Flush();
        device.draws.clear();
        for (int32_t vb : buffers)
            CallReal("vertex_submit", {Real(vb), Real(c.kind), Real(-1)});
        GR_Batch_Flush();
        ASSERT_EQ(device.draws.size(), 1u);
        const RecordedDraw& d = device.draws[0];
        ASSERT_EQ(d.vertexCount, static_cast<uint32_t>(c.kept + c.second));
        ASSERT_EQ(d.vertices.size(), size_t{d.vertexCount} * 24u);
        for (int i = 0; i < c.kept + c.second; ++i)
            EXPECT_EQ(FloatAt(d.vertices.data() + 24 * i), static_cast<float>(i < c.kept ? i : i - c.kept))
                << i;
        for (int32_t vb : buffers)
            CallReal("vertex_delete_buffer", {Real(vb)});
    }
}

TEST_F(VertexBufferBuiltins, FormatsWithoutPositionAndColourNeedAShader)
{
    RuntimeErrorTrap trap;
    int32_t format = Format({"vertex_format_add_position", "vertex_format_add_texcoord"});
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(vb), Real(format)});
    CallReal("vertex_position", {Real(vb), Real(1), Real(2)});
    CallReal("vertex_texcoord", {Real(vb), Real(1), Real(2)});
    CallReal("vertex_end", {Real(vb)});
    ASSERT_FALSE(trap.Reported());
    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_POINTLIST), Real(-1)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("vertex_submit: vertex format not supported by fixed function emulation"));
    EXPECT_EQ(GR_Batch_Info().kind, -1);
}

TEST_F(VertexBufferBuiltins, FastWritersFollowTheScriptsOrderAndStayInsideTheBlock)
{
    int32_t format = Format24();
    VertexBuffer_SelectWriters(false);
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer_ext", {Real(10)}));
    CallReal("vertex_begin", {Real(vb), Real(format)});
    for (int i = 0; i < 100; ++i) Vertex24(vb, static_cast<float>(i));
    CallReal("vertex_end", {Real(vb)});
    const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
    EXPECT_EQ(b->vertexCount, 100);
    EXPECT_EQ(b->writeOffset, 2400u);
    EXPECT_GE(b->capacity, 2400u);
    EXPECT_EQ(FloatAt(b->data + 99 * 24), 99.0f);
    EXPECT_EQ(U32At(b->data + 99 * 24 + 12), 0x7F0000FFu);

    // Misuse the fast set leaves alone: a missing buffer, a frozen one, a fan of a frozen one.
    CallReal("vertex_freeze", {Real(vb)});
    ASSERT_TRUE(b->frozen);
    CallReal("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
    CallReal("vertex_float4", {Real(55), Real(1), Real(2), Real(3), Real(4)});
    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_TRIANGLEFAN), Real(-1)});
    CallReal("vertex_freeze", {Real(vb)});
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(GR_Batch_Info().kind, -1);

    // A buffer never begun, written with a wide element: the block grows first.
    int32_t raw = static_cast<int32_t>(CallReal("vertex_create_buffer_ext", {Real(0)}));
    for (int i = 0; i < 20; ++i) CallReal("vertex_float4", {Real(raw), Real(i), Real(0), Real(0), Real(0)});
    const VertexBuffer* r = VertexBuffer_GetByIndex(raw);
    // The record's write offset is whole once the count is read (no elements: no vertices).
    EXPECT_EQ(CallReal("vertex_get_number", {Real(raw)}), 0);
    EXPECT_EQ(r->writeOffset, 320u);
    EXPECT_GE(r->capacity, 320u);
    EXPECT_EQ(FloatAt(r->data + 19 * 16), 19.0f);

    // Back to the validating set: the same names check again.
    VertexBuffer_SelectWriters(true);
    RuntimeErrorTrap trap;
    CallReal("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("VERTEX BUILDER: Illegal vertex buffer specified."));
}

TEST_F(VertexBufferBuiltins, BothWriterSetsConvertArgumentsOfEveryKindAlike)
{
    // Reals, integers, a text number, a negative colour, an id with a fraction: the fast set
    // stores the same bytes as the validating one.
    int32_t format = Format24();
    auto fill = [&](bool validating) {
        VertexBuffer_SelectWriters(validating);
        int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(vb), Real(format)});
        CallReal("vertex_position_3d", {Real(vb), Int32(7), Str("2.5"), Real(-3)});
        CallReal("vertex_colour", {Real(vb + 0.5), Real(-2), Real(0.5)});
        CallReal("vertex_texcoord", {Int64(vb), Real(0.25), Bool(true)});
        CallReal("vertex_position_3d", {Real(vb), Real(1e10), Real(2), Real(3)});
        CallReal("vertex_colour", {Real(vb), Real(5e9), Int32(2)});
        CallReal("vertex_texcoord", {Real(vb), Real(0), Real(0)});
        CallReal("vertex_end", {Real(vb)});
        const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
        return std::vector<uint8_t>(b->data, b->data + b->writeOffset);
    };
    RuntimeErrorTrap trap;
    const std::vector<uint8_t> checked = fill(true);
    ASSERT_FALSE(trap.Reported());
    ASSERT_EQ(checked.size(), 48u);
    EXPECT_EQ(U32At(checked.data() + 12), 0x7FFFFFFEu);
    EXPECT_EQ(fill(false), checked);

    // A normal of other kinds keeps its three values in their order in both sets.
    const int32_t normal = Format({"vertex_format_add_normal"});
    for (bool validating : {true, false})
    {
        VertexBuffer_SelectWriters(validating);
        int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(vb), Real(normal)});
        CallReal("vertex_normal", {Real(vb), Int32(1), Str("2"), Int32(3)});
        CallReal("vertex_end", {Real(vb)});
        const uint8_t* n = VertexBuffer_GetByIndex(vb)->data;
        EXPECT_EQ(FloatAt(n), 1.0f) << validating;
        EXPECT_EQ(FloatAt(n + 4), 2.0f) << validating;
        EXPECT_EQ(FloatAt(n + 8), 3.0f) << validating;
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(VertexBufferBuiltins, ByteBufferCopiesBothWays)
{
    RuntimeErrorTrap trap;
    int32_t format = Format24();
    int32_t vb = Filled(format, 4);
    // Vertex buffer -> byte buffer, whole and in part.
    int32_t whole = static_cast<int32_t>(CallReal("buffer_create_from_vertex_buffer", {Real(vb), Real(buffer_grow), Real(1)}));
    IBuffer* w = Buffer_Get(whole);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->size, 96);
    EXPECT_EQ(std::memcmp(w->data, VertexBuffer_GetByIndex(vb)->data, 96), 0);
    int32_t part = static_cast<int32_t>(
        CallReal("buffer_create_from_vertex_buffer_ext", {Real(vb), Real(buffer_fixed), Real(1), Real(2), Real(5)}));
    ASSERT_NE(Buffer_Get(part), nullptr);
    EXPECT_EQ(Buffer_Get(part)->size, 48);
    EXPECT_EQ(FloatAt(Buffer_Get(part)->data), 2.0f);
    int32_t dest = static_cast<int32_t>(CallReal("buffer_create", {Real(100), Real(buffer_fixed), Real(1)}));
    CallReal("buffer_copy_from_vertex_buffer", {Real(vb), Real(1), Real(1), Real(dest), Real(4)});
    EXPECT_EQ(FloatAt(Buffer_Get(dest)->data + 4), 1.0f);
    EXPECT_FALSE(trap.Reported());

    // Byte buffer -> vertex buffer: the used bytes, then a range.
    int32_t back = static_cast<int32_t>(CallReal("vertex_create_buffer_from_buffer", {Real(whole), Real(format)}));
    const VertexBuffer* b = VertexBuffer_GetByIndex(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->capacity, 256u);
    EXPECT_EQ(b->vertexCount, 4);
    EXPECT_EQ(b->contentsFormatId, format);
    EXPECT_EQ(b->buildingFormatId, -1);
    EXPECT_EQ(std::memcmp(b->data, w->data, 96), 0);
    // Only the used bytes are taken, and only whole vertices are counted of them.
    int32_t partUsed = static_cast<int32_t>(CallReal("buffer_create", {Real(64), Real(buffer_grow), Real(1)}));
    for (int i = 0; i < 30; ++i) CallReal("buffer_write", {Real(partUsed), Real(buffer_u8), Real(i)});
    ASSERT_EQ(Buffer_Get(partUsed)->usedSize, 30);
    const VertexBuffer* pb = VertexBuffer_GetByIndex(
        static_cast<int32_t>(CallReal("vertex_create_buffer_from_buffer", {Real(partUsed), Real(format)})));
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->vertexCount, 1);
    EXPECT_EQ(pb->writeOffset, 30u);
    int32_t ranged = static_cast<int32_t>(
        CallReal("vertex_create_buffer_from_buffer_ext", {Real(whole), Real(format), Real(24), Real(2)}));
    const VertexBuffer* rb = VertexBuffer_GetByIndex(ranged);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->capacity, 48u);
    EXPECT_EQ(rb->vertexCount, 2);
    EXPECT_EQ(FloatAt(rb->data), 1.0f);
    // A fixed source stops at its end: the missing vertex stays zero.
    int32_t tail = static_cast<int32_t>(
        CallReal("vertex_create_buffer_from_buffer_ext", {Real(whole), Real(format), Real(72), Real(2)}));
    const VertexBuffer* tb = VertexBuffer_GetByIndex(tail);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(FloatAt(tb->data), 3.0f);
    EXPECT_EQ(FloatAt(tb->data + 24), 0.0f);
    // A wrap source is read around its end.
    int32_t ring = static_cast<int32_t>(CallReal("buffer_create", {Real(96), Real(buffer_wrap), Real(1)}));
    std::memcpy(Buffer_Get(ring)->data, w->data, 96);
    int32_t wrapped = static_cast<int32_t>(
        CallReal("vertex_create_buffer_from_buffer_ext", {Real(ring), Real(format), Real(72 + 96), Real(2)}));
    ASSERT_NE(VertexBuffer_GetByIndex(wrapped), nullptr);
    EXPECT_EQ(FloatAt(VertexBuffer_GetByIndex(wrapped)->data), 3.0f);
    EXPECT_EQ(U32At(VertexBuffer_GetByIndex(wrapped)->data + 24 + 12), 0x7F0000FFu); // vertex 0's colour
    // The copy draws like a written buffer.
    CallReal("vertex_submit", {Real(back), Real(GR_PRIM_TRIANGLELIST), Real(-1)});
    EXPECT_EQ(GR_Batch_Info().count, 3); // its four vertices hold one whole triangle
    EXPECT_FALSE(trap.Reported());

    // Frozen buffers cannot be copied out; bad formats and counts are refused.
    CallReal("vertex_freeze", {Real(vb)});
    CallReal("buffer_create_from_vertex_buffer", {Real(vb), Real(buffer_grow), Real(1)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("Can't create buffer from frozen vertex buffer."));
    int32_t empty = Format({});
    struct Case
    {
        const char* call;
        std::vector<ScriptValue> args;
        const char* message;
    };
    const Case refused[] = {
        {"vertex_create_buffer_from_buffer", {Real(whole), Real(empty)},
         "vertex_create_buffer_from_buffer: vertex format has no elements"},
        {"vertex_create_buffer_from_buffer_ext", {Real(whole), Real(format), Real(0), Real(-3)},
         "vertex_create_buffer_from_buffer_ext: Illegal vertex count"},
        {"vertex_create_buffer_from_buffer", {Real(77), Real(format)},
         "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer_ext", {Real(whole), Real(0x1000099), Real(0), Real(1)},
         "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"},
    };
    for (const Case& c : refused)
    {
        trap.Next();
        EXPECT_EQ(CallReal(c.call, c.args), -1) << c.call;
        EXPECT_THAT(trap.LastReport(), HasSubstr(c.message)) << c.call;
    }
}

TEST_F(VertexBufferBuiltins, FastWritesIntoACopyOfAByteBufferGoOnFromItsEnd)
{
    // A vertex buffer made from a byte buffer holds its vertices written: the fast set's
    // writes, the first through the table and the rest through the buffer at hand, go after
    // them, and the count, the end and a submit see the new vertices.
    int32_t format = Format24();
    int32_t whole = static_cast<int32_t>(
        CallReal("buffer_create_from_vertex_buffer", {Real(Filled(format, 4)), Real(buffer_grow), Real(1)}));
    struct Case
    {
        const char* call;
        std::vector<ScriptValue> args;
        int32_t copied; // vertices copied
        float lastX;    // the last copied vertex's x
    };
    const Case cases[] = {
        {"vertex_create_buffer_from_buffer", {Real(whole), Real(format)}, 4, 3.0f},
        {"vertex_create_buffer_from_buffer_ext", {Real(whole), Real(format), Real(24), Real(2)}, 2, 2.0f},
    };
    VertexBuffer_SelectWriters(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        int32_t vb = static_cast<int32_t>(CallReal(c.call, c.args));
        const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
        ASSERT_NE(b, nullptr);
        Vertex24(vb, 40.0f);
        Vertex24(vb, 41.0f);
        EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), c.copied + 2);
        EXPECT_EQ(b->writeOffset, static_cast<uint32_t>(c.copied + 2) * 24u);
        ASSERT_GE(b->capacity, b->writeOffset);
        EXPECT_EQ(FloatAt(b->data + (c.copied - 1) * 24), c.lastX); // the copy stays
        EXPECT_EQ(FloatAt(b->data + c.copied * 24), 40.0f);
        EXPECT_EQ(U32At(b->data + (c.copied + 1) * 24 + 12), 0x7F0000FFu);
        EXPECT_EQ(FloatAt(b->data + (c.copied + 1) * 24 + 20), 0.75f);
        GR_Batch_Flush();
        CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_POINTLIST), Real(-1)});
        EXPECT_EQ(GR_Batch_Info().count, c.copied + 2);
        CallReal("vertex_delete_buffer", {Real(vb)});
    }
}

TEST_F(VertexBufferBuiltins, DeletedSlotsAreReusedAndTheTableDoubles)
{
    for (int i = 0; i < 33; ++i) ASSERT_EQ(CallReal("vertex_create_buffer_ext", {Real(0)}), i);
    CallReal("vertex_delete_buffer", {Real(4)});
    EXPECT_EQ(VertexBuffer_GetByIndex(4), nullptr);
    EXPECT_EQ(VertexBuffer_GetByIndex(64), nullptr);
    EXPECT_EQ(CallReal("vertex_create_buffer", {}), 4);
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {Real(4)}), 32768);
}

TEST_F(VertexBufferBuiltins, WritersFollowABufferDeletedAndRemadeInItsSlot)
{
    // The writers keep the buffer they used last at hand: a deleted buffer must not be
    // written again, and a new buffer in its slot receives the next writes.
    int32_t format = Format24();
    for (bool validating : {true, false})
    {
        SCOPED_TRACE(validating ? "validating" : "fast");
        VertexBuffer_SelectWriters(validating);
        int32_t first = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(first), Real(format)});
        Vertex24(first, 1.0f);
        CallReal("vertex_delete_buffer", {Real(first)});
        {
            RuntimeErrorTrap trap;
            CallReal("vertex_position_3d", {Real(first), Real(9), Real(9), Real(9)});
            EXPECT_EQ(trap.Reported(), validating);
        }
        int32_t second = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        ASSERT_EQ(second, first);
        CallReal("vertex_begin", {Real(second), Real(format)});
        Vertex24(second, 5.0f);
        CallReal("vertex_end", {Real(second)});
        const VertexBuffer* b = VertexBuffer_GetByIndex(second);
        EXPECT_EQ(b->vertexCount, 1);
        EXPECT_EQ(b->writeOffset, 24u);
        EXPECT_EQ(FloatAt(b->data), 5.0f);
        CallReal("vertex_delete_buffer", {Real(second)});
    }
}

TEST_F(VertexBufferBuiltins, ColourAlphaAndByteValuesInBothWriterSets)
{
    // colour, then four bytes (blend indices are kept as a texture coordinate).
    CallReal("vertex_format_begin", {});
    CallReal("vertex_format_add_colour", {});
    CallReal("vertex_format_add_custom", {Real(VERTEX_TYPE_UBYTE4), Real(VERTEX_USAGE_BLENDINDICES)});
    int32_t bytes = static_cast<int32_t>(CallReal("vertex_format_end", {}));
    struct Case
    {
        double colour, alpha;
        uint32_t expect;
    };
    const Case cases[] = {{0x123456, 1.0, 0xFF123456u},   {0xFF123456, 0.5, 0x7F123456u}, {0x10, -0.5, 0x10u},
                          {0x10, 1.0039, 0xFF000010u},    {0x10, 0.999, 0xFE000010u},     {0x10, -3.0, 0x10u}};
    for (bool validating : {true, false})
    {
        VertexBuffer_SelectWriters(validating);
        int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(vb), Real(bytes)});
        for (const Case& c : cases)
        {
            CallReal("vertex_colour", {Real(vb), Real(c.colour), Real(c.alpha)});
            CallReal("vertex_ubyte4", {Real(vb), Real(0x101), Real(2), Real(-1), Real(255)});
        }
        // vertex_argb keeps all 32 bits, an alpha byte of 0x80 and above too.
        CallReal("vertex_argb", {Real(vb), Real(0xC0804020u)});
        CallReal("vertex_ubyte4", {Real(vb), Real(0x101), Real(2), Real(-1), Real(255)});
        CallReal("vertex_end", {Real(vb)});
        const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
        ASSERT_EQ(b->vertexCount, 7) << validating;
        EXPECT_EQ(U32At(b->data + 8 * 6), 0xC0804020u) << validating;
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            EXPECT_EQ(U32At(b->data + 8 * i), cases[i].expect) << i << " " << validating;
            EXPECT_EQ(U32At(b->data + 8 * i + 4), 0xFFFF0201u) << i << " " << validating;
        }
    }
}

TEST_F(VertexBufferBuiltins, FastWritesAreCountedIntoVerticesWhereverTheCountIsRead)
{
    // The fast writers count their elements as they go; the vertex count is whole wherever it
    // is read: the count built-in, the end, a submit, a freeze, and a new begin starts again.
    int32_t format = Format24();
    VertexBuffer_SelectWriters(false);
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(vb), Real(format)});
    const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
    for (int i = 0; i < 2; ++i) Vertex24(vb, static_cast<float>(i));
    CallReal("vertex_position_3d", {Real(vb), Real(7), Real(8), Real(9)});
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 2);
    EXPECT_EQ(b->elementIndex, 1);
    CallReal("vertex_colour", {Real(vb), Real(0xFF), Real(1)});
    CallReal("vertex_texcoord", {Real(vb), Real(0), Real(1)});
    CallReal("vertex_position_3d", {Real(vb), Real(1), Real(1), Real(1)});
    CallReal("vertex_end", {Real(vb)});
    EXPECT_EQ(b->vertexCount, 3);
    EXPECT_EQ(b->elementIndex, 1);
    EXPECT_EQ(b->writeOffset, 3 * 24u + 12u);
    EXPECT_EQ(FloatAt(b->data + 2 * 24 + 8), 9.0f);

    // Writes after the end go on counting; the submit and the freeze see them.
    CallReal("vertex_colour", {Real(vb), Real(0xFF), Real(1)});
    CallReal("vertex_texcoord", {Real(vb), Real(0), Real(1)});
    CallReal("vertex_submit", {Real(vb), Real(GR_PRIM_POINTLIST), Real(-1)});
    EXPECT_EQ(b->vertexCount, 4);
    EXPECT_EQ(GR_Batch_Info().count, 4);
    Vertex24(vb, 5.0f);
    CallReal("vertex_freeze", {Real(vb)});
    ASSERT_TRUE(b->frozen);
    EXPECT_EQ(b->vertexCount, 5);
    EXPECT_EQ(device.buffersCreated.back().byteWidth, 5u * 24u);

    // A new begin starts from nothing; a buffer never begun has no elements to a vertex.
    int32_t other = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(other), Real(format)});
    Vertex24(other, 1.0f);
    CallReal("vertex_begin", {Real(other), Real(format)});
    CallReal("vertex_position_3d", {Real(other), Real(1), Real(1), Real(1)});
    EXPECT_EQ(CallReal("vertex_get_number", {Real(other)}), 0);
    EXPECT_EQ(VertexBuffer_GetByIndex(other)->writeOffset, 12u);
    int32_t raw = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    for (int i = 0; i < 5; ++i) CallReal("vertex_float1", {Real(raw), Real(i)});
    EXPECT_EQ(CallReal("vertex_get_number", {Real(raw)}), 0);
    EXPECT_EQ(VertexBuffer_GetByIndex(raw)->elementIndex, 5);
    EXPECT_EQ(VertexBuffer_GetByIndex(raw)->writeOffset, 20u);
}

TEST_F(VertexBufferBuiltins, BufferIdsOfEveryRealSpellingReachTheirBuffer)
{
    // The writers keep the id of the buffer they wrote last; ids that name the same slot in
    // another way (a negative zero, a fraction) and a switch between two buffers write where
    // the table says, in both sets. A write outside begin..end fails in the validating set.
    int32_t format = Format24();
    for (bool validating : {true, false})
    {
        SCOPED_TRACE(validating ? "validating" : "fast");
        VertexBuffer_SelectWriters(validating);
        int32_t first = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        int32_t second = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        ASSERT_EQ(first, 0);
        for (int32_t vb : {first, second}) CallReal("vertex_begin", {Real(vb), Real(format)});
        CallReal("vertex_position_3d", {Real(-0.0), Real(1), Real(2), Real(3)});
        CallReal("vertex_position_3d", {Real(second), Real(4), Real(5), Real(6)});
        CallReal("vertex_colour", {Real(0.75), Real(0x10), Real(1)});
        CallReal("vertex_colour", {Real(second), Real(0x20), Real(1)});
        CallReal("vertex_texcoord", {Real(first), Real(0), Real(0)});
        CallReal("vertex_texcoord", {Real(second + 0.5), Real(0), Real(0)});
        for (int32_t vb : {first, second}) CallReal("vertex_end", {Real(vb)});
        const VertexBuffer* a = VertexBuffer_GetByIndex(first);
        const VertexBuffer* c = VertexBuffer_GetByIndex(second);
        EXPECT_EQ(a->vertexCount, 1);
        EXPECT_EQ(c->vertexCount, 1);
        EXPECT_EQ(FloatAt(a->data), 1.0f);
        EXPECT_EQ(FloatAt(c->data), 4.0f);
        EXPECT_EQ(U32At(a->data + 12), 0xFF000010u);
        EXPECT_EQ(U32At(c->data + 12), 0xFF000020u);

        RuntimeErrorTrap trap;
        CallReal("vertex_position_3d", {Real(first), Real(1), Real(2), Real(3)});
        if (validating)
            EXPECT_THAT(trap.LastReport(),
                        HasSubstr("VERTEX BUILDER: Must use vertex_begin() before writing to buffer"));
        else
            EXPECT_EQ(a->writeOffset, 36u);
        for (int32_t vb : {first, second}) CallReal("vertex_delete_buffer", {Real(vb)});
    }
}

TEST_F(VertexBufferBuiltins, ColourAlphaEdgesInBothWriterSets)
{
    // trunc(alpha * 255) kept within a byte: not a number and the infinities, the values
    // next to 0 and 255, and a colour above 24 bits.
    CallReal("vertex_format_begin", {});
    CallReal("vertex_format_add_colour", {});
    int32_t colours = static_cast<int32_t>(CallReal("vertex_format_end", {}));
    struct Case
    {
        double colour, alpha;
        uint32_t expect;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{0x10, std::nan(""), 0x10u},          {0x10, inf, 0xFF000010u},
                          {0x10, -inf, 0x10u},                  {0x10, 1.0 / 255.0, 0x01000010u},
                          {0x10, 0.9999, 0xFE000010u},          {0x10, -0.001, 0x10u},
                          {0x10, 255.0 / 255.0, 0xFF000010u},   {0x1ABCDEF, 1e30, 0xFFABCDEFu},
                          {4294967295.0, 0.0, 0x00FFFFFFu},     {-0.0, 0.5, 0x7F000000u}};
    for (bool validating : {true, false})
    {
        VertexBuffer_SelectWriters(validating);
        int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(vb), Real(colours)});
        for (const Case& c : cases) CallReal("vertex_colour", {Real(vb), Real(c.colour), Real(c.alpha)});
        CallReal("vertex_end", {Real(vb)});
        const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
        ASSERT_EQ(b->vertexCount, static_cast<int32_t>(std::size(cases))) << validating;
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(U32At(b->data + 4 * i), cases[i].expect) << i << " " << validating;
    }
}

TEST_F(VertexBufferBuiltins, RepeatedAndChangedColourPairsInBothWriterSets)
{
    // Runs of one colour and alpha, then a change of only the alpha, only the colour, a zero
    // of the other sign, an out-of-range colour and integer arguments between repeats: every
    // colour is packed from its own pair, never from the pair before it.
    CallReal("vertex_format_begin", {});
    CallReal("vertex_format_add_colour", {});
    int32_t colours = static_cast<int32_t>(CallReal("vertex_format_end", {}));
    struct Case
    {
        ScriptValue colour, alpha;
        uint32_t expect;
    };
    const Case cases[] = {{Real(0.0), Real(0.0), 0x00000000u},   {Real(0x10), Real(1), 0xFF000010u},
                          {Real(0x10), Real(1), 0xFF000010u},    {Real(0x10), Real(0.5), 0x7F000010u},
                          {Real(0x20), Real(0.5), 0x7F000020u},  {Real(0x20), Real(0.5), 0x7F000020u},
                          {Real(-2), Real(0.5), 0x7FFFFFFEu},    {Real(0x20), Real(0.5), 0x7F000020u},
                          {Real(0.0), Real(0.5), 0x7F000000u},   {Real(-0.0), Real(0.5), 0x7F000000u},
                          {Int32(0x30), Real(0.5), 0x7F000030u}, {Real(0x30), Int32(1), 0xFF000030u},
                          {Real(0x30), Real(0.5), 0x7F000030u},  {Real(0x30), Real(0.0), 0x00000030u},
                          {Real(0.0), Real(0.0), 0x00000000u}};
    for (bool validating : {true, false})
    {
        VertexBuffer_SelectWriters(validating);
        int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        CallReal("vertex_begin", {Real(vb), Real(colours)});
        for (const Case& c : cases) CallReal("vertex_colour", {Real(vb), c.colour, c.alpha});
        CallReal("vertex_end", {Real(vb)});
        const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
        ASSERT_EQ(b->vertexCount, static_cast<int32_t>(std::size(cases))) << validating;
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(U32At(b->data + 4 * i), cases[i].expect) << i << " " << validating;
    }
}

TEST_F(VertexBufferBuiltins, NewColourPairsOutOfOrderAndIntoAnotherBufferAreWrittenOnce)
{
    // A colour pair not seen before, written where the common case does not apply (out of the
    // format's order, or into a buffer other than the last one written), is packed and written
    // once: one out-of-order warning, its element filled, and the same pair written again in
    // order lands in its own element.
    RuntimeErrorTrap trap;
    int32_t format = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    auto count = [](const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    for (bool validating : {true, false})
    {
        VertexBuffer_SelectWriters(validating);
        int32_t first = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        int32_t second = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
        for (int32_t vb : {first, second}) CallReal("vertex_begin", {Real(vb), Real(format)});
        trap.console.Clear();
        if (validating)
        {
            CallReal("vertex_colour", {Real(first), Real(0x123456), Real(0.25)});
            EXPECT_EQ(count(trap.console.Text(), "warning - vertex_colour - vertex buffer is being filled out of order"),
                      1);
            CallReal("vertex_position", {Real(first), Real(1), Real(2)});
        }
        else
        {
            CallReal("vertex_position", {Real(first), Real(1), Real(2)});
            CallReal("vertex_colour", {Real(first), Real(0x123456), Real(0.25)});
        }
        CallReal("vertex_position", {Real(first), Real(3), Real(4)});
        CallReal("vertex_colour", {Real(first), Real(0x123456), Real(0.25)});
        CallReal("vertex_position", {Real(second), Real(5), Real(6)});
        CallReal("vertex_colour", {Real(second), Real(0x654321), Real(1)}); // new pair, other buffer
        CallReal("vertex_position", {Real(first), Real(7), Real(8)});
        CallReal("vertex_colour", {Real(first), Real(0x654321), Real(1)}); // back to the first
        for (int32_t vb : {first, second}) CallReal("vertex_end", {Real(vb)});
        EXPECT_FALSE(trap.Reported()) << validating;
        ASSERT_EQ(CallReal("vertex_get_number", {Real(first)}), 3) << validating;
        ASSERT_EQ(CallReal("vertex_get_number", {Real(second)}), 1) << validating;
        const uint8_t* a = VertexBuffer_GetByIndex(first)->data;
        const uint8_t* c = VertexBuffer_GetByIndex(second)->data;
        const float xs[] = {1, 3, 7};
        const uint32_t colours[] = {0x3F123456u, 0x3F123456u, 0xFF654321u};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(FloatAt(a + 12 * i), xs[i]) << i << " " << validating;
            EXPECT_EQ(U32At(a + 12 * i + 8), colours[i]) << i << " " << validating;
        }
        EXPECT_EQ(FloatAt(c), 5.0f) << validating;
        EXPECT_EQ(U32At(c + 8), 0xFF654321u) << validating;
        if (!validating)
        {
            EXPECT_EQ(trap.console.Text().find("warning"), std::string::npos);
        }
        for (int32_t vb : {first, second}) CallReal("vertex_delete_buffer", {Real(vb)});
    }
}

TEST_F(VertexBufferBuiltins, ValidatingWritesFollowSwitchedSetsGrowthAndADeletedFormat)
{
    // The validating writers' next write is prepared from the buffer's state: after fast
    // writes in the same vertex run (a switch of sets), after a growth moved the block, and
    // after the building format was deleted between two elements of a vertex.
    RuntimeErrorTrap trap;
    int32_t format = Format24();
    int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer_ext", {Real(10)}));
    CallReal("vertex_begin", {Real(vb), Real(format)});
    Vertex24(vb, 1.0f);
    VertexBuffer_SelectWriters(false);
    CallReal("vertex_position_3d", {Real(vb), Real(7), Real(8), Real(9)}); // at 24, offset now 36
    VertexBuffer_SelectWriters(true);
    for (int i = 0; i < 20; ++i) Vertex24(vb, static_cast<float>(10 + i)); // grows past 256 bytes
    const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
    EXPECT_GT(b->capacity, 256u);
    EXPECT_EQ(b->writeOffset, 36u + 20 * 24u);
    EXPECT_EQ(FloatAt(b->data + 24), 7.0f);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(FloatAt(b->data + 36 + 24 * i), 10.0f + i) << i;
        EXPECT_EQ(U32At(b->data + 36 + 24 * i + 12), 0x7F0000FFu) << i;
        EXPECT_EQ(FloatAt(b->data + 36 + 24 * i + 20), 0.75f) << i;
    }
    CallReal("vertex_end", {Real(vb)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 21);

    CallReal("vertex_begin", {Real(vb), Real(format)});
    CallReal("vertex_position_3d", {Real(vb), Real(1), Real(2), Real(3)});
    CallReal("vertex_format_delete", {Real(format)});
    CallReal("vertex_colour", {Real(vb), Real(0x0000FF), Real(0.5)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("VERTEX BUILDER: vertex format invalid"));
    EXPECT_EQ(b->writtenMask, 1u);
    EXPECT_EQ(U32At(b->data + 12), 0x7F0000FFu); // the first run's colour, not overwritten

    // Half a vertex written in order cannot end either; the rest of it then completes it.
    int32_t again = Format24();
    CallReal("vertex_begin", {Real(vb), Real(again)});
    trap.Next();
    CallReal("vertex_position_3d", {Real(vb), Real(4), Real(5), Real(6)});
    CallReal("vertex_end", {Real(vb)});
    EXPECT_THAT(trap.LastReport(), HasSubstr("Must finish writing vertex before end."));
    EXPECT_EQ(b->writtenMask, 1u);
    trap.Next();
    CallReal("vertex_colour", {Real(vb), Real(0x00FF00), Real(1)});
    CallReal("vertex_texcoord", {Real(vb), Real(0.5), Real(0.5)});
    CallReal("vertex_end", {Real(vb)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 1);
    EXPECT_EQ(U32At(b->data + 12), 0xFF00FF00u);
}

namespace
{
// The built-ins the conversion tests' code calls. Each game load clears the built-in table that
// the next one resolves names through, so they are registered again where they are missing.
void RegisterConversionCodeBuiltins()
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    testbuffers::RegisterOnce();
    if (!Function_Find("vertex_begin", &id)) VertexBuffer_Register();
}
} // namespace

// A later argument that is a script object runs its valueOf while the built-in converts it,
// and that script deletes the vertex buffer whose bytes are to be copied or drawn: the built-in
// finds the vertex buffer gone and reports it, in place of reading the freed bytes.
TEST_F(VertexBufferBuiltins, AVertexBufferDeletedWhileALaterArgumentIsConvertedIsReportedAndNotRead)
{
    struct Case
    {
        const char* what;
        const char* later; // pushes the arguments after the object
        const char* call;  // pushes the arguments before it (%VB% the vertex buffer) and calls
        const char* report;
    } cases[] = {
        {"buffer_copy_from_vertex_buffer's destination offset", "",
         "push.d 0\n conv.d.v\n push.d 2\n conv.d.v\n push.d 0\n conv.d.v\n push.d %VB%\n conv.d.v\n"
         " call.i buffer_copy_from_vertex_buffer 5\n",
         "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
        {"buffer_create_from_vertex_buffer's type", "push.d 1\n conv.d.v\n",
         "push.d %VB%\n conv.d.v\n call.i buffer_create_from_vertex_buffer 3\n",
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {"vertex_submit's primitive", "push.d -1\n conv.d.v\n",
         "push.d %VB%\n conv.d.v\n call.i vertex_submit 3\n",
         "vertex_submit: Illegal vertex buffer specified."},
    };
    const int32_t format = Format24();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RegisterConversionCodeBuiltins();
        const int32_t vb = Filled(format, 2);
        const int32_t dest =
            static_cast<int32_t>(CallReal("buffer_create", {Real(64), Real(buffer_grow), Real(1)}));
        ASSERT_EQ(dest, 0);
        const std::string source = ReplaceAll(std::string(R"(
.code convert
.script convert
    push.d %VB%
    conv.d.v
    call.i vertex_delete_buffer 1
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code main
    )") + c.later + R"(
)" + PushObjectWithMethod("valueOf") + R"(    )" + c.call +
                                                  R"(
    ret.v
)",
                                              "%VB%", std::to_string(vb));
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run("main");
            EXPECT_TRUE(r.Is(ValueKind::Real) || r.Is(ValueKind::Undefined));
            ScriptValue_Release(&r);
            EXPECT_THAT(trap.LastReport(), HasSubstr(c.report));
            EXPECT_EQ(VertexBuffer_GetByIndex(vb), nullptr);
        }
        TestScriptObjects_FreeAll();
        testbuffers::ResetAll();
    }
}

// A later argument of a creation from a byte buffer runs its valueOf, which deletes that byte
// buffer: the creation reports the buffer gone and makes nothing, in place of copying freed bytes.
TEST_F(VertexBufferBuiltins, AByteBufferDeletedWhileALaterArgumentIsConvertedIsReportedAndNotRead)
{
    struct Case
    {
        const char* what;
        const char* later; // pushes the arguments after the object
        const char* call;  // pushes the arguments before it and calls
        const char* name;
    } cases[] = {
        {"the format", "", "push.d %BUF%\n conv.d.v\n call.i vertex_create_buffer_from_buffer 2\n",
         "vertex_create_buffer_from_buffer"},
        {"the _ext form's format", "push.d 1\n conv.d.v\n push.d 0\n conv.d.v\n",
         "push.d %BUF%\n conv.d.v\n call.i vertex_create_buffer_from_buffer_ext 4\n",
         "vertex_create_buffer_from_buffer_ext"},
        {"the _ext form's offset", "push.d 1\n conv.d.v\n",
         "push.d %FMT%\n conv.d.v\n push.d %BUF%\n conv.d.v\n call.i vertex_create_buffer_from_buffer_ext "
         "4\n",
         "vertex_create_buffer_from_buffer_ext"},
        {"the _ext form's count", "",
         "push.d 0\n conv.d.v\n push.d %FMT%\n conv.d.v\n push.d %BUF%\n conv.d.v\n"
         " call.i vertex_create_buffer_from_buffer_ext 4\n",
         "vertex_create_buffer_from_buffer_ext"},
    };
    const int32_t format = Format24();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RegisterConversionCodeBuiltins();
        const int32_t bytes =
            static_cast<int32_t>(CallReal("buffer_create", {Real(4096), Real(buffer_grow), Real(1)}));
        CallReal("buffer_fill", {Real(bytes), Real(0), Real(buffer_u8), Real(7), Real(4096)});
        std::string source = std::string(R"(
.code convert
.script convert
    push.d %BUF%
    conv.d.v
    call.i buffer_delete 1
    popz.v
    push.d %FMT%
    conv.d.v
    ret.v
.code main
    )") + c.later + "\n" + PushObjectWithMethod("valueOf") +
                             "    " + c.call + "\n    ret.v\n";
        source =
            ReplaceAll(ReplaceAll(source, "%BUF%", std::to_string(bytes)), "%FMT%", std::to_string(format));
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run("main");
            EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == -1.0);
            ScriptValue_Release(&r);
            EXPECT_THAT(trap.LastReport(),
                        HasSubstr(std::string(c.name) + ": specified buffer doesn't exists"));
            EXPECT_EQ(VertexBuffer_GetByIndex(0), nullptr);
        }
        TestScriptObjects_FreeAll();
        testbuffers::ResetAll();
    }
}

namespace
{
// The vertex buffer built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(VertexBufferBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "vertex_create_buffer_ext vertex_end vertex_get_buffer_size", testvalues::Real(0)));
}
} // namespace

namespace
{
// The vertex writers handed one value fewer than they read, in a block of exactly that many (as
// a function value's call hands them over): the writer's own count error is reported and no
// value is read. Before, the writer converted the values, reading past the block for the last.
TEST_F(VertexBufferBuiltins, WritersCalledWithTooFewArgumentsReportTheirCountError)
{
    RuntimeErrorTrap trap;
    std::istringstream names("vertex_position vertex_position_3d vertex_colour vertex_color vertex_argb "
                             "vertex_texcoord vertex_normal vertex_float1 vertex_float2 vertex_float3 "
                             "vertex_float4 vertex_ubyte4");
    for (std::string name; names >> name;)
    {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(name.c_str(), &id)) << name;
        trap.Next();
        ScriptValue r = testbuiltins::CallRowWithOwnBlock(
            nullptr, name.c_str(),
            std::vector<ScriptValue>(static_cast<size_t>(BuiltinFunctions[id].argumentCount - 1), Real(0)));
        ScriptValue_Release(&r);
        EXPECT_NE(trap.LastReport().find("VERTEX BUILDER: Illegal argument count"), std::string::npos)
            << name << ": " << trap.LastReport();
    }
}
} // namespace

namespace
{
// vertex_begin handed, for a buffer that exists, one value fewer than it reads: the call reports the
// count and begins nothing. Before, it read the format past the passed values.
TEST_F(VertexBufferBuiltins, BeginOfALiveBufferWithTooFewArgumentsReportsTheCount)
{
    const double vb = CallReal("vertex_create_buffer", {});
    ASSERT_GE(vb, 0);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "vertex_begin", Real(vb)));
    EXPECT_EQ(VertexBuffer_GetByIndex(static_cast<int32_t>(vb))->buildingFormatId, -1);
}
} // namespace

namespace
{
// The fast set handed, for a buffer being written, one value fewer than each of its built-ins
// reads, in a block of exactly that many (as a function value's call hands them over): the
// short count is reported and nothing is read or written.
TEST_F(VertexBufferBuiltins, FastSetCalledWithTooFewArgumentsReportsTheCount)
{
    const int32_t vb = static_cast<int32_t>(CallReal("vertex_create_buffer", {}));
    CallReal("vertex_begin", {Real(vb), Real(Format24())});
    VertexBuffer_SelectWriters(false);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "vertex_position vertex_position_3d vertex_colour vertex_color vertex_argb vertex_texcoord "
        "vertex_normal "
        "vertex_float1 vertex_float2 vertex_float3 vertex_float4 vertex_ubyte4 vertex_freeze vertex_submit",
        Real(vb)));
    const VertexBuffer* b = VertexBuffer_GetByIndex(vb);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->frozen);
    EXPECT_EQ(CallReal("vertex_get_number", {Real(vb)}), 0.0);
    EXPECT_EQ(b->writeOffset, 0u);
}
} // namespace
