// The buffer table and the buffer built-ins, called by name through the built-in table.
#include "Files/Buffer/Buffer_Manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Function/Function_Misc.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Console.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuffers::Call;
using testbuffers::CallReal;
using testbuffers::CallText;

namespace
{
class BufferBuiltins : public ::testing::Test
{
  protected:
    void TearDown() override { testbuffers::ResetAll(); }

    int32_t Create(int32_t size, int32_t kind, int32_t alignment = 1)
    {
        return static_cast<int32_t>(CallReal("buffer_create", {Real(size), Real(kind), Real(alignment)}));
    }
    // Writes bytes one by one as u8.
    void WriteBytes(int32_t b, const std::string& bytes)
    {
        for (unsigned char c : bytes)
            CallReal("buffer_write", {Real(b), Real(buffer_u8), Real(c)});
    }
    std::string Contents(int32_t b)
    {
        IBuffer* buffer = Buffer_Get(b);
        return buffer ? std::string(reinterpret_cast<char*>(buffer->data), static_cast<size_t>(buffer->size))
                      : "<no buffer>";
    }
};
} // namespace

TEST_F(BufferBuiltins, IndicesStartAtZeroAreReusedAndTheTableDoubles)
{
    EXPECT_EQ(Create(8, buffer_grow), 0);
    CallReal("buffer_delete", {Real(0)});
    EXPECT_EQ(Buffer_Get(0), nullptr);
    EXPECT_EQ(Create(8, buffer_grow), 0);
    EXPECT_EQ(BufferTableCapacity, 32);
    for (int32_t i = 1; i < 32; ++i)
        ASSERT_EQ(Create(1, buffer_fixed), i);
    EXPECT_EQ(BufferTableCapacity, 32);
    EXPECT_EQ(Create(1, buffer_fixed), 32); // the 33rd live buffer
    EXPECT_EQ(BufferTableCapacity, 64);
    EXPECT_EQ(Buffer_CountLive(), 33);
    CallReal("buffer_delete", {Real(5)});
    EXPECT_EQ(Create(1, buffer_fixed), 5);
}

TEST_F(BufferBuiltins, TheLowestFreeIndexIsTakenAfterDeletesInAnyOrderAndAfterAnUnknownKind)
{
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_EQ(Create(4, buffer_fixed), i);
    CallReal("buffer_delete", {Real(4)});
    CallReal("buffer_delete", {Real(1)});
    EXPECT_EQ(Create(4, buffer_fixed), 1);
    EXPECT_EQ(Create(4, buffer_fixed), 4);
    EXPECT_EQ(Create(4, buffer_fixed), 6);
    CallReal("buffer_delete", {Real(0)});
    CallReal("buffer_delete", {Real(6)});
    EXPECT_EQ(Create(4, buffer_fixed), 0);
    {
        RuntimeErrorTrap trap;
        int32_t unknown = Buffer_Create(4, 7, 1); // reported; its slot stays empty
        EXPECT_TRUE(trap.Reported());
        EXPECT_EQ(unknown, 6);
        EXPECT_EQ(Buffer_Get(unknown), nullptr);
    }
    EXPECT_EQ(Create(4, buffer_fixed), 6);
    EXPECT_EQ(Create(4, buffer_fixed), 7);
    EXPECT_EQ(Buffer_CountLive(), 8);
}

TEST_F(BufferBuiltins, CreateChecksSizeAlignmentAndKind)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        int32_t size, kind, alignment;
        const char* error;    // null: none
        int32_t alignmentGot; // of the new buffer; 0: no buffer
    };
    const Case cases[] = {
        {16, buffer_grow, 0, "buffer_create: Illegal alignment size 0", 0},
        {16, buffer_grow, 1025, "buffer_create: Illegal alignment size 1025", 0},
        {-1, buffer_grow, 1, "buffer_create: Illegal size -1", 0},
        {16, 7, 1, "Unknown buffer type, should be one of buffer_fixed, buffer_grow", 0},
        {16, buffer_grow, 3, nullptr, 4},
        {16, buffer_wrap, 1024, nullptr, 1024},
        {0, buffer_fixed, 1, nullptr, 1},
        {4, buffer_fast, 1, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        double index = CallReal("buffer_create", {Real(c.size), Real(c.kind), Real(c.alignment)});
        if (c.error)
            EXPECT_NE(trap.LastReport().find(c.error), std::string::npos) << trap.LastReport();
        else
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        if (c.alignmentGot == 0)
        {
            EXPECT_FALSE(Buffer_Get(static_cast<int32_t>(index)));
            ScriptValue exists = Call("buffer_exists", {Real(index)});
            EXPECT_TRUE(exists.Is(ValueKind::Bool) && exists.real == 0.0) << c.size << " " << c.kind;
        }
        else
        {
            EXPECT_EQ(CallReal("buffer_get_alignment", {Real(index)}), c.alignmentGot);
            EXPECT_EQ(CallReal("buffer_get_type", {Real(index)}), c.kind);
            EXPECT_EQ(CallReal("buffer_get_size", {Real(index)}), c.size);
        }
    }
}

TEST_F(BufferBuiltins, ReadsPastTheEndReportAndGiveZero)
{
    RuntimeErrorTrap trap;
    int32_t empty = Create(0, buffer_fixed);
    EXPECT_EQ(CallReal("buffer_write", {Real(empty), Real(buffer_u8), Real(1)}), -2);
    EXPECT_EQ(CallReal("buffer_read", {Real(empty), Real(buffer_u8)}), 0.0);
    EXPECT_EQ(trap.LastReport().find("Attempting to read from outside the buffer, returning 0") !=
                  std::string::npos,
              true)
        << trap.LastReport();

    // A single-byte buffer reads past its end as 0 without a message.
    trap.Next();
    int32_t fast = Create(2, buffer_fast);
    EXPECT_EQ(CallReal("buffer_write", {Real(fast), Real(buffer_u8), Real(300)}), 0);
    EXPECT_EQ(CallReal("buffer_write", {Real(fast), Real(buffer_u16), Real(1)}), -4);
    EXPECT_EQ(CallReal("buffer_write", {Real(fast), Real(buffer_u8), Real(7)}), 0);
    EXPECT_EQ(CallReal("buffer_write", {Real(fast), Real(buffer_u8), Real(9)}), -2);
    EXPECT_EQ(Buffer_Get(fast)->usedSize, 2); // both bytes count as used
    CallReal("buffer_seek", {Real(fast), Real(buffer_seek_start), Real(0)});
    EXPECT_EQ(CallReal("buffer_read", {Real(fast), Real(buffer_u8)}), 300 % 256);
    EXPECT_EQ(CallReal("buffer_read", {Real(fast), Real(buffer_u8)}), 7);
    EXPECT_EQ(CallReal("buffer_read", {Real(fast), Real(buffer_u8)}), 0);
    EXPECT_FALSE(trap.Reported());

    // Peek past the end leaves the result undefined.
    int32_t fixed = Create(4, buffer_fixed);
    ScriptValue peek = Call("buffer_peek", {Real(fixed), Real(8), Real(buffer_u8)});
    EXPECT_TRUE(peek.Is(ValueKind::Undefined));
}

TEST_F(BufferBuiltins, BadIndicesAndCopiesOntoThemselves)
{
    RuntimeErrorTrap trap;
    int32_t a = Create(8, buffer_fixed);
    WriteBytes(a, "abcdefgh");
    struct Case
    {
        const char* name;
        std::vector<double> args;
        const char* error; // null: silent
    };
    const std::vector<Case> cases = {
        {"buffer_get_size", {9}, "Illegal Buffer Index 9"},
        {"buffer_get_size", {32}, "Illegal Buffer Index 32"}, // the table's first index past its end
        {"buffer_exists", {32}, nullptr},
        {"buffer_tell", {-1}, "Illegal Buffer Index -1"},
        {"buffer_copy", {3, 0, 4, 0, 0}, "Illegal Source Buffer Index 3"},
        {"buffer_copy", {0, 0, 4, 3, 0}, "Illegal Destination Buffer Index 3"},
        {"buffer_copy", {0, 0, 4, 0, 2}, "Source and Destination buffers can't be the same"},
        {"buffer_delete", {12}, nullptr},
        {"buffer_get_type", {12}, nullptr},
        {"buffer_get_alignment", {12}, nullptr},
        {"buffer_exists", {12}, nullptr},
        {"buffer_resize", {0, -1}, "buffer_resize: Illegal size -1"},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        std::vector<ScriptValue> args;
        for (double d : c.args)
            args.push_back(Real(d));
        ScriptValue result = Call(c.name, args);
        ScriptValue_Release(&result);
        if (c.error)
            EXPECT_NE(trap.LastReport().find(c.error), std::string::npos)
                << c.name << ": " << trap.LastReport();
        else
            EXPECT_FALSE(trap.Reported()) << c.name << ": " << trap.LastReport();
    }
    EXPECT_EQ(Contents(a), "abcdefgh"); // the refused copy and resize changed nothing
    // Other value kinds name no buffer and give -1 quietly; a number in text does, and a
    // string without text names none.
    trap.Next();
    EXPECT_EQ(CallReal("buffer_get_type", {Kind(ValueKind::Undefined)}), -1);
    EXPECT_EQ(CallReal("buffer_get_type", {Str("0")}), buffer_fixed);
    EXPECT_EQ(CallReal("buffer_get_type", {Str("zero")}), -1);
    EXPECT_EQ(CallReal("buffer_get_alignment", {Str(nullptr)}), -1);
    ScriptValue exists = Call("buffer_exists", {Str(nullptr)});
    EXPECT_TRUE(exists.Is(ValueKind::Bool) && exists.real == 0.0);
    // A bool names the buffer of its number: true is buffer 1.
    ASSERT_EQ(Create(4, buffer_grow), 1);
    EXPECT_EQ(CallReal("buffer_get_type", {Bool(true)}), buffer_grow);
    // Integers name the buffer of their number.
    EXPECT_EQ(CallReal("buffer_get_type", {Int32(1)}), buffer_grow);
    EXPECT_EQ(CallReal("buffer_get_type", {Int64(1)}), buffer_grow);
    EXPECT_EQ(CallReal("buffer_get_alignment", {Int64(0)}), 1);
    EXPECT_EQ(CallReal("buffer_get_type", {Int32(2)}), -1);
    EXPECT_FALSE(trap.Reported());
}

// buffer_fill(buffer, offset, type, value, size) puts whole elements at the buffer's alignment
// and zeroes the gaps between them.
TEST_F(BufferBuiltins, FillPutsElementsAtTheAlignmentAndZeroesTheGaps)
{
    int32_t b = Create(12, buffer_fixed, 4);
    std::memset(Buffer_Get(b)->data, 0xAA, 12);
    CallReal("buffer_fill", {Real(b), Real(1), Real(buffer_u16), Real(7), Real(12)});
    EXPECT_EQ(Contents(b), std::string("\xAA\0\0\0\x07\0\0\0\x07\0\0\0", 12));
}

TEST_F(BufferBuiltins, CopyBetweenBuffersAndAddress)
{
    int32_t a = Create(4, buffer_fixed);
    int32_t b = Create(0, buffer_grow);
    WriteBytes(a, "wxyz");
    CallReal("buffer_copy", {Real(a), Real(1), Real(2), Real(b), Real(3)});
    EXPECT_EQ(Contents(b).substr(3), "xy");
    // The position, not the used size, is what buffer_tell gives.
    EXPECT_EQ(CallReal("buffer_seek", {Real(a), Real(buffer_seek_start), Real(1)}), 1);
    EXPECT_EQ(CallReal("buffer_tell", {Real(a)}), 1);
    EXPECT_EQ(CallReal("buffer_seek", {Real(a), Real(buffer_seek_relative), Real(2)}), 3);
    EXPECT_EQ(CallReal("buffer_tell", {Real(a)}), 3);
    ScriptValue address = Call("buffer_get_address", {Real(a)});
    EXPECT_TRUE(address.Is(ValueKind::Pointer));
    EXPECT_EQ(address.ptr, Buffer_Get(a)->data);
    EXPECT_EQ(CallReal("buffer_sizeof", {Real(buffer_f64)}), 8);
    EXPECT_EQ(CallReal("buffer_sizeof", {Real(buffer_string)}), 0);
}

TEST_F(BufferBuiltins, SaveWritesUsedBytesAndLoadReadsTheWholeFile)
{
    GameFolder game("BufferGame");
    int32_t b = Create(100, buffer_fixed);
    WriteBytes(b, "0123456789");
    EXPECT_EQ(CallReal("buffer_save", {Real(b), Str("ten.bin")}), 0.0);
    EXPECT_EQ(TempFolder::Read(game.prefix + "ten.bin"), "0123456789");
    CallReal("buffer_save_ext", {Real(b), Str("tail.bin"), Real(4), Real(-1)});
    EXPECT_EQ(TempFolder::Read(game.prefix + "tail.bin"), "456789");

    // From the save area, and from the game's folder when the save area has no such file.
    TempFolder::Write(game.Root() + "/game/bundled.bin", std::string("b\0c", 3));
    for (const char* name : {"ten.bin", "bundled.bin"})
    {
        int32_t loaded = static_cast<int32_t>(CallReal("buffer_load", {Str(name)}));
        ASSERT_GE(loaded, 0) << name;
        IBuffer* buffer = Buffer_Get(loaded);
        std::string expected = name[0] == 't' ? "0123456789" : std::string("b\0c", 3);
        EXPECT_EQ(buffer->size, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(buffer->usedSize, buffer->size);
        EXPECT_EQ(buffer->position, 0);
        EXPECT_EQ(CallReal("buffer_get_alignment", {Real(loaded)}), 1);
        EXPECT_EQ(Contents(loaded), expected);
    }

    // A load into a fixed 4-byte buffer takes what fits; a partial load picks its range.
    int32_t small = Create(4, buffer_fixed);
    CallReal("buffer_load_ext", {Real(small), Str("ten.bin"), Real(0)});
    EXPECT_EQ(Contents(small), "0123");
    CallReal("buffer_load_partial", {Real(small), Str("ten.bin"), Real(7), Real(2), Real(1)});
    EXPECT_EQ(Contents(small), "0783");
    // buffer_load_ext's offset is where in the buffer the file's first byte goes.
    int32_t placed = Create(6, buffer_fixed);
    CallReal("buffer_load_ext", {Real(placed), Str("ten.bin"), Real(2)});
    EXPECT_EQ(Contents(placed), std::string("\0\0" "0123", 6));
}

TEST_F(BufferBuiltins, ALoadThatWouldEndPastTheLargestSizeLeavesTheBufferAsItWas)
{
    GameFolder game("BufferGame");
    TempFolder::Write(game.prefix + "ten.bin", "0123456789");
    int32_t grown = Create(4, buffer_grow);
    WriteBytes(grown, "abcd");
    for (double destination : {2147483647.0, 2147483640.0})
    {
        SCOPED_TRACE(destination);
        CallReal("buffer_load_partial", {Real(grown), Str("ten.bin"), Real(0), Real(-1), Real(destination)});
        EXPECT_EQ(CallReal("buffer_get_size", {Real(grown)}), 4.0);
        EXPECT_EQ(Contents(grown), "abcd");
    }
    // What fits is still copied, growing the buffer to exactly its end.
    CallReal("buffer_load_partial", {Real(grown), Str("ten.bin"), Real(8), Real(-1), Real(6)});
    EXPECT_EQ(Contents(grown), std::string("abcd\0\0" "89", 8));
}

TEST_F(BufferBuiltins, ResourceCountsCountTheLiveBuffers)
{
    Function_Misc_Register();
    Create(8, buffer_grow);
    int32_t gone = Create(8, buffer_fixed);
    Create(8, buffer_wrap);
    CallReal("buffer_delete", {Real(gone)});
    CapturedConsole console;
    testbuiltins::CallBuiltin("debug_event", {Str("ResourceCounts")});
    EXPECT_TRUE(console.Contains("Buffers: 2\n")) << console.Text();
}

TEST_F(BufferBuiltins, MissingFilesAndUrlsLoadNothing)
{
    GameFolder game("BufferGame");
    CapturedConsole console;
    int32_t before = Buffer_CountLive();
    EXPECT_EQ(CallReal("buffer_load", {Str("nothing.bin")}), -1);
    EXPECT_EQ(Buffer_CountLive(), before);
    EXPECT_TRUE(console.Contains("ERROR!!! :: Failed to open file: nothing.bin for buffer_load()"));

    Buffer_Standard buffer;
    EXPECT_EQ(buffer.Load("https://x", 0, -1, 0), 0);
    EXPECT_EQ(buffer.Load("http://x", 0, -1, 0), 0);
    EXPECT_EQ(buffer.size, 0);
}

namespace
{
// Vertex buffer 3 of the test's vertex services: 4 vertices of 6 bytes ("aaaaaa", "bbbbbb",
// ...); buffer 4 is frozen, 5 has no vertices and 6 no format.
const std::string g_vertexBytes = "aaaaaabbbbbbccccccdddddd";
bool TestVertexBuffer(int32_t index, BufferVertexView* out)
{
    if (index < 3 || index > 6) return false;
    out->data = reinterpret_cast<const uint8_t*>(g_vertexBytes.data());
    out->dataSize = static_cast<int32_t>(g_vertexBytes.size());
    out->vertexCount = index == 5 ? 0 : 4;
    out->frozen = index == 4;
    out->format = index == 6 ? -1 : 0;
    out->bytesPerVertex = index == 6 ? 0 : 6;
    return true;
}
} // namespace

TEST_F(BufferBuiltins, VertexBytesBecomeBuffersAfterTheirChecks)
{
    RuntimeErrorTrap trap;
    BufferVertices.get = TestVertexBuffer;
    struct Case
    {
        const char* name;
        std::vector<double> args;
        const char* error;    // null: none
        const char* contents; // of the new buffer (index in the result), null: none made
    };
    const std::vector<Case> cases = {
        {"buffer_create_from_vertex_buffer",
         {9, 1, 1},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.",
         nullptr},
        {"buffer_create_from_vertex_buffer",
         {4, 1, 1},
         "Can't create buffer from frozen vertex buffer.",
         nullptr},
        {"buffer_create_from_vertex_buffer",
         {5, 1, 1},
         "Can't create buffer from empty vertex buffer.",
         nullptr},
        {"buffer_create_from_vertex_buffer",
         {6, 1, 1},
         "Can't create buffer from empty vertex buffer.",
         nullptr},
        {"buffer_create_from_vertex_buffer",
         {3, 1, 0},
         "buffer_create_from_vertex_buffer: Illegal alignment size",
         nullptr},
        {"buffer_create_from_vertex_buffer", {3, 0, 1}, nullptr, "aaaaaabbbbbbccccccdddddd"},
        {"buffer_create_from_vertex_buffer_ext", {3, 0, 1, 1, 2}, nullptr, "bbbbbbcccccc"},
        {"buffer_create_from_vertex_buffer_ext", {3, 0, 1, 2, 99}, nullptr, "ccccccdddddd"},
        {"buffer_create_from_vertex_buffer_ext",
         {3, 0, 1, 0, 0},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.",
         nullptr},
        {"buffer_create_from_vertex_buffer_ext",
         {3, 0, 1, 4, 1},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.",
         nullptr},
        {"buffer_create_from_vertex_buffer_ext",
         {3, 0, 1, -1, 2},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.",
         nullptr},
        {"buffer_create_from_vertex_buffer_ext",
         {6, 0, 1, 0, 1},
         "buffer_create_from_vertex_buffer_ext: vertex format is invalid.",
         nullptr},
        // The alignment is checked before the vertex range and the format.
        {"buffer_create_from_vertex_buffer_ext",
         {3, 0, 0, 0, 0},
         "buffer_create_from_vertex_buffer_ext: Illegal alignment size",
         nullptr},
        {"buffer_create_from_vertex_buffer_ext",
         {6, 0, 2048, 4, 1},
         "buffer_create_from_vertex_buffer_ext: Illegal alignment size",
         nullptr},
    };
    for (const Case& c : cases)
    {
        trap.Next();
        std::vector<ScriptValue> args;
        for (double d : c.args)
            args.push_back(Real(d));
        double index = CallReal(c.name, args);
        if (c.error)
        {
            EXPECT_NE(trap.LastReport().find(c.error), std::string::npos) << trap.LastReport();
            EXPECT_EQ(index, -1);
        }
        else
        {
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
            EXPECT_EQ(Contents(static_cast<int32_t>(index)), c.contents);
        }
    }

    // Copies into a buffer: a grow buffer takes the bytes at the offset.
    trap.Next();
    int32_t dest = Create(2, buffer_grow);
    CallReal("buffer_copy_from_vertex_buffer", {Real(3), Real(3), Real(5), Real(dest), Real(2)});
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Contents(dest).substr(2, 6), "dddddd");
    // A wrap buffer takes them round its end.
    int32_t ring = Create(4, buffer_wrap);
    CallReal("buffer_copy_from_vertex_buffer", {Real(3), Real(1), Real(1), Real(ring), Real(3)});
    EXPECT_EQ(Contents(ring), "bbbb");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    CallReal("buffer_copy_from_vertex_buffer", {Real(3), Real(0), Real(1), Real(40), Real(0)});
    EXPECT_NE(trap.LastReport().find("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"),
              std::string::npos);
    BufferVertices = BufferVertexServices{};
}

TEST_F(BufferBuiltins, WritesAndReadsOfNumbersAgreeWithTheBuffersOwnTypedAccess)
{
    // Every number type and values at and past the ends of the conversions, through the
    // built-ins (which take a direct path for plain buffers) and through the buffer's own Write
    // and Read, in plain, aligned, wrapping and fast buffers: the same bytes, results and values.
    const int32_t types[] = {buffer_u8,  buffer_s8,  buffer_u16, buffer_s16, buffer_u32, buffer_s32,
                             buffer_f16, buffer_f32, buffer_f64, buffer_bool, buffer_u64};
    const double values[] = {0, 1.75, -1.75, 255, 256, -129, 65536.5, 2147483647.9, 2147483648.0, -2147483648.9,
                             -2147483649.0, 4294967296.0, 9.3e18, -9.3e18, 1e300, std::nan("")};
    struct Layout
    {
        int32_t kind, alignment, size;
    };
    const Layout layouts[] = {{buffer_fixed, 1, 64}, {buffer_grow, 4, 6}, {buffer_wrap, 8, 13}, {buffer_fast, 1, 8}};
    for (const Layout& l : layouts)
        for (int32_t type : types)
            for (double value : values)
            {
                const int32_t viaBuiltins = Create(l.size, l.kind, l.alignment);
                const int32_t direct = Create(l.size, l.kind, l.alignment);
                IBuffer* a = Buffer_Get(viaBuiltins);
                IBuffer* b = Buffer_Get(direct);
                ScriptValue v = Real(value);
                for (int i = 0; i < 5; ++i) // past the end of the smaller blocks
                {
                    const double status = CallReal("buffer_write", {Real(viaBuiltins), Real(type), Real(value)});
                    ASSERT_EQ(status, b->Write(type, &v)) << l.kind << " " << type << " " << value << " " << i;
                    ASSERT_EQ(a->position, b->position);
                }
                ASSERT_EQ(Contents(viaBuiltins), Contents(direct)) << l.kind << " " << type << " " << value;
                ASSERT_EQ(a->usedSize, b->usedSize);
                CallReal("buffer_seek", {Real(viaBuiltins), Real(buffer_seek_start), Real(0)});
                b->Seek(buffer_seek_start, 0);
                for (int i = 0; i < 5; ++i)
                {
                    ScriptValue got = Call("buffer_read", {Real(viaBuiltins), Real(type)});
                    ScriptValue expected;
                    ScriptValue_SetUndefined(&expected);
                    b->Read(type, &expected);
                    if (expected.Is(ValueKind::Real) && expected.real == -3.0) ScriptValue_SetReal(&expected, 0.0);
                    ASSERT_EQ(got.kind, expected.kind) << l.kind << " " << type << " " << value << " " << i;
                    ASSERT_EQ(got.i64, expected.i64) << l.kind << " " << type << " " << value << " " << i;
                    ASSERT_EQ(a->position, b->position);
                }
                CallReal("buffer_delete", {Real(viaBuiltins)});
                CallReal("buffer_delete", {Real(direct)});
            }
}

TEST_F(BufferBuiltins, U16KeepsTheLow16BitsOfTheUnsigned32BitInteger)
{
    // Reals from 2^31 to 2^32 are unsigned 32-bit integers: their low 16 bits are stored, by a
    // plain write, a write that wraps and a poke alike.
    const struct
    {
        double value;
        int32_t stored;
    } cases[] = {
        {2147483653.0, 5}, {3000000000.0, 0x5E00}, {4294967295.0, 0xFFFF}, {65537.0, 1}, {-1.0, 0xFFFF},
    };
    const int32_t plain = Create(2, buffer_fixed);
    const int32_t wrap = Create(2, buffer_wrap);
    const int32_t poked = Create(2, buffer_fixed);
    for (const auto& c : cases)
    {
        for (int32_t b : {plain, wrap})
        {
            CallReal("buffer_seek", {Real(b), Real(buffer_seek_start), Real(0)});
            EXPECT_EQ(CallReal("buffer_write", {Real(b), Real(buffer_u16), Real(c.value)}), 0.0) << c.value;
        }
        Call("buffer_poke", {Real(poked), Real(0), Real(buffer_u16), Real(c.value)});
        for (int32_t b : {plain, wrap, poked})
        {
            ScriptValue got = Call("buffer_peek", {Real(b), Real(0), Real(buffer_u16)});
            EXPECT_TRUE(got.Is(ValueKind::Int32) && got.i32 == c.stored) << c.value << " in " << b;
        }
    }
}

TEST_F(BufferBuiltins, FractionalAndFarIndicesAndTypesConvertAsIntegerArgumentsDo)
{
    // Index and type reals truncate toward zero; one outside the 32-bit range takes the
    // integer conversion's low 32 bits (so 2^32 names buffer 0 and 2^32 + 1 is buffer_u8).
    // Every case writes one value and reads it back through the same reals.
    RuntimeErrorTrap trap;
    const int32_t b = Create(16, buffer_fixed);
    ASSERT_EQ(b, 0);
    struct Case
    {
        double index, type;
        int32_t width;     // bytes the write moves the position by; 0: nothing written
        const char* error; // the report of a write that names no buffer
    };
    const Case cases[] = {
        {0.0, buffer_u8, 1, nullptr},
        {-0.5, buffer_u8, 1, nullptr},
        {0.9, 1.9, 1, nullptr},
        {4294967296.0, buffer_u8, 1, nullptr},
        {0.0, 4294967297.0, 1, nullptr},
        {0.0, static_cast<double>(buffer_u16) + 0.99, 2, nullptr},
        {0.0, static_cast<double>(buffer_f64) + 0.5, 8, nullptr},
        {-1.0, buffer_u8, 0, "Illegal Buffer Index -1"},
        {2147483648.0, buffer_u8, 0, "Illegal Buffer Index -2147483648"},
        {1.0, buffer_u8, 0, "Illegal Buffer Index 1"},
        {32.0, buffer_u8, 0, "Illegal Buffer Index 32"}, // the table's first index past its end
    };
    for (const Case& c : cases)
    {
        trap.Next();
        CallReal("buffer_seek", {Real(b), Real(buffer_seek_start), Real(0)});
        const double status = CallReal("buffer_write", {Real(c.index), Real(c.type), Real(100)});
        EXPECT_EQ(Buffer_Get(b)->position, c.width) << c.index << " " << c.type;
        if (c.error)
        {
            EXPECT_EQ(status, -1.0) << c.index;
            EXPECT_NE(trap.LastReport().find(c.error), std::string::npos)
                << c.index << ": " << trap.LastReport();
            continue;
        }
        EXPECT_EQ(status, 0.0) << c.index << " " << c.type;
        EXPECT_FALSE(trap.Reported()) << c.index << " " << c.type << ": " << trap.LastReport();
        CallReal("buffer_seek", {Real(b), Real(buffer_seek_start), Real(0)});
        const ScriptValue got = Call("buffer_read", {Real(c.index), Real(c.type)});
        const double number = got.Is(ValueKind::Int32)   ? got.i32
                              : got.Is(ValueKind::Int64) ? got.i64
                                                         : got.real;
        EXPECT_EQ(number, 100.0) << c.index << " " << c.type << " kind " << got.kind;
        EXPECT_EQ(Buffer_Get(b)->position, c.width) << c.index << " " << c.type;
    }
}

TEST_F(BufferBuiltins, WritesAndReadsFollowTheBuffersShapeAfterAResizeAndALoad)
{
    // A buffer resized after its creation, and one made by buffer_load (its size and alignment
    // set after the load), through the built-ins against a twin that the buffer's own Resize,
    // Write and Read change: the same statuses, positions, used sizes, sizes and bytes (reads
    // past the end report, as the twin's reads would).
    RuntimeErrorTrap trap;
    struct Case
    {
        int32_t kind, alignment, size, resized, type;
    };
    const Case cases[] = {
        {buffer_fixed, 1, 16, 4, buffer_u8}, {buffer_fixed, 1, 4, 16, buffer_u32},
        {buffer_grow, 1, 16, 4, buffer_f64}, {buffer_grow, 4, 8, 3, buffer_u32},
        {buffer_fixed, 2, 6, 0, buffer_u8},  {buffer_wrap, 1, 8, 5, buffer_u8},
        {buffer_fast, 1, 8, 3, buffer_u8},   {buffer_vbuffer, 1, 2, 9, buffer_f64},
    };
    for (const Case& c : cases)
    {
        const int32_t viaBuiltins = Create(c.size, c.kind, c.alignment);
        const int32_t direct = Create(c.size, c.kind, c.alignment);
        IBuffer* a = Buffer_Get(viaBuiltins);
        IBuffer* b = Buffer_Get(direct);
        CallReal("buffer_resize", {Real(viaBuiltins), Real(c.resized)});
        b->Resize(c.resized);
        for (int i = 0; i < 6; ++i)
        {
            ScriptValue v = Real(7 + i);
            const double status = CallReal("buffer_write", {Real(viaBuiltins), Real(c.type), Real(7 + i)});
            ASSERT_EQ(status, b->Write(c.type, &v)) << c.kind << " " << c.resized << " " << i;
            ASSERT_EQ(a->position, b->position) << c.kind << " " << c.resized << " " << i;
            ASSERT_EQ(a->usedSize, b->usedSize) << c.kind << " " << c.resized << " " << i;
            ASSERT_EQ(a->size, b->size) << c.kind << " " << c.resized << " " << i;
        }
        EXPECT_EQ(Contents(viaBuiltins), Contents(direct)) << c.kind << " " << c.resized;
        CallReal("buffer_seek", {Real(viaBuiltins), Real(buffer_seek_start), Real(0)});
        b->Seek(buffer_seek_start, 0);
        for (int i = 0; i < 6; ++i)
        {
            ScriptValue got = Call("buffer_read", {Real(viaBuiltins), Real(c.type)});
            ScriptValue expected;
            ScriptValue_SetUndefined(&expected);
            b->Read(c.type, &expected);
            if (expected.Is(ValueKind::Real) && expected.real == -3.0) ScriptValue_SetReal(&expected, 0.0);
            ASSERT_EQ(got.kind, expected.kind) << c.kind << " " << c.resized << " " << i;
            ASSERT_EQ(got.i64, expected.i64) << c.kind << " " << c.resized << " " << i;
            ASSERT_EQ(a->position, b->position) << c.kind << " " << c.resized << " " << i;
        }
        CallReal("buffer_delete", {Real(viaBuiltins)});
        CallReal("buffer_delete", {Real(direct)});
    }

    // A loaded buffer grows: writes past its loaded bytes lengthen it, and read back.
    GameFolder game("BufferShapeGame");
    TempFolder::Write(game.Root() + "/game/three.bin", "abc");
    const int32_t loaded = static_cast<int32_t>(CallReal("buffer_load", {Str("three.bin")}));
    ASSERT_GE(loaded, 0);
    CallReal("buffer_seek", {Real(loaded), Real(buffer_seek_start), Real(2)});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CallReal("buffer_write", {Real(loaded), Real(buffer_u8), Real('x' + i)}), 0.0) << i;
    EXPECT_EQ(Buffer_Get(loaded)->position, 6);
    EXPECT_GE(Buffer_Get(loaded)->size, 6);
    EXPECT_EQ(Buffer_Get(loaded)->usedSize, 6);
    EXPECT_EQ(Contents(loaded).substr(0, 6), "abxyz{");
    CallReal("buffer_seek", {Real(loaded), Real(buffer_seek_start), Real(5)});
    EXPECT_EQ(Call("buffer_read", {Real(loaded), Real(buffer_u8)}).i32, '{');
}

TEST_F(BufferBuiltins, AnIndexDeletedAndTakenAgainNamesTheNewBuffer)
{
    // Writes and reads by one index, the buffer behind it deleted and a new one made at the
    // same index (after a single delete and after the whole table is emptied), and runs that
    // alternate between buffers through different reals naming them: each access reaches the
    // buffer that its index names at that moment.
    RuntimeErrorTrap trap;
    ASSERT_EQ(Create(8, buffer_fixed), 0);
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(5)}), 0.0);
    CallReal("buffer_seek", {Real(0), Real(buffer_seek_start), Real(0)});
    EXPECT_EQ(Call("buffer_read", {Real(0), Real(buffer_u8)}).i32, 5);
    CallReal("buffer_delete", {Real(0)});

    trap.Next();
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(6)}), -1.0);
    EXPECT_NE(trap.LastReport().find("Illegal Buffer Index 0"), std::string::npos) << trap.LastReport();
    trap.Next();
    EXPECT_EQ(CallReal("buffer_read", {Real(0), Real(buffer_u8)}), 0.0);
    EXPECT_NE(trap.LastReport().find("Illegal Buffer Index 0"), std::string::npos) << trap.LastReport();

    // A smaller buffer at index 0: its own end refuses the third byte.
    ASSERT_EQ(Create(2, buffer_fixed), 0);
    trap.Next();
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(7)}), 0.0);
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(8)}), 0.0);
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(9)}), -2.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_EQ(Contents(0), std::string("\x07\x08", 2));
    EXPECT_EQ(Buffer_Get(0)->position, 2);
    EXPECT_EQ(Buffer_Get(0)->usedSize, 2);

    // Two buffers in turn, buffer 0 also through -0.5 and 0.75.
    ASSERT_EQ(Create(4, buffer_grow), 1);
    CallReal("buffer_seek", {Real(0), Real(buffer_seek_start), Real(0)});
    const double indices[] = {1.0, 0.0, 1.0, -0.5, 1.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CallReal("buffer_write", {Real(indices[i]), Real(buffer_u8), Real('a' + i)}), 0.0) << i;
    EXPECT_EQ(Contents(0), "bd");
    EXPECT_EQ(Contents(1).substr(0, 3), "ace");
    CallReal("buffer_seek", {Real(1), Real(buffer_seek_start), Real(1)});
    CallReal("buffer_seek", {Real(0), Real(buffer_seek_start), Real(1)});
    EXPECT_EQ(Call("buffer_read", {Real(0.75), Real(buffer_u8)}).i32, 'd');
    EXPECT_EQ(Call("buffer_read", {Real(1), Real(buffer_u8)}).i32, 'c');

    // The whole table emptied and made again.
    testbuffers::ResetAll();
    ASSERT_EQ(Create(1, buffer_fixed), 0);
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(1)}), 0.0);
    EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(buffer_u8), Real(2)}), -2.0);
    EXPECT_EQ(Contents(0), "\x01");
}

TEST_F(BufferBuiltins, RunsThatChangeTheTypeOrTheBufferAtEachCallAgreeWithTheBuffersOwnTypedAccess)
{
    // A record of mixed types written and read back field by field, into two buffers in turn
    // (the same type reals naming different buffers, the same index with other types), with
    // the types that have no plain access among them, the same real type given as 9 and 9.5,
    // and arguments whose flags word holds bits: each access does what the twin's own Write
    // and Read do, whatever access came before it.
    RuntimeErrorTrap trap;
    const int32_t first = Create(64, buffer_grow);
    const int32_t second = Create(64, buffer_fixed);
    IBuffer* twins[2] = {Buffer_Get(Create(64, buffer_grow)), Buffer_Get(Create(64, buffer_fixed))};
    const int32_t indices[2] = {first, second};
    const double types[] = {buffer_u8, buffer_f64,  buffer_u32, buffer_s16, 9.5,        buffer_f32,
                            buffer_s8, buffer_bool, buffer_u16, buffer_s32, buffer_u64, buffer_f16,
                            16,        255};
    const auto flagged = [](double d, uint32_t flags)
    {
        ScriptValue v = Real(d);
        v.flags = flags;
        return v;
    };
    for (int round = 0; round < 2; ++round)
    {
        for (int b = 0; b < 2; ++b)
        {
            CallReal("buffer_seek", {Real(indices[b]), Real(buffer_seek_start), Real(0)});
            twins[b]->Seek(buffer_seek_start, 0);
        }
        int n = 0;
        for (double type : types)
            for (int b = 0; b < 2; ++b, ++n)
            {
                const std::string where = "round " + std::to_string(round) + " field " + std::to_string(n);
                const uint32_t flags = (n % 3 == 0) ? 0x5a5a0000u + static_cast<uint32_t>(n) : 0u;
                const double value = 100 + n;
                if (round == 0)
                {
                    ScriptValue v = Real(value);
                    const double expected = twins[b]->Write(static_cast<int32_t>(type), &v);
                    EXPECT_EQ(CallReal("buffer_write",
                                       {flagged(indices[b], flags), flagged(type, flags), Real(value)}),
                              expected)
                        << where;
                }
                else
                {
                    ScriptValue got = Call("buffer_read", {flagged(indices[b], flags), flagged(type, flags)});
                    ScriptValue expected;
                    ScriptValue_SetUndefined(&expected);
                    twins[b]->Read(static_cast<int32_t>(type), &expected);
                    EXPECT_EQ(got.kind, expected.kind) << where;
                    EXPECT_EQ(got.i64, expected.i64) << where;
                    ScriptValue_Release(&got);
                    ScriptValue_Release(&expected);
                }
                EXPECT_EQ(Buffer_Get(indices[b])->position, twins[b]->position) << where;
                EXPECT_EQ(Buffer_Get(indices[b])->usedSize, twins[b]->usedSize) << where;
            }
    }
    for (int b = 0; b < 2; ++b)
        EXPECT_EQ(
            Contents(indices[b]).substr(0, static_cast<size_t>(twins[b]->usedSize)),
            std::string(reinterpret_cast<char*>(twins[b]->data), static_cast<size_t>(twins[b]->usedSize)))
            << b;
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(BufferBuiltins, AccessesAtAndPastTheEndAgreeWithTheBuffersOwnTypedAccess)
{
    // Each case seeks to a position, then writes three values and reads three back from the
    // same position, through the built-ins and through a twin's own Write and Read: elements
    // that end exactly at the end of the block, one byte past it, far past it, unaligned
    // positions of aligned buffers, and the largest position.
    RuntimeErrorTrap trap;
    struct Case
    {
        int32_t kind, alignment, size, seek, type;
    };
    const Case cases[] = {
        {buffer_fixed, 1, 9, 0, buffer_f64},
        {buffer_fixed, 1, 9, 1, buffer_f64},
        {buffer_fixed, 1, 9, 2, buffer_f64},
        {buffer_fixed, 1, 10, 6, buffer_u32},
        {buffer_fixed, 1, 10, 7, buffer_s32},
        {buffer_vbuffer, 1, 5, 3, buffer_u16},
        {buffer_fixed, 1, 2, 1, buffer_u8},
        {buffer_fixed, 1, 0, 0, buffer_u8},
        {buffer_grow, 1, 3, 0, buffer_u32},
        {buffer_grow, 1, 0, 0, buffer_f64},
        {buffer_fixed, 1, 16, 1000, buffer_u8},
        {buffer_fixed, 1, 16, 2147483647, buffer_u8},
        {buffer_fixed, 1, 16, 2147483647, buffer_f64},
        {buffer_grow, 1, 16, 2147483644, buffer_u32},
        {buffer_fixed, 4, 16, 3, buffer_u8},
        {buffer_fixed, 4, 16, 12, buffer_u32},
        {buffer_fixed, 8, 24, 8, buffer_f64},
        {buffer_fixed, 8, 24, 9, buffer_f64},
        {buffer_grow, 2, 5, 1, buffer_u16},
        {buffer_wrap, 1, 6, 4, buffer_u32},
        {buffer_fast, 1, 3, 1, buffer_u8},
    };
    for (const Case& c : cases)
    {
        const int32_t viaBuiltins = Create(c.size, c.kind, c.alignment);
        const int32_t direct = Create(c.size, c.kind, c.alignment);
        IBuffer* a = Buffer_Get(viaBuiltins);
        IBuffer* b = Buffer_Get(direct);
        const std::string where = std::to_string(c.kind) + "/" + std::to_string(c.alignment) + "/" +
                                  std::to_string(c.size) + " at " + std::to_string(c.seek) + " type " +
                                  std::to_string(c.type);
        CallReal("buffer_seek", {Real(viaBuiltins), Real(buffer_seek_start), Real(c.seek)});
        b->Seek(buffer_seek_start, c.seek);
        ASSERT_EQ(a->position, b->position) << where;
        for (int i = 0; i < 3; ++i)
        {
            ScriptValue v = Real(40 + i);
            const double status = CallReal("buffer_write", {Real(viaBuiltins), Real(c.type), Real(40 + i)});
            ASSERT_EQ(status, b->Write(c.type, &v)) << where << " write " << i;
            ASSERT_EQ(a->position, b->position) << where << " write " << i;
            ASSERT_EQ(a->usedSize, b->usedSize) << where << " write " << i;
            ASSERT_EQ(a->size, b->size) << where << " write " << i;
        }
        EXPECT_EQ(Contents(viaBuiltins), Contents(direct)) << where;
        CallReal("buffer_seek", {Real(viaBuiltins), Real(buffer_seek_start), Real(c.seek)});
        b->Seek(buffer_seek_start, c.seek);
        for (int i = 0; i < 3; ++i)
        {
            ScriptValue got = Call("buffer_read", {Real(viaBuiltins), Real(c.type)});
            ScriptValue expected;
            ScriptValue_SetUndefined(&expected);
            b->Read(c.type, &expected);
            if (expected.Is(ValueKind::Real) && expected.real == -3.0) ScriptValue_SetReal(&expected, 0.0);
            ASSERT_EQ(got.kind, expected.kind) << where << " read " << i;
            ASSERT_EQ(got.i64, expected.i64) << where << " read " << i;
            ASSERT_EQ(a->position, b->position) << where << " read " << i;
        }
        CallReal("buffer_delete", {Real(viaBuiltins)});
        CallReal("buffer_delete", {Real(direct)});
    }
}

TEST_F(BufferBuiltins, ArgumentsOfOtherKindsAndAResultHoldingAValueAreHandledAsWriteAndReadDo)
{
    // Integer, bool and text arguments in each place, against the twin's own Write and Read
    // with the same converted index and type; and a result that holds a string when the call
    // begins, which the call releases (the leak check sees any it keeps) before it writes the
    // status or the value read.
    RuntimeErrorTrap trap;
    struct Case
    {
        ScriptValue index, type, value;
        int32_t typeNumber;
    };
    const Case cases[] = {
        {Int32(0), Real(buffer_u8), Real(200), buffer_u8},
        {Int64(0), Real(buffer_u16), Real(60000), buffer_u16},
        {Bool(false), Real(buffer_u8), Real(3), buffer_u8},
        {Real(0), Int32(buffer_f64), Real(2.5), buffer_f64},
        {Real(0), Int64(buffer_u32), Real(7), buffer_u32},
        {Real(0), Real(buffer_u8), Int32(300), buffer_u8},
        {Real(0), Real(buffer_u32), Int64(int64_t{1} << 40 | 9), buffer_u32},
        {Real(0), Real(buffer_s8), Bool(true), buffer_s8},
        {Real(0), Real(buffer_f64), Int64(-12), buffer_f64},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Create(16, buffer_fixed), 0);
        IBuffer* twin = Buffer_Get(Create(16, buffer_fixed));
        for (int i = 0; i < 2; ++i)
        {
            ScriptValue value = c.value;
            EXPECT_EQ(CallReal("buffer_write", {c.index, c.type, c.value}), twin->Write(c.typeNumber, &value))
                << c.typeNumber << " " << i;
        }
        EXPECT_EQ(Contents(0), std::string(reinterpret_cast<char*>(twin->data), 16)) << c.typeNumber;
        EXPECT_EQ(Buffer_Get(0)->position, twin->position) << c.typeNumber;
        CallReal("buffer_seek", {Real(0), Real(buffer_seek_start), Real(0)});
        twin->Seek(buffer_seek_start, 0);
        ScriptValue got = Call("buffer_read", {c.index, c.type});
        ScriptValue expected;
        ScriptValue_SetUndefined(&expected);
        twin->Read(c.typeNumber, &expected);
        EXPECT_EQ(got.kind, expected.kind) << c.typeNumber;
        EXPECT_EQ(got.i64, expected.i64) << c.typeNumber;
        testbuffers::ResetAll();
    }

    // A result that holds a string, the arguments as the fast path takes them.
    ASSERT_EQ(Create(16, buffer_fixed), 0);
    int32_t writeId = -1, readId = -1;
    ASSERT_TRUE(Function_Find("buffer_write", &writeId));
    ASSERT_TRUE(Function_Find("buffer_read", &readId));
    ScriptValue args[3] = {Real(0), Real(buffer_u32), Real(0x01020304)};
    ScriptValue result = Str("held by the result");
    BuiltinFunctions[writeId].function(&result, nullptr, nullptr, 3, args);
    EXPECT_TRUE(result.Is(ValueKind::Real));
    EXPECT_EQ(result.real, 0.0);
    EXPECT_EQ(Buffer_Get(0)->position, 4);
    EXPECT_EQ(Contents(0).substr(0, 4), "\x04\x03\x02\x01");
    CallReal("buffer_seek", {Real(0), Real(buffer_seek_start), Real(0)});
    result = Str("held again");
    BuiltinFunctions[readId].function(&result, nullptr, nullptr, 2, args);
    EXPECT_TRUE(result.Is(ValueKind::Int64)) << result.kind;
    EXPECT_EQ(result.i64, 0x01020304);
    EXPECT_EQ(Buffer_Get(0)->position, 4);
}

// A later argument that is a script object runs its toString or valueOf while the built-in
// converts it, and that script deletes buffer 0: the built-in finds the buffer gone and
// reports the index, in place of working on the deleted buffer.
TEST_F(BufferBuiltins, ABufferDeletedWhileALaterArgumentIsConvertedIsReportedAndLeftAlone)
{
    struct Case
    {
        const char* what;
        const char* method; // the object's method the conversion calls
        const char* later;  // pushes the arguments after the object
        const char* call;   // pushes the arguments before it and calls the built-in
        const char* report;
    } cases[] = {
        {"buffer_save's file name", "toString", "", "push.d 0\n conv.d.v\n call.i buffer_save 2\n",
         "Illegal Buffer Index 0"},
        {"buffer_load_ext's file name", "toString", "push.d 0\n conv.d.v\n",
         "push.d 0\n conv.d.v\n call.i buffer_load_ext 3\n", "Illegal Buffer Index 0"},
        {"buffer_md5's offset", "valueOf", "push.d 4\n conv.d.v\n",
         "push.d 0\n conv.d.v\n call.i buffer_md5 3\n", "Illegal Buffer Index 0"},
        {"buffer_poke's offset", "valueOf", "push.d 7\n conv.d.v\n push.d 1\n conv.d.v\n",
         "push.d 0\n conv.d.v\n call.i buffer_poke 4\n", "Illegal Buffer Index 0"},
        {"buffer_write's type (the general path)", "valueOf", "push.d 7\n conv.d.v\n",
         "push.d 0\n conv.d.v\n call.i buffer_write 3\n", "Illegal Buffer Index 0"},
        {"buffer_copy's source offset", "valueOf",
         "push.d 0\n conv.d.v\n push.d 1\n conv.d.v\n push.d 4\n conv.d.v\n",
         "push.d 0\n conv.d.v\n call.i buffer_copy 5\n", "Illegal Source Buffer Index 0"},
        {"buffer_save_async's file name", "toString", "push.d 4\n conv.d.v\n push.d 0\n conv.d.v\n",
         "push.d 0\n conv.d.v\n call.i buffer_save_async 4\n", "Illegal Buffer Index 0"},
        {"buffer_read's type (the general path)", "valueOf", "", "push.d 0\n conv.d.v\n call.i buffer_read 2\n",
         "Illegal Buffer Index 0"},
        {"buffer_peek's type", "valueOf", "", "push.d 0\n conv.d.v\n push.d 0\n conv.d.v\n call.i buffer_peek 3\n",
         "Illegal Buffer Index 0"},
        {"buffer_seek's offset", "valueOf", "", "push.d 0\n conv.d.v\n push.d 0\n conv.d.v\n call.i buffer_seek 3\n",
         "Illegal Buffer Index 0"},
        {"buffer_fill's size", "valueOf", "",
         "push.d 7\n conv.d.v\n push.d 1\n conv.d.v\n push.d 0\n conv.d.v\n push.d 0\n conv.d.v\n"
         " call.i buffer_fill 5\n",
         "Illegal Buffer Index 0"},
        {"buffer_resize's size", "valueOf", "", "push.d 0\n conv.d.v\n call.i buffer_resize 2\n",
         "Illegal Buffer Index 0"},
        {"buffer_base64_decode_ext's offset", "valueOf", "",
         "push.s \"AAAA\"\n conv.s.v\n push.d 0\n conv.d.v\n call.i buffer_base64_decode_ext 3\n",
         "Illegal Buffer Index 0"},
        {"buffer_save_ext's size", "valueOf", "",
         "push.d 0\n conv.d.v\n push.s \"kept.bin\"\n conv.s.v\n push.d 0\n conv.d.v\n call.i buffer_save_ext 4\n",
         "Illegal Buffer Index 0"},
        {"buffer_load_partial's destination offset", "valueOf", "",
         "push.d 1\n conv.d.v\n push.d 0\n conv.d.v\n push.s \"two.bin\"\n conv.s.v\n push.d 0\n conv.d.v\n"
         " call.i buffer_load_partial 5\n",
         "Illegal Buffer Index 0"},
        {"buffer_compress's size", "valueOf", "", "push.d 0\n conv.d.v\n push.d 0\n conv.d.v\n call.i buffer_compress 3\n",
         "Error in buffer_compress(): Illegal Buffer Index"},
    };
    GameFolder game("BufferDeletedGame");
    TempFolder::Write(game.prefix + "two.bin", "ab");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string source = std::string(R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    call.i buffer_delete 1
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code main
    push.d 1
    conv.d.v
    push.d 1
    conv.d.v
    push.d 16
    conv.d.v
    call.i buffer_create 3
    popz.v
    push.d 1
    conv.d.v
    push.d 1
    conv.d.v
    push.d 16
    conv.d.v
    call.i buffer_create 3
    popz.v
    )") + c.later + R"(
)" + PushObjectWithMethod(c.method) +
                                   R"(    )" + c.call + R"(
    ret.v
)";
        {
            int32_t id = -1;
            if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
            testbuffers::RegisterOnce();
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_NE(trap.LastReport().find(std::string("\n") + c.report + "\n"), std::string::npos)
                << trap.LastReport();
            EXPECT_EQ(Buffer_Get(0), nullptr);
            EXPECT_NE(Buffer_Get(1), nullptr);
        }
        TestScriptObjects_FreeAll();
        testbuffers::ResetAll();
    }
}

namespace
{
// The buffer built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(BufferBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    testbuffers::RegisterOnce();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "buffer_base64_decode buffer_create buffer_create_from_vertex_buffer "
        "buffer_create_from_vertex_buffer_ext buffer_decompress buffer_delete buffer_exists "
        "buffer_get_address buffer_get_alignment buffer_get_size buffer_get_type buffer_load buffer_read "
        "buffer_sizeof buffer_tell buffer_write",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The buffer built-ins handed, for one that exists, one value fewer than they read, in a block of
// exactly that many (as a function value's call hands them over): the call reports the count and
// leaves the result undefined. Before, they read past the block for the last value.
TEST_F(BufferBuiltins, CallsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double id = Create(16, buffer_grow);
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "buffer_base64_decode_ext buffer_base64_encode buffer_compress buffer_fill buffer_load_ext "
        "buffer_load_partial buffer_md5 buffer_peek buffer_resize buffer_save buffer_save_ext buffer_seek "
        "buffer_sha1",
        testvalues::Real(id)));
}
} // namespace

namespace
{
// The buffer built-ins that take a value after a live buffer's (the poke's value, the copy's
// destination offset, the surface and vertex copies' later values) handed one value fewer than
// they read, in a block of exactly that many: the call reports the count and leaves the result
// undefined. Before, buffer_poke(1, 1, 1) wrote a byte from past the block and buffer_copy of
// two buffers took its destination offset from there.
TEST_F(BufferBuiltins, LaterValueRowsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double other = Create(16, buffer_grow);
    const double id = Create(16, buffer_grow); // 1: as an offset and as buffer_u8, a byte the poke can write
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "buffer_poke buffer_copy buffer_get_surface buffer_set_surface buffer_copy_from_vertex_buffer",
        testvalues::Real(id)));
    EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, nullptr, "buffer_copy",
                                                  {Real(other), Real(0), Real(1), Real(id)}));
    EXPECT_EQ(Contents(static_cast<int32_t>(id)), std::string(16, '\0'));
}
} // namespace

namespace
{
// What a script does to a fresh buffer before its used bytes are read back as base64.
struct EmptyTextUseCase
{
    const char* what;
    int32_t kind, alignment;
    void (*act)(double buffer);
    const char* base64; // of the used bytes
};

void EmptyTextAfterAByteAligned(double b)
{
    CallReal("buffer_write", {Real(b), Real(buffer_u8), Real(1)});
    CallReal("buffer_write", {Real(b), Real(buffer_text), Str("")});
}
void EmptyTextAfterASeek(double b)
{
    CallReal("buffer_seek", {Real(b), Real(buffer_seek_start), Real(10)});
    CallReal("buffer_write", {Real(b), Real(buffer_text), Str("")});
}
void EmptyTextPoked(double b)
{
    Call("buffer_poke", {Real(b), Real(6), Real(buffer_text), Str("")});
}
void ByteThenNothing(double b)
{
    CallReal("buffer_write", {Real(b), Real(buffer_u8), Real(1)});
}
} // namespace

// A write or poke of an empty text stores no byte but still brings the used size up to where
// it was made, as every other write does; before, the used size stayed where it was.
TEST_F(BufferBuiltins, AnEmptyTextWrittenOrPokedCountsTheBytesBeforeItAsUsed)
{
    const EmptyTextUseCase cases[] = {
        {"u8 then an empty text, alignment 4", buffer_grow, 4, EmptyTextAfterAByteAligned, "AQAAAA=="},
        {"an empty text at 10 after a seek", buffer_fixed, 1, EmptyTextAfterASeek, "AAAAAAAAAAAAAA=="},
        {"an empty text poked at 6", buffer_fixed, 1, EmptyTextPoked, "AAAAAAAA"},
        {"a u8 alone, alignment 4", buffer_grow, 4, ByteThenNothing, "AQ=="},
    };
    for (const EmptyTextUseCase& c : cases)
    {
        const double b = Create(16, c.kind, c.alignment);
        c.act(b);
        EXPECT_EQ(CallText("buffer_base64_encode", {Real(b), Real(0), Real(-1)}), c.base64) << c.what;
        CallReal("buffer_delete", {Real(b)});
    }
}

// A run of writes by one real index and type whose values are of other kinds among the reals,
// and reads of the same buffer by an integer index: each access does what the twin's own Write
// and Read do (an integer value is converted, not taken as a real's bits), and the integer
// index names its own buffer, never buffer 0.
TEST_F(BufferBuiltins, OtherKindsOfValueOrIndexInARunOfAccessesConvertAsWriteAndReadDo)
{
    RuntimeErrorTrap trap;
    ASSERT_EQ(Create(16, buffer_fixed), 0);
    ASSERT_EQ(Create(64, buffer_fixed), 1);
    IBuffer* twin = Buffer_Get(Create(64, buffer_fixed));
    const ScriptValue values[] = {Real(1),  Int32(300), Real(2), Int64(int64_t{1} << 40 | 9),
                                  Bool(true), Int32(-5), Real(3)};
    for (int32_t type : {buffer_u8, buffer_s32, buffer_f64})
    {
        CallReal("buffer_seek", {Real(1), Real(buffer_seek_start), Real(0)});
        twin->Seek(buffer_seek_start, 0);
        for (const ScriptValue& value : values)
        {
            ScriptValue v = value;
            const double expected = twin->Write(type, &v);
            EXPECT_EQ(CallReal("buffer_write", {Real(1), Real(type), value}), expected) << type << " " << value.kind;
        }
        EXPECT_EQ(Contents(1), std::string(reinterpret_cast<char*>(twin->data), 64)) << type;
        CallReal("buffer_seek", {Real(1), Real(buffer_seek_start), Real(0)});
        twin->Seek(buffer_seek_start, 0);
        for (size_t i = 0; i < std::size(values); ++i)
        {
            ScriptValue got = Call("buffer_read", {Int32(1), Real(type)});
            ScriptValue expected;
            ScriptValue_SetUndefined(&expected);
            twin->Read(type, &expected);
            EXPECT_EQ(got.kind, expected.kind) << type << " " << i;
            EXPECT_EQ(got.i64, expected.i64) << type << " " << i;
        }
        EXPECT_EQ(Buffer_Get(1)->position, twin->position) << type;
    }
    EXPECT_EQ(Contents(0), std::string(16, '\0'));
    EXPECT_EQ(Buffer_Get(0)->position, 0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// A decompression that gives no bytes makes no buffer; a base64 text decoded into a buffer
// goes to the offset given.
TEST_F(BufferBuiltins, ADecompressionToNothingMakesNoBufferAndADecodeGoesToItsOffset)
{
    // A complete zlib stream of no bytes.
    const std::string emptyStream("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    const int32_t packed = Create(static_cast<int32_t>(emptyStream.size()), buffer_fixed);
    std::memcpy(Buffer_Get(packed)->data, emptyStream.data(), emptyStream.size());
    Buffer_Get(packed)->usedSize = static_cast<int32_t>(emptyStream.size());
    const int32_t live = Buffer_CountLive();
    EXPECT_EQ(CallReal("buffer_decompress", {Real(packed)}), -1);
    EXPECT_EQ(Buffer_CountLive(), live);

    const int32_t b = Create(6, buffer_fixed);
    CallReal("buffer_base64_decode_ext", {Real(b), Str("YWJj"), Real(2)});
    EXPECT_EQ(Contents(b), std::string("\0\0abc\0", 6));
}
