// Byte buffer: typed access per type, the three end-of-block rules, alignment, seeks,
// positioned access, raw and byte writes, fills, copies and half-precision floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{



// A string value released when the holder goes.
struct Text
{
    ScriptValue value;
    explicit Text(const char* text) { ScriptValue_MakeString(&value, text); }
    ~Text() { ScriptValue_Release(&value); }
    // Two holders of the same string value could both release it, so copying is ruled out and the
    // value lives exactly as long as the one holder in the test's scope.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

// A value that Read or Peek fills, released afterwards.
struct Out
{
    ScriptValue value;
    // The Unset kind gives the destructor a defined value to release even when nothing was read.
    // It also works as a witness: a Peek that refuses its offset leaves Unset behind, which the
    // tests check.
    Out() { ScriptValue_SetKind(&value, ValueKind::Unset); }
    ~Out() { ScriptValue_Release(&value); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
};

std::vector<uint8_t> Bytes(const IBuffer& b, int32_t from, int32_t n)
{
    // Copies straight from the block without a bounds check, folding or moving the position, so
    // from + n must stay inside the block even for wrap buffers.
    return std::vector<uint8_t>(b.data + from, b.data + from + n);
}

void SetAll(IBuffer& b, uint8_t v)
{
    // Goes behind the buffer's back: usedSize and position stay as they were. The tests use it to
    // lay down marker bytes such as 0xAA, so that a byte a call should not touch can be recognised
    // afterwards.
    std::memset(b.data, v, static_cast<size_t>(b.size));
}

bool IsReal(const ScriptValue& v, double d)
{
    // The kind is compared as well as the number, so an Int32 0 does not pass for the real 0. The
    // comparison is exact, with no tolerance.
    return v.Is(ValueKind::Real) && v.real == d;
}

std::string StringOf(const ScriptValue& v)
{
    // Building a std::string from a null pointer is undefined, so a value without text becomes a
    // visible placeholder that fails the comparison with a readable message.
    const char* t = ScriptValue_GetStringText(&v);
    return t ? t : "<no text>";
}
} // namespace

// ---- The table of types ----------------------------------------------------------------------

struct TypeCase
{
    const char* name;
    int32_t type;
    // The kind of the input varies on purpose between Real, Int32 and Int64, because Write has to
    // convert each of them to the stored type.
    ScriptValue in;
    std::vector<uint8_t> bytes; // as stored, little-endian
    // The kind that Read yields depends on the stored type and not on the kind written: u32 and
    // u64 give Int64, the float types give Real, and the smaller integers, s32 and bool give
    // Int32.
    ValueKind readKind;
    // Compared when readKind is Int32 or Int64; otherwise readReal is compared. The field that
    // does not apply is left at 0 in the rows.
    int64_t readInt; // int32 and int64 results
    double readReal; // real results
};

class BufferTypes : public testing::TestWithParam<TypeCase>
{
};

TEST_P(BufferTypes, WriteStoresLittleEndianBytesAndReadGivesTheTypedValue)
{
    const TypeCase& c = GetParam();
    // The longest element in the table is 8 bytes, so 16 bytes leave a marker byte behind every
    // element. With alignment 1 no padding is added and the position after the write equals the
    // element's size.
    Buffer_Standard b(16, buffer_fixed, 1);
    SetAll(b, 0xAA);
    ASSERT_EQ(b.Write(c.type, &c.in), 0);
    int32_t n = static_cast<int32_t>(c.bytes.size());
    EXPECT_EQ(b.position, n);
    EXPECT_EQ(b.usedSize, n);
    EXPECT_EQ(Bytes(b, 0, n), c.bytes);
    EXPECT_EQ(b.data[n], 0xAA) << "nothing past the element is touched";

    // Write and Read share one position, so without going back to 0 the read would start after the
    // element just written.
    b.Seek(buffer_seek_start, 0);
    Out out;
    ASSERT_EQ(b.Read(c.type, &out.value), 0);
    EXPECT_EQ(b.position, n);
    ASSERT_EQ(out.value.Kind(), c.readKind);
    if (c.readKind == ValueKind::Int32)
    {
        EXPECT_EQ(out.value.i32, c.readInt);
    }
    else if (c.readKind == ValueKind::Int64)
    {
        EXPECT_EQ(out.value.i64, c.readInt);
    }
    else
    {
        EXPECT_EQ(out.value.real, c.readReal);
    }
}

// Integers keep their low bits: 263 is 0x107 and is stored in a u8 as 0x07. Reals lose their
// fraction towards zero, so -3.9 becomes -3, or 0xFD. A bool is true for 0.7 but false for 0.5.
// The half nearest to 0.1 is 0x2E66, which reads back as 0.0999755859375. Four 0xFF bytes read as
// a u32 widen to 4294967295, while eight of them read as a u64 come back as the Int64 -1.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferTypes,
    testing::Values(
        TypeCase{"u8_max", buffer_u8, Real(255), {0xFF}, ValueKind::Int32, 255, 0},
        TypeCase{"u8_low_bits", buffer_u8, Real(256 + 7), {0x07}, ValueKind::Int32, 7, 0},
        TypeCase{"u8_minus_one", buffer_u8, Int32(-1), {0xFF}, ValueKind::Int32, 255, 0},
        TypeCase{"s8_min", buffer_s8, Real(-128), {0x80}, ValueKind::Int32, -128, 0},
        TypeCase{"s8_255_is_minus_one", buffer_s8, Real(255), {0xFF}, ValueKind::Int32, -1, 0},
        TypeCase{"s8_truncates", buffer_s8, Real(-3.9), {0xFD}, ValueKind::Int32, -3, 0},
        TypeCase{"u16_order", buffer_u16, Real(0x1234), {0x34, 0x12}, ValueKind::Int32, 0x1234, 0},
        TypeCase{"u16_max", buffer_u16, Real(65535), {0xFF, 0xFF}, ValueKind::Int32, 65535, 0},
        TypeCase{"s16_min", buffer_s16, Real(-32768), {0x00, 0x80}, ValueKind::Int32, -32768, 0},
        TypeCase{"u32_max",
                 buffer_u32,
                 Real(4294967295.0),
                 {0xFF, 0xFF, 0xFF, 0xFF},
                 ValueKind::Int64,
                 4294967295LL,
                 0},
        TypeCase{"u32_minus_one",
                 buffer_u32,
                 Int32(-1),
                 {0xFF, 0xFF, 0xFF, 0xFF},
                 ValueKind::Int64,
                 4294967295LL,
                 0},
        TypeCase{"u32_order",
                 buffer_u32,
                 Int64(0x01020304),
                 {0x04, 0x03, 0x02, 0x01},
                 ValueKind::Int64,
                 0x01020304,
                 0},
        TypeCase{"s32_min",
                 buffer_s32,
                 Real(-2147483648.0),
                 {0x00, 0x00, 0x00, 0x80},
                 ValueKind::Int32,
                 INT32_MIN,
                 0},
        TypeCase{"s32_max",
                 buffer_s32,
                 Int32(INT32_MAX),
                 {0xFF, 0xFF, 0xFF, 0x7F},
                 ValueKind::Int32,
                 INT32_MAX,
                 0},
        TypeCase{"f16_one", buffer_f16, Real(1.0), {0x00, 0x3C}, ValueKind::Real, 0, 1.0},
        TypeCase{"f16_rounds", buffer_f16, Real(0.1), {0x66, 0x2E}, ValueKind::Real, 0, 0.0999755859375},
        TypeCase{"f32_half", buffer_f32, Real(0.5), {0x00, 0x00, 0x00, 0x3F}, ValueKind::Real, 0, 0.5},
        TypeCase{"f32_narrows",
                 buffer_f32,
                 Real(0.1),
                 {0xCD, 0xCC, 0xCC, 0x3D},
                 ValueKind::Real,
                 0,
                 static_cast<double>(0.1f)},
        TypeCase{"f32_overflow_is_infinity",
                 buffer_f32,
                 Real(1e300),
                 {0x00, 0x00, 0x80, 0x7F},
                 ValueKind::Real,
                 0,
                 std::numeric_limits<double>::infinity()},
        TypeCase{"f64", buffer_f64, Real(-2.5), {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, ValueKind::Real, 0, -2.5},
        TypeCase{
            "f64_from_int32", buffer_f64, Int32(3), {0, 0, 0, 0, 0, 0, 0x08, 0x40}, ValueKind::Real, 0, 3.0},
        TypeCase{"bool_true", buffer_bool, Real(0.7), {0x01}, ValueKind::Int32, 1, 0},
        TypeCase{"bool_false", buffer_bool, Real(0.5), {0x00}, ValueKind::Int32, 0, 0},
        TypeCase{"u64_order",
                 buffer_u64,
                 Int64(0x0102030405060708LL),
                 {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
                 ValueKind::Int64,
                 0x0102030405060708LL,
                 0},
        TypeCase{"u64_minus_one",
                 buffer_u64,
                 Int64(-1),
                 {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                 ValueKind::Int64,
                 -1,
                 0},
        TypeCase{"u64_from_real",
                 buffer_u64,
                 Real(1e15),
                 {0x00, 0x80, 0xC6, 0xA4, 0x7E, 0x8D, 0x03, 0x00},
                 ValueKind::Int64,
                 1000000000000000LL,
                 0}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST(BufferTypes, SizesOfTheFixedTypes)
{
    // Indexed by the type number. Entries 0, 11, 13 and 14 are 0, meaning no fixed size; types 0
    // and 14 are also among those that Write and Read refuse in UnknownTypesAreRefused.
    const int32_t expected[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int32_t type = 0; type <= 14; ++type)
        EXPECT_EQ(Buffer_TypeSize(type), expected[type]) << type;
    EXPECT_EQ(Buffer_TypeSize(-1), 0);
}

TEST(BufferTypes, TheSameFourBytesReadAsU32AndS32)
{
    Buffer_Standard b(4, buffer_fixed, 1);
    ScriptValue v = Real(4294967295.0);
    ASSERT_EQ(b.Write(buffer_u32, &v), 0);
    Out asUnsigned, asSigned;
    // Peek takes both views from offset 0 without moving the position. The unsigned value
    // 4294967295 does not fit an Int32, hence the Int64 kind; the signed view of the same bytes is
    // -1.
    b.Peek(0, buffer_u32, &asUnsigned.value);
    b.Peek(0, buffer_s32, &asSigned.value);
    EXPECT_TRUE(asUnsigned.value.Is(ValueKind::Int64));
    EXPECT_EQ(asUnsigned.value.i64, 4294967295LL);
    EXPECT_TRUE(asSigned.value.Is(ValueKind::Int32));
    EXPECT_EQ(asSigned.value.i32, -1);
}

TEST(BufferTypes, BoolReadsBackTheStoredByte)
{
    Buffer_Standard b(1, buffer_fixed, 1);
    // Set directly because the bool rows of the table show Write storing just 1 or 0. Read does
    // not reduce the byte to 0 or 1, so 200 comes back as it is.
    b.data[0] = 200;
    Out out;
    ASSERT_EQ(b.Read(buffer_bool, &out.value), 0);
    EXPECT_EQ(out.value.i32, 200);
}

TEST(BufferTypes, UnknownTypesAreRefused)
{
    // A grow buffer with free room rules out a lack of space as the cause. The code for an unknown
    // type is -1, distinct from the -2 given when a value does not fit.
    Buffer_Standard b(16, buffer_grow, 1);
    ScriptValue v = Real(1);
    for (int32_t type : {0, 14, -1, 100})
    {
        EXPECT_EQ(b.Write(type, &v), -1) << type;
        Out out;
        EXPECT_EQ(b.Read(type, &out.value), -1) << type;
        EXPECT_TRUE(IsReal(out.value, 0.0)) << "an unknown type reads as the real 0";
    }
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 0);
}

// ---- Strings and text ------------------------------------------------------------------------

TEST(BufferStrings, StringIsTextAndNulTextHasNoTerminator)
{
    Buffer_Standard b(32, buffer_fixed, 1);
    SetAll(b, 0xAA);
    Text s("h\xC3\xA9llo"); // 6 bytes of UTF-8
    ASSERT_EQ(b.Write(buffer_string, &s.value), 0);
    // Six bytes of text and the NUL make 7. The text write that follows starts there and adds its
    // six bytes alone, giving 13.
    EXPECT_EQ(b.position, 7);
    EXPECT_EQ(b.data[6], 0);
    ASSERT_EQ(b.Write(buffer_text, &s.value), 0);
    EXPECT_EQ(b.position, 13);
    EXPECT_EQ(b.data[13], 0xAA) << "text carries no terminator";

    b.Seek(buffer_seek_start, 0);
    Out first;
    ASSERT_EQ(b.Read(buffer_string, &first.value), 0);
    EXPECT_EQ(StringOf(first.value), "h\xC3\xA9llo");
    // The read consumes the NUL as well, so the next read starts on the first byte of the text
    // written after it.
    EXPECT_EQ(b.position, 7);
}

TEST(BufferStrings, ReadWithoutNulTakesTheRestOfTheBlockAndEndsPastIt)
{
    Buffer_Standard b(5, buffer_fixed, 1);
    std::memcpy(b.data, "abcde", 5);
    b.Seek(buffer_seek_start, 2);
    Out out;
    ASSERT_EQ(b.Read(buffer_text, &out.value), 0);
    EXPECT_EQ(StringOf(out.value), "cde");
    // The position moves by the three letters plus one for a terminator, even though none was
    // found: 2 + 3 + 1 = 6, one past the 5-byte block. The following read therefore reports the
    // end.
    EXPECT_EQ(b.position, 6);
    Out next;
    EXPECT_EQ(b.Read(buffer_u8, &next.value), -1);
    EXPECT_TRUE(IsReal(next.value, -3.0));
}

TEST(BufferStrings, EmptyStringIsOneNul)
{
    Buffer_Standard b(4, buffer_fixed, 1);
    SetAll(b, 0xAA);
    Text empty("");
    ASSERT_EQ(b.Write(buffer_string, &empty.value), 0);
    EXPECT_EQ(b.position, 1);
    EXPECT_EQ(b.data[0], 0);
    b.Seek(buffer_seek_start, 0);
    // ReadString hands over a block that the caller must release with MemoryManager::Free. An
    // empty string is still a real block holding its NUL; a null result means there was nothing
    // left to read.
    char* text = b.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    MemoryManager::Free(text);
}

TEST(BufferStrings, StringValueWithoutTextAndNonTextKindsAreRefused)
{
    Buffer_Standard b(8, buffer_grow, 1);
    ScriptValue noText;
    ScriptValue_MakeString(&noText, nullptr);
    // A string value whose text is null gives -1, and so does an undefined value. The buffer can
    // grow, so the refusal comes from the value and not from the room.
    EXPECT_EQ(b.Write(buffer_string, &noText), -1);
    ScriptValue_Release(&noText);
    ScriptValue undefinedValue;
    ScriptValue_SetUndefined(&undefinedValue);
    EXPECT_EQ(b.Write(buffer_text, &undefinedValue), -1);
    EXPECT_EQ(b.position, 0);
}

TEST(BufferStrings, WriteStringOfNullStoresByteFourAndNul)
{
    Buffer_Standard b(8, buffer_fixed, 1);
    SetAll(b, 0xAA);
    // A null pointer is accepted here, unlike a string value without text passed to Write. It
    // takes two bytes, and the marker after them must survive.
    ASSERT_EQ(b.WriteString(nullptr), 0);
    EXPECT_EQ(Bytes(b, 0, 3), (std::vector<uint8_t>{4, 0, 0xAA}));
    EXPECT_TRUE(b.scratch.Is(ValueKind::Undefined)) << "the scratch value is left undefined";
}

TEST(BufferStrings, WriteStringAndReadStringRoundTrip)
{
    // The size is the exact sum of both strings with their NULs, (5 + 1) + (6 + 1) = 13, so after
    // two reads the position sits at the end and a third read has nothing to return.
    Buffer_Standard b(13, buffer_fixed, 1);
    ASSERT_EQ(b.WriteString("first"), 0);
    ASSERT_EQ(b.WriteString("second"), 0);
    b.Seek(buffer_seek_start, 0);
    char* a = b.ReadString();
    char* c = b.ReadString();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(a, "first");
    EXPECT_STREQ(c, "second");
    MemoryManager::Free(a);
    MemoryManager::Free(c);
    EXPECT_EQ(b.ReadString(), nullptr) << "nothing left to read";
}

TEST(BufferStrings, StringTypesDoNotFitAFixedBuffer)
{
    Buffer_Standard b(4, buffer_fixed, 1);
    EXPECT_EQ(b.WriteString("abcd"), -2) << "four letters and the NUL need five bytes";
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 0);
}

TEST(BufferStrings, StringsWrapRoundAWrapBuffer)
{
    Buffer_Standard b(6, buffer_wrap, 1);
    b.Seek(buffer_seek_start, 4);
    ASSERT_EQ(b.WriteString("xyz"), 0);
    // Four bytes start at offset 4 of 6: x and y fill offsets 4 and 5, z goes to 0 and the NUL to
    // 1, which leaves the position at 2.
    EXPECT_EQ(Bytes(b, 0, 6), (std::vector<uint8_t>{'z', 0, 0, 0, 'x', 'y'}));
    EXPECT_EQ(b.position, 2);
}

// ---- End-of-block rules ------------------------------------------------------------------

TEST(BufferEnds, FixedBufferRefusesWhatDoesNotFitAndChangesNothing)
{
    for (int32_t kind : {buffer_fixed, buffer_vbuffer})
    {
        Buffer_Standard b(4, kind, 1);
        ScriptValue first = Real(0x11223344), second = Real(7);
        ASSERT_EQ(b.Write(buffer_u32, &first), 0);
        EXPECT_EQ(b.Write(buffer_u32, &second), -2);
        EXPECT_EQ(Bytes(b, 0, 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
        EXPECT_EQ(b.position, 4);
        EXPECT_EQ(b.size, 4);

        // From offset 2 the element would need bytes 2 to 5, but the block ends after byte 3.
        // Neither of the two bytes that would fit may be written.
        b.Seek(buffer_seek_start, 2);
        EXPECT_EQ(b.Write(buffer_u32, &second), -2) << "a partial element is refused whole";
        EXPECT_EQ(b.data[2], 0x22);
    }
}

TEST(BufferEnds, GrowBufferDoublesUntilTheValueFitsAndKeepsItsBytes)
{
    Buffer_Standard b(16, buffer_grow, 1);
    SetAll(b, 0x5A);
    ScriptValue v = Real(1.5);
    b.Seek(buffer_seek_start, 16);
    ASSERT_EQ(b.Write(buffer_f64, &v), 0);
    // The value ends at 16 + 8 = 24, so one doubling is enough. usedSize records where the written
    // bytes end, 24, and not the size of the block.
    EXPECT_EQ(b.size, 32);
    EXPECT_EQ(b.data[15], 0x5A);
    EXPECT_EQ(b.usedSize, 24);

    Buffer_Standard far(16, buffer_grow, 1);
    far.Seek(buffer_seek_start, 100);
    ASSERT_EQ(far.Write(buffer_f64, &v), 0);
    // The write ends at 100 + 8 = 108, and the size doubles 16, 32, 64, 128 until it covers that.
    // The bytes skipped by the seek become part of the block and must not hold leftovers.
    EXPECT_EQ(far.size, 128);
    EXPECT_EQ(far.position, 108);
    EXPECT_EQ(far.data[99], 0) << "new bytes are zero";
}

TEST(BufferEnds, EmptyGrowBufferGrowsToWhatItNeeds)
{
    Buffer_Standard b;
    EXPECT_EQ(b.kind, buffer_grow);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.data, nullptr);
    ScriptValue v = Real(9);
    ASSERT_EQ(b.Write(buffer_u32, &v), 0);
    // Doubling 0 would stay at 0, so an empty buffer takes exactly the 4 bytes needed. The next
    // byte needs 5, and from then on doubling applies: 4 becomes 8.
    EXPECT_EQ(b.size, 4);
    ASSERT_EQ(b.Write(buffer_u8, &v), 0);
    EXPECT_EQ(b.size, 8);
}

TEST(BufferEnds, WrapBufferContinuesAtTheStart)
{
    Buffer_Standard b(10, buffer_wrap, 1);
    b.Seek(buffer_seek_start, 8);
    ScriptValue v = Real(0x04030201);
    // The stored bytes are 01 02 03 04. The first two land on offsets 8 and 9 and the other two on
    // 0 and 1, so the position ends at 2 while usedSize stays at the farthest byte reached.
    ASSERT_EQ(b.Write(buffer_u32, &v), 0);
    EXPECT_EQ(b.data[8], 0x01);
    EXPECT_EQ(b.data[9], 0x02);
    EXPECT_EQ(b.data[0], 0x03);
    EXPECT_EQ(b.data[1], 0x04);
    EXPECT_EQ(b.position, 2);
    EXPECT_EQ(b.usedSize, 10) << "the write reached the last byte of the block";

    b.Seek(buffer_seek_start, 8);
    Out out;
    ASSERT_EQ(b.Read(buffer_u32, &out.value), 0);
    EXPECT_EQ(out.value.i64, 0x04030201);
    EXPECT_EQ(b.position, 2);
}

TEST(BufferEnds, WrapPhaseKeepsElementsOnTheStreamsAlignment)
{
    // Alignment 4 over 10 bytes: the stream offsets 0, 4, 8, 12, 16 fall on block offsets
    // 0, 4, 8 (wrapping), 2, 6.
    Buffer_Standard b(10, buffer_wrap, 4);
    // wrapPhase carries the alignment across the end. A pass over 10 bytes adds 10 mod 4 = 2, so
    // after element 2 wraps to position 2 the sum 2 + 2 = 4 is already aligned and element 3
    // starts there. Aligning the bare position would have moved it to 4.
    const int32_t expectedStart[] = {0, 4, 8, 2, 6};
    for (int i = 0; i < 5; ++i)
    {
        ScriptValue v = Real(0xA0 + i);
        ASSERT_EQ(b.Write(buffer_u32, &v), 0);
        // The lowest byte is stored first, so this one byte shows where the element began. It has
        // to be checked right after its own write, because element 2 wraps and overwrites bytes 0
        // and 1 of element 0.
        EXPECT_EQ(b.data[expectedStart[i]], 0xA0 + i) << "element " << i;
    }
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.wrapPhase, 0) << "two passes over 10 bytes bring the phase back to 0";
}

TEST(BufferEnds, WrapPhaseAfterOnePass)
{
    Buffer_Standard b(10, buffer_wrap, 4);
    b.Seek(buffer_seek_start, 8);
    ScriptValue v = Real(1);
    ASSERT_EQ(b.Write(buffer_u32, &v), 0);
    // The phase is the stream offset of the block's first byte, modulo the alignment. After one
    // pass that byte stands at stream offset 10, and 10 mod 4 is 2.
    EXPECT_EQ(b.wrapPhase, 2);
    ASSERT_EQ(b.Write(buffer_u8, &v), 0) << "position 2 is stream offset 12, already aligned";
    EXPECT_EQ(b.data[2], 1);
    ASSERT_EQ(b.Write(buffer_u8, &v), 0);
    EXPECT_EQ(b.position, 7) << "the next multiple of 4 in the stream is 16, block offset 6";
}

TEST(BufferEnds, WrapBufferOfSizeZeroIsFullAndEmpty)
{
    Buffer_Standard b(0, buffer_wrap, 1);
    ScriptValue v = Real(1);
    // With no bytes there is nothing to fold an offset into, since a remainder by 0 is undefined.
    // Write answers as a full fixed buffer does, Read as one at its end, Seek stays at 0, and
    // Peek, Poke and Fill do nothing.
    EXPECT_EQ(b.Write(buffer_u8, &v), -2);
    Out out;
    EXPECT_EQ(b.Read(buffer_u8, &out.value), -1);
    EXPECT_TRUE(IsReal(out.value, -3.0));
    EXPECT_EQ(b.Seek(buffer_seek_relative, 5), 0);
    Out peeked;
    b.Peek(3, buffer_u8, &peeked.value);
    EXPECT_TRUE(peeked.value.Is(ValueKind::Unset));
    b.Poke(3, buffer_u8, &v);
    b.Fill(0, 4, buffer_u8, &v, -1, true);
    EXPECT_EQ(b.usedSize, 0);
}

// ---- Alignment --------------------------------------------------------------------------------

TEST(BufferAlignment, ElementsStartOnMultiplesOfTheAlignment)
{
    Buffer_Standard b(16, buffer_fixed, 4);
    ScriptValue a = Real(0x7F), c = Real(0x01020304);
    ASSERT_EQ(b.Write(buffer_u8, &a), 0);
    // After the u8 the position is 1. It is rounded up to 4 before the u32 is stored, so the
    // element fills bytes 4 to 7 and bytes 1 to 3 are skipped.
    ASSERT_EQ(b.Write(buffer_u32, &c), 0);
    EXPECT_EQ(b.position, 8);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{0x7F, 0, 0, 0, 0x04, 0x03, 0x02, 0x01}));

    b.Seek(buffer_seek_start, 0);
    Out first, second;
    ASSERT_EQ(b.Read(buffer_u8, &first.value), 0);
    // Read rounds the position up in the same way as Write, so values come back correctly only
    // when they are read with the same sequence of types and the same alignment.
    ASSERT_EQ(b.Read(buffer_u32, &second.value), 0);
    EXPECT_EQ(first.value.i32, 0x7F);
    EXPECT_EQ(second.value.i64, 0x01020304);
}

TEST(BufferAlignment, IsAPowerOfTwoFromOneTo1024AndTheDataStartHonoursIt)
{
    // The requested alignment is rounded up to a power of two and held between 1 and 1024: 3 gives
    // 4, 100 gives 128, while -5 gives 1 and 5000 gives 1024.
    const struct
    {
        int32_t asked, used;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 4}, {8, 8}, {100, 128}, {1024, 1024}, {5000, 1024}};
    for (const auto& c : cases)
    {
        Buffer_Standard b(10, buffer_fixed, c.asked);
        EXPECT_EQ(b.alignment, c.used) << c.asked;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % static_cast<uintptr_t>(c.used), 0u) << c.asked;
        // The block is allocated with as many spare bytes as the alignment, so that the data can
        // begin on a multiple of it wherever the allocation falls. For an alignment of 128 that is
        // 10 + 128 = 138 bytes.
        EXPECT_EQ(b.allocatedBytes, static_cast<size_t>(10 + c.used));
    }
}

// ---- Reads past the end ---------------------------------------------------------------------

TEST(BufferReads, PastTheEndGivesMinusThreeAndMinusOne)
{
    Buffer_Standard b(6, buffer_fixed, 1);
    Out out;
    b.Seek(buffer_seek_start, 4);
    EXPECT_EQ(b.Read(buffer_u32, &out.value), -1) << "two bytes left, four needed";
    EXPECT_TRUE(IsReal(out.value, -3.0));
    EXPECT_EQ(b.position, 4);

    b.Seek(buffer_seek_start, 6);
    // Type 99 does not exist, yet it gives the -3 of the end and not the 0 of an unknown type. The
    // end of the block is thus decided before the type is looked at.
    for (int32_t type : {int32_t{buffer_u8}, int32_t{buffer_string}, int32_t{buffer_f64}, 99})
    {
        Out atEnd;
        EXPECT_EQ(b.Read(type, &atEnd.value), -1) << type;
        EXPECT_TRUE(IsReal(atEnd.value, -3.0)) << type;
    }
}

TEST(BufferReads, BytesLeftNeverGoesBelowZero)
{
    Buffer_Standard b(10, buffer_fixed, 1);
    EXPECT_EQ(b.BytesLeft(), 10);
    b.Seek(buffer_seek_start, 7);
    EXPECT_EQ(b.BytesLeft(), 3);
    // A seek from the start may pass the end. The plain difference would be 10 - 50 = -40, which a
    // caller could mistake for a count, so it is held at 0.
    b.Seek(buffer_seek_start, 50);
    EXPECT_EQ(b.BytesLeft(), 0);
}

// ---- Seeks ----------------------------------------------------------------------------------------

struct SeekCase
{
    int32_t kind, start, base, offset, expected;
};

TEST(BufferSeek, EveryBaseAndKind)
{
    // An offset from the end counts backwards: 3 gives 10 - 3 = 7, 20 stops at 0 and -5 stops at
    // 10. On a wrap buffer a relative seek is folded both ways: 8 + 5 = 13 becomes 3, and 3 - 4 =
    // -1 becomes 9.
    const SeekCase cases[] = {
        {buffer_fixed, 0, buffer_seek_end, 3, 7},
        {buffer_fixed, 0, buffer_seek_end, 20, 0},
        {buffer_fixed, 0, buffer_seek_end, -5, 10},
        {buffer_fixed, 5, buffer_seek_start, -4, 0},
        {buffer_fixed, 5, buffer_seek_start, 50, 50}, // no upper bound
        {buffer_fixed, 5, buffer_seek_relative, -100, 0},
        {buffer_fixed, 5, buffer_seek_relative, 3, 8},
        {buffer_grow, 5, buffer_seek_relative, 30, 35},
        {buffer_wrap, 8, buffer_seek_relative, 5, 3},
        {buffer_wrap, 3, buffer_seek_relative, -4, 9},
        {buffer_wrap, 3, buffer_seek_relative, -23, 0},
        {buffer_wrap, 0, buffer_seek_relative, 1000000007, 7},
        {buffer_fixed, 5, 3, 2, 5}, // other bases leave the position
        {buffer_fixed, 5, -1, 2, 5},
    };
    for (const SeekCase& c : cases)
    {
        Buffer_Standard b(10, c.kind, 1);
        // Set directly, so that the starting point does not rest on the function being tested.
        b.position = c.start;
        EXPECT_EQ(b.Seek(c.base, c.offset), c.expected)
            << "kind " << c.kind << " from " << c.start << " base " << c.base << " offset " << c.offset;
        EXPECT_EQ(b.position, c.expected);
    }
}

TEST(BufferSeek, WrapPhaseFollowsRelativeSeeksAndResetsOnTheOthers)
{
    Buffer_Standard b(10, buffer_wrap, 4);
    EXPECT_EQ(b.Seek(buffer_seek_relative, 12), 2);
    EXPECT_EQ(b.wrapPhase, 2) << "one pass forward: (0 + 10) mod 4";
    EXPECT_EQ(b.Seek(buffer_seek_relative, -3), 9);
    EXPECT_EQ(b.wrapPhase, 0) << "one pass back: (4 + 2 - 10 mod 4) mod 4";
    b.Seek(buffer_seek_relative, 31); // 9 + 31 = 40: four passes forward
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.wrapPhase, 0);
    b.Seek(buffer_seek_relative, 10);
    EXPECT_EQ(b.wrapPhase, 2);
    // An absolute seek begins a new stream, so the passes counted so far no longer matter. The
    // phase is 2 before this call, which makes the reset visible.
    b.Seek(buffer_seek_start, 1);
    EXPECT_EQ(b.wrapPhase, 0);
    // Passes the end once more to bring the phase back to 2. Without it the seek from the end
    // would find 0 already there and its reset would go untested.
    b.Seek(buffer_seek_relative, 10);
    b.Seek(buffer_seek_end, 1);
    EXPECT_EQ(b.wrapPhase, 0);

    // A block of 9 bytes: a pass forward adds 9 mod 4 = 1 to the phase, a pass back takes it off.
    Buffer_Standard odd(9, buffer_wrap, 4);
    // Over 10 bytes a pass changes the phase by 2, and adding or taking off 2 gives the same
    // result modulo 4. Nine bytes change it by 1, so a step in the wrong direction would end at 2
    // and not at 0.
    EXPECT_EQ(odd.Seek(buffer_seek_relative, 10), 1);
    EXPECT_EQ(odd.wrapPhase, 1);
    EXPECT_EQ(odd.Seek(buffer_seek_relative, -2), 8);
    EXPECT_EQ(odd.wrapPhase, 0);
}

TEST(BufferSeek, SeekPastTheEndThenTypedAccessReportsIt)
{
    Buffer_Standard b(10, buffer_fixed, 1);
    b.Seek(buffer_seek_start, 50);
    ScriptValue v = Real(1);
    EXPECT_EQ(b.Write(buffer_u8, &v), -2);
    Out out;
    EXPECT_EQ(b.Read(buffer_u8, &out.value), -1);
    EXPECT_TRUE(IsReal(out.value, -3.0));
}

// ---- Peek and Poke -----------------------------------------------------------------------------

TEST(BufferPeekPoke, WholeElementsOnlyAndThePositionStays)
{
    Buffer_Standard b(8, buffer_fixed, 4);
    b.Seek(buffer_seek_start, 3);
    ScriptValue v = Real(0x0A0B0C0D);
    b.Poke(4, buffer_u32, &v);
    EXPECT_EQ(Bytes(b, 4, 4), (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(b.position, 3);
    // Poke leaves the position at 3 but still raises usedSize to the end of what it wrote, 4 + 4 =
    // 8.
    EXPECT_EQ(b.usedSize, 8);

    ScriptValue other = Real(0xFF);
    // In 8 bytes the last offset for a whole u32 is 4. This poke would need byte 8; the next two
    // fail on a negative offset and on an unknown type. Poke returns nothing here, so the
    // unchanged bytes are the evidence.
    b.Poke(5, buffer_u32, &other);
    b.Poke(-1, buffer_u8, &other);
    b.Poke(1, 0, &other);
    EXPECT_EQ(b.data[5], 0x0C) << "an element past the end is not poked";
    EXPECT_EQ(b.data[0], 0);
    EXPECT_EQ(b.data[1], 0);

    Out in, outside, negative;
    b.Peek(4, buffer_u32, &in.value);
    EXPECT_EQ(in.value.i64, 0x0A0B0C0D);
    b.Peek(5, buffer_u32, &outside.value);
    b.Peek(-1, buffer_u8, &negative.value);
    EXPECT_TRUE(outside.value.Is(ValueKind::Unset)) << "out untouched one past the last whole element";
    EXPECT_TRUE(negative.value.Is(ValueKind::Unset));
    EXPECT_EQ(b.position, 3);
}

TEST(BufferPeekPoke, PeekOfStringTypesGivesTheRealZero)
{
    Buffer_Standard b(8, buffer_fixed, 1);
    std::memcpy(b.data, "abc", 4);
    for (int32_t type : {buffer_string, buffer_text})
    {
        Out out;
        // Peek does not decode text: although the block holds "abc" with its NUL, the result is
        // the real 0. Reading a string takes a Seek and a Read.
        b.Peek(0, type, &out.value);
        EXPECT_TRUE(IsReal(out.value, 0.0));
    }
}

TEST(BufferPeekPoke, PokeWritesStringsWithTheirNulAndTextWithout)
{
    Buffer_Standard b(8, buffer_fixed, 1);
    SetAll(b, 0xAA);
    Text s("ab");
    b.Poke(1, buffer_string, &s.value);
    b.Poke(5, buffer_text, &s.value);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{0xAA, 'a', 'b', 0, 0xAA, 'a', 'b', 0xAA}));
    // The string fills offsets 1 to 3 with its NUL and the text offsets 5 and 6, so the used bytes
    // end at 7, and the markers at 0, 4 and 7 remain.
    EXPECT_EQ(b.usedSize, 7);
    b.Poke(6, buffer_string, &s.value);
    EXPECT_EQ(Bytes(b, 6, 2), (std::vector<uint8_t>{'b', 0xAA})) << "three bytes do not fit at offset 6";
}

TEST(BufferPeekPoke, WrapBufferFoldsTheOffsetAndWrapsTheElement)
{
    Buffer_Standard b(10, buffer_wrap, 1);
    ScriptValue v = Real(0xBEEF);
    // The offset is folded first, 19 mod 10 = 9. The low byte 0xEF then takes the last place in
    // the block and the high byte 0xBE continues at offset 0.
    b.Poke(19, buffer_u16, &v);
    EXPECT_EQ(b.data[9], 0xEF);
    EXPECT_EQ(b.data[0], 0xBE);
    EXPECT_EQ(b.usedSize, 10);
    Out out;
    b.Peek(9, buffer_u16, &out.value);
    EXPECT_EQ(out.value.i32, 0xBEEF);
}

TEST(BufferPeekPoke, GrowBufferDoesNotGrowForPoke)
{
    Buffer_Standard b(4, buffer_grow, 1);
    ScriptValue v = Real(1);
    // The element would end at 2 + 4 = 6, past the 4 bytes. Write would enlarge the block at this
    // point, but Poke drops the value and leaves size and usedSize alone.
    b.Poke(2, buffer_u32, &v);
    EXPECT_EQ(b.size, 4);
    EXPECT_EQ(b.usedSize, 0);
}

// ---- Raw and byte writes -----------------------------------------------------------------------

TEST(BufferRaw, WriteRawIsOneByteStricterThanWrite)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    Buffer_Standard b(4, buffer_fixed, 1);
    EXPECT_EQ(b.WriteRaw(1, bytes, 4), -2) << "a raw write may not end exactly at the end";
    EXPECT_EQ(b.position, 0);
    // The first argument is an element size, and a raw write accepts just 1. Other sizes give -4,
    // even though one byte would have fitted here.
    EXPECT_EQ(b.WriteRaw(0, bytes, 1), -4);
    EXPECT_EQ(b.WriteRaw(2, bytes, 1), -4);
    // Three bytes end at 3, below the size of 4, and are accepted; the four bytes above would have
    // ended on 4 itself.
    EXPECT_EQ(b.WriteRaw(1, bytes, 3), 0);
    EXPECT_EQ(b.position, 3);
    EXPECT_EQ(b.usedSize, 3);
    EXPECT_EQ(Bytes(b, 0, 3), (std::vector<uint8_t>{1, 2, 3}));

    Buffer_Standard typed(4, buffer_fixed, 1);
    ScriptValue v = Real(1);
    EXPECT_EQ(typed.Write(buffer_u32, &v), 0) << "a typed write may";
}

TEST(BufferRaw, WriteRawIgnoresTheAlignmentAndGrows)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    Buffer_Standard b(4, buffer_grow, 8);
    b.Seek(buffer_seek_start, 1);
    // The bytes go to offset 1 although the alignment is 8. They would end at 4, exactly the size,
    // and because a raw write must end before the end of the block this already makes the buffer
    // grow.
    ASSERT_EQ(b.WriteRaw(1, bytes, 3), 0);
    EXPECT_EQ(b.size, 8) << "max(2 x 4, 1 + 3)";
    EXPECT_EQ(b.data[1], 1);
    ASSERT_EQ(b.WriteRaw(1, bytes, 5), 0);
    // The position is 4 and five more bytes end at 9, so the new size is the larger of 2 x 8 and
    // 9, which is 16.
    EXPECT_EQ(b.size, 16);
    EXPECT_EQ(b.position, 9);
    EXPECT_EQ(b.WriteRaw(1, nullptr, 2), -1);
}

TEST(BufferBytes, WriteBytesOnWrapBuffersGoesRoundTheEnd)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    Buffer_Standard b(8, buffer_wrap, 1);
    b.Seek(buffer_seek_start, 6);
    EXPECT_EQ(b.WriteBytes(bytes, 1, 5), 5);
    // From offset 6, bytes 1 and 2 fill the end of the block, and 3, 4 and 5 go to offsets 0 to 2.
    // Offsets 3 to 5 keep their zeros.
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{3, 4, 5, 0, 0, 0, 1, 2}));
    EXPECT_EQ(b.position, 3);
    EXPECT_EQ(b.usedSize, 8);

    const uint8_t many[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    b.Seek(buffer_seek_start, 18); // folded into the block first
    EXPECT_EQ(b.WriteBytes(many, 2, 10), 20);
    EXPECT_EQ(b.position, 6) << "2 + 20 bytes, round the block twice";
    // Ten elements of two bytes are 20 bytes, and byte k lands on offset (2 + k) mod 8. Offset 2
    // is therefore written by bytes 0, 8 and 16 in turn, and the last one stays.
    EXPECT_EQ(b.data[2], 16);

    uint8_t back[5] = {};
    b.Seek(buffer_seek_start, 6);
    // Reading wraps too: offsets 6, 7, 0, 1 and 2 are read in that order. Offset 6 last received
    // byte 12 and offset 0 byte 14, and the position ends at (6 + 5) mod 8 = 3.
    EXPECT_EQ(b.ReadBytes(back, 1, 5), 5);
    EXPECT_EQ(back[0], 12);
    EXPECT_EQ(back[2], 14);
    EXPECT_EQ(back[3], 15);
    EXPECT_EQ(b.position, 3);

    // Passing the end moves the phase as typed access does: (0 + 6) mod 4.
    Buffer_Standard aligned(6, buffer_wrap, 4);
    EXPECT_EQ(aligned.WriteBytes(many, 1, 8), 8);
    EXPECT_EQ(aligned.position, 2);
    EXPECT_EQ(aligned.wrapPhase, 2);
}

TEST(BufferBytes, WriteBytesClipsFixedAndGrowsGrowBuffersExactly)
{
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard fixed(8, buffer_fixed, 4);
    fixed.Seek(buffer_seek_start, 5);
    // Two-byte elements times three ask for 6 bytes, but only offsets 5 to 7 are free. The result
    // counts bytes and not elements, an element may be cut, and the alignment of 4 does not move
    // the start.
    EXPECT_EQ(fixed.WriteBytes(bytes, 2, 3), 3) << "clipped to the room left";
    EXPECT_EQ(fixed.position, 8);
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 1), 0) << "nothing at the end";
    EXPECT_EQ(fixed.WriteBytes(nullptr, 1, 1), 0);
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 0), 0);
    // The product of the two negative arguments is a positive 3, so testing the product alone
    // would let this call write bytes.
    EXPECT_EQ(fixed.WriteBytes(bytes, -1, -3), 0);

    Buffer_Standard grow(4, buffer_grow, 1);
    grow.Seek(buffer_seek_start, 3);
    EXPECT_EQ(grow.WriteBytes(bytes, 3, 2), 6);
    // The buffer grows to exactly what is needed, 3 + 6 = 9. This differs from the typed Write,
    // which doubles.
    EXPECT_EQ(grow.size, 9);
    EXPECT_EQ(grow.usedSize, 9);

    uint8_t back[16] = {};
    grow.Seek(buffer_seek_start, 5);
    // Sixteen bytes are asked for, but 9 - 5 = 4 are left, and the result says how many were
    // copied. Reading does not enlarge a grow buffer.
    EXPECT_EQ(grow.ReadBytes(back, 1, 16), 4);
    EXPECT_EQ(back[0], 3);
    EXPECT_EQ(grow.ReadBytes(back, 1, 1), 0);
}

TEST(BufferBytes, WriteBytesAtCopiesByTheBuffersOwnRules)
{
    const uint8_t file[6] = {10, 11, 12, 13, 14, 15};
    Buffer_Standard fixed(4, buffer_fixed, 1);
    // A count of -1 takes the rest of the source. Six bytes meet a fixed block of 4, so two are
    // cut off, and the result is still 1: it does not tell a clipped copy from a full one.
    EXPECT_EQ(fixed.WriteBytesAt(file, 6, 0, -1, 0), 1);
    EXPECT_EQ(Bytes(fixed, 0, 4), (std::vector<uint8_t>{10, 11, 12, 13}));
    EXPECT_EQ(fixed.usedSize, 4);
    EXPECT_EQ(fixed.WriteBytesAt(nullptr, 6, 0, -1, 0), 0);

    Buffer_Standard empty;
    // Four bytes remain from source offset 2, and the default buffer, which can grow, becomes
    // exactly that large.
    EXPECT_EQ(empty.WriteBytesAt(file, 6, 2, -1, 0), 1);
    EXPECT_EQ(empty.size, 4);
    EXPECT_EQ(Bytes(empty, 0, 4), (std::vector<uint8_t>{12, 13, 14, 15}));

    Buffer_Standard wrap(4, buffer_wrap, 1);
    // Destination offset 6 folds to 6 mod 4 = 2, so 10 and 11 take offsets 2 and 3 and 12 goes
    // round to offset 0.
    EXPECT_EQ(wrap.WriteBytesAt(file, 6, 0, 3, 6), 1);
    EXPECT_EQ(Bytes(wrap, 0, 4), (std::vector<uint8_t>{12, 0, 10, 11}));
}

TEST(BufferBytes, GetBytesCopiesPartOfTheUsedBytes)
{
    Buffer_Standard b(32, buffer_fixed, 1);
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    b.WriteBytes(bytes, 1, 10);
    const struct
    {
        // The limits come from the 10 used bytes and not from the block of 32. Offset 20 is
        // clamped to 9 and leaves one byte, offset -3 becomes 0, and a count of 100 from offset 8
        // is cut to 2.
        int32_t offset, count, expectedFirst, expectedLength;
    } cases[] = {{20, 5, 9, 1}, {-3, -1, 0, 10}, {4, -1, 4, 6}, {2, 3, 2, 3}, {8, 100, 8, 2}};
    for (const auto& c : cases)
    {
        uint8_t* copy = nullptr;
        int32_t length = -1;
        EXPECT_EQ(b.GetBytes(&copy, &length, c.offset, c.count), 1);
        ASSERT_EQ(length, c.expectedLength) << c.offset << "," << c.count;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy[0], c.expectedFirst);
        // Each successful call hands over a fresh copy that the caller has to release.
        MemoryManager::Free(copy);
    }
    Buffer_Standard unused(8, buffer_fixed, 1);
    // Any non-null pointer will do, since it is never followed. It shows that GetBytes itself sets
    // the result to null and the length to 0 when no bytes are used, while still returning 1.
    uint8_t* copy = reinterpret_cast<uint8_t*>(&unused);
    int32_t length = -1;
    EXPECT_EQ(unused.GetBytes(&copy, &length, 0, -1), 1);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(length, 0);
}

// ---- Fill ---------------------------------------------------------------------------------------

TEST(BufferFill, WholeElementsThenZeroedRemainder)
{
    Buffer_Standard b(10, buffer_fixed, 1);
    SetAll(b, 0xAA);
    ScriptValue v = Real(0x01020304);
    // Ten bytes hold two whole u32 values; the last two bytes cannot take a third and are zeroed.
    // Fill works from the offset it is given and leaves the position at 0.
    b.Fill(0, 10, buffer_u32, &v, -1, true);
    EXPECT_EQ(Bytes(b, 0, 10), (std::vector<uint8_t>{4, 3, 2, 1, 4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(b.usedSize, 10);
    EXPECT_EQ(b.position, 0);
}

TEST(BufferFill, GapsUpToTheAlignment)
{
    Buffer_Standard b(12, buffer_fixed, 4);
    SetAll(b, 0xAA);
    ScriptValue v = Real(7);
    // The start 1 is rounded up to 4, and with a stride of 0 the next u16 begins at the following
    // multiple of 4, which is 8. Bytes 1 to 3, 6 to 7 and 10 to 11 are zeroed as gaps, while byte
    // 0 lies before the range and keeps its marker.
    b.Fill(1, -1, buffer_u16, &v, 0, true);
    EXPECT_EQ(Bytes(b, 0, 12), (std::vector<uint8_t>{0xAA, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}));

    SetAll(b, 0xAA);
    b.Fill(1, -1, buffer_u16, &v, 0, false);
    EXPECT_EQ(Bytes(b, 0, 12),
              (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 7, 0, 0xAA, 0xAA, 7, 0, 0xAA, 0xAA}))
        << "gaps are left alone without zeroing";
}

TEST(BufferFill, StrideCutsElementsAndSpacesThem)
{
    Buffer_Standard b(10, buffer_fixed, 1);
    SetAll(b, 0xAA);
    ScriptValue v = Real(0x01020304);
    // A stride of 3 is shorter than the 4-byte element, so each copy keeps its first three bytes.
    // Three copies take 9 bytes, and the single byte left over is zeroed.
    b.Fill(0, 10, buffer_u32, &v, 3, true);
    EXPECT_EQ(Bytes(b, 0, 10), (std::vector<uint8_t>{4, 3, 2, 4, 3, 2, 4, 3, 2, 0}));

    SetAll(b, 0xAA);
    b.Fill(0, 10, buffer_u32, &v, 2, true);
    EXPECT_EQ(Bytes(b, 0, 10), (std::vector<uint8_t>{4, 3, 4, 3, 4, 3, 4, 3, 4, 3}))
        << "a stride of half an element";

    SetAll(b, 0xAA);
    ScriptValue one = Real(9);
    // Here the stride is longer than the element. The range covers offsets 2 to 8, so the value
    // lands on 2, 5 and 8 with zeros between, and the bytes on either side of the range stay
    // marked.
    b.Fill(2, 7, buffer_u8, &one, 3, true);
    EXPECT_EQ(Bytes(b, 0, 10), (std::vector<uint8_t>{0xAA, 0xAA, 9, 0, 0, 9, 0, 0, 9, 0xAA}));
}

TEST(BufferFill, IntegerTypesTakeTheSigned32BitValueAndStringsTheirNul)
{
    Buffer_Standard b(8, buffer_fixed, 1);
    ScriptValue v = Real(-2);
    // As a 32-bit integer -2 is 0xFFFFFFFE; the u16 takes its low half, stored as FE FF.
    b.Fill(0, 4, buffer_u16, &v, -1, true);
    EXPECT_EQ(Bytes(b, 0, 4), (std::vector<uint8_t>{0xFE, 0xFF, 0xFE, 0xFF}));
    Text s("ab");
    // With its NUL the element is 3 bytes long. Two of them fill 6 of the 8 bytes, and the last
    // two cannot hold a third and become zero.
    b.Fill(0, 8, buffer_string, &s.value, -1, true);
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{'a', 'b', 0, 'a', 'b', 0, 0, 0}));
    Text empty("");
    b.Fill(0, 8, buffer_text, &empty.value, -1, true);
    EXPECT_EQ(Bytes(b, 0, 8), std::vector<uint8_t>(8, 0)) << "an empty element leaves only a gap";
}

TEST(BufferFill, WrapBufferFillsRoundTheEnd)
{
    Buffer_Standard b(6, buffer_wrap, 1);
    ScriptValue v = Real(5);
    // Offset 10 folds to 10 mod 6 = 4, so the four bytes go to offsets 4, 5, 0 and 1. The fill
    // passes the end of the block, which makes all 6 bytes count as used.
    b.Fill(10, 4, buffer_u8, &v, -1, true);
    EXPECT_EQ(Bytes(b, 0, 6), (std::vector<uint8_t>{5, 5, 0, 0, 5, 5}));
    EXPECT_EQ(b.usedSize, 6);
}

TEST(BufferFill, OutsideTheBufferDoesNothing)
{
    Buffer_Standard b(6, buffer_fixed, 1);
    ScriptValue v = Real(5);
    b.Fill(6, 2, buffer_u8, &v, -1, true);
    b.Fill(-1, 2, buffer_u8, &v, -1, true);
    b.Fill(0, 2, 0, &v, -1, true);
    b.Fill(0, 0, buffer_u8, &v, -1, true); // a size of 0 is no bytes, only a negative one is all
    EXPECT_EQ(b.usedSize, 0);
    // A start inside the block is accepted and the size is clipped, so offsets 4 and 5 are filled.
    // A start at 6, as above, is refused.
    b.Fill(4, 10, buffer_u8, &v, -1, true);
    EXPECT_EQ(b.data[5], 5);
    EXPECT_EQ(b.usedSize, 6);
}

// ---- Resize and copies --------------------------------------------------------------------------

TEST(BufferResize, KeepsTheBytesThatFitAndResetsAPositionPastTheEnd)
{
    Buffer_Standard b(8, buffer_fixed, 16);
    SetAll(b, 0x33);
    // SetAll does not touch usedSize, so it is set by hand; shrinking to 4 below can then show
    // that it is lowered together with the size.
    b.usedSize = 8;
    b.Seek(buffer_seek_start, 6);
    b.Resize(12);
    EXPECT_EQ(b.size, 12);
    EXPECT_EQ(b.data[7], 0x33);
    EXPECT_EQ(b.data[8], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16u, 0u);
    EXPECT_EQ(b.position, 6);
    b.Resize(4);
    // The old position 6 lies outside the 4 bytes. It goes back to the start and is not clamped to
    // the new end.
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 4);
    b.Seek(buffer_seek_start, 3);
    b.Resize(3); // a position at the new end is past it too
    EXPECT_EQ(b.position, 0);
    // A negative size is treated as 0.
    b.Resize(-3);
    EXPECT_EQ(b.size, 0);
}

TEST(BufferResize, BorrowedBlockStaysWithItsOwner)
{
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The last argument says the buffer does not own the block. The array is on the stack, so
        // freeing it, either on growth or in the destructor, would corrupt memory. The inner scope
        // makes both happen before the final check.
        Buffer_Standard b(block, 8, buffer_grow, 1, false);
        EXPECT_EQ(b.data, block);
        ScriptValue v = Real(9);
        b.Seek(buffer_seek_start, 8);
        ASSERT_EQ(b.Write(buffer_u8, &v), 0); // grows into a block of its own
        EXPECT_NE(b.data, block);
        EXPECT_EQ(b.data[0], 1);
        EXPECT_EQ(b.data[8], 9);
    }
    EXPECT_EQ(block[7], 8) << "the caller's block is untouched";
}

TEST(BufferCopy, IntoFixedGrowAndWrapDestinations)
{
    Buffer_Standard source(6, buffer_fixed, 1);
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    source.WriteBytes(bytes, 1, 6);

    Buffer_Standard fixed(4, buffer_fixed, 1);
    // From source offset 1 to the end there are 5 bytes, but the destination has room for 3 after
    // its offset 1. The values 2, 3 and 4 are copied and the rest are dropped.
    source.Copy(1, -1, &fixed, 1);
    EXPECT_EQ(Bytes(fixed, 0, 4), (std::vector<uint8_t>{0, 2, 3, 4}));
    EXPECT_EQ(fixed.usedSize, 4);

    Buffer_Standard grow(2, buffer_grow, 1);
    source.Copy(0, 6, &grow, 3);
    EXPECT_EQ(grow.size, 9);
    EXPECT_EQ(grow.data[8], 6);

    Buffer_Standard wrap(4, buffer_wrap, 1);
    // The first byte takes the last offset, 3, and the other two go round to 0 and 1.
    source.Copy(0, 3, &wrap, 3);
    EXPECT_EQ(Bytes(wrap, 0, 4), (std::vector<uint8_t>{2, 3, 0, 1}));

    Buffer_Standard zero(0, buffer_fixed, 1);
    source.Copy(0, 3, &zero, 0);
    EXPECT_EQ(zero.size, 0) << "only grow buffers grow";
    source.Copy(0, 3, nullptr, 0);
}

TEST(BufferCopy, FromAWrapSourceRoundItsEnd)
{
    Buffer_Standard source(4, buffer_wrap, 1);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    source.WriteBytes(bytes, 1, 4);
    Buffer_Standard destination(6, buffer_fixed, 1);
    // Source offset 6 folds to 2, and reading goes on round the end: 3, 4, 1, 2, 3. A wrap source
    // can thus give more bytes than it holds.
    source.Copy(6, 5, &destination, 0);
    EXPECT_EQ(Bytes(destination, 0, 6), (std::vector<uint8_t>{3, 4, 1, 2, 3, 0}));
}

TEST(BufferCopy, IntoItselfWhileGrowing)
{
    Buffer_Standard b(4, buffer_grow, 1);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    b.WriteBytes(bytes, 1, 4);
    // Source and destination are the same block, and it must first grow to 2 + 4 = 6 bytes. A
    // source pointer taken before the growth would be stale, and a plain forward copy over the
    // overlap would give 1 2 1 2 1 2.
    b.Copy(0, 4, &b, 2);
    EXPECT_EQ(b.size, 6);
    EXPECT_EQ(Bytes(b, 0, 6), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4}));
}

TEST(BufferCopy, CopyIntoResultsAndRefusals)
{
    Buffer_Standard destination(8, buffer_fixed, 1);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // The result is the destination offset after the last byte copied: 2 + 4 = 6. The value -1
    // stands for a refusal, so 0 is a valid result, as the copy from offset 6 below shows.
    EXPECT_EQ(Buffer_CopyInto(&destination, bytes, 4, 0, -1, 2, false, false, false), 6);
    EXPECT_EQ(Buffer_CopyInto(&destination, bytes, 4, 0, 0, 1, false, false, false), 1)
        << "a count of 0 copies nothing; only a negative one is the whole source";
    EXPECT_EQ(destination.data[1], 0);
    EXPECT_EQ(Buffer_CopyInto(&destination, bytes, 4, 0, -1, 6, false, false, false), 0)
        << "the offset after the last byte is taken modulo the size";
    // Offset 8 is the size of the destination and so lies outside it. The refusals that follow are
    // an empty source, no destination and no source.
    EXPECT_EQ(Buffer_CopyInto(&destination, bytes, 4, 0, -1, 8, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyInto(&destination, bytes, 0, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyInto(nullptr, bytes, 4, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyInto(&destination, nullptr, 4, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyInto(&destination, bytes, 4, 9, -1, 0, false, false, false), 1)
        << "a source offset past the end is clamped to the last byte";
    EXPECT_EQ(destination.data[0], 4);
}

TEST(BufferCopy, CopyMemoryBetweenPlainBlocks)
{
    uint8_t destination[5] = {};
    const uint8_t source[3] = {7, 8, 9};
    // With the first flag set the copy goes round the destination's end: 7 takes offset 4, and 8
    // and 9 take offsets 0 and 1. The next free offset, 2, is the result.
    EXPECT_EQ(Buffer_CopyMemory(destination, 5, source, 3, 0, -1, 4, true, false), 2);
    EXPECT_EQ(destination[4], 7);
    EXPECT_EQ(destination[0], 8);
    EXPECT_EQ(destination[1], 9);
    EXPECT_EQ(Buffer_CopyMemory(destination, 0, source, 3, 0, -1, 0, false, false), -1);
    // Two bytes remain from source offset 1, so the count of 10 is cut to 2 and the copy ends at
    // offset 2.
    EXPECT_EQ(Buffer_CopyMemory(destination, 5, source, 3, 1, 10, 0, false, false), 2);
    EXPECT_EQ(destination[0], 8);
}

// ---- Whole-buffer operations not built yet ----------------------------------------------------

TEST(BufferWhole, ABufferWithNothingUsedGivesTheNeutralResults)
{
    GameFolder game("WholeGame");
    Buffer_Standard b(4, buffer_fixed, 1);
    EXPECT_TRUE(b.Save("x.bin", 0, -1)); // an empty file
    EXPECT_EQ(TempFolder::Read(game.prefix + "x.bin"), "");
    EXPECT_EQ(b.Load("missing.bin", 0, -1, 0), 0);
    // Starts at a non-zero value so that the test sees Compress write the length 0 along with its
    // null result; the same is done again before Decompress.
    int32_t n = 5;
    EXPECT_EQ(b.Compress(0, -1, &n), nullptr);
    EXPECT_EQ(n, 0);
    n = 5;
    EXPECT_EQ(b.Decompress(&n), nullptr);
    EXPECT_EQ(n, 0);
    // Four base64 characters without padding stand for three bytes, which is the usedSize expected
    // next.
    EXPECT_EQ(b.Base64Decode("AAAA", 0, -1), 1);
    EXPECT_EQ(b.usedSize, 3);
}

TEST(BufferClasses, FastBufferHasTheInheritedBehaviour)
{
    Buffer_Fast b(4, buffer_fast, 1);
    // The calls go through the base type, because that is how Buffer_Get hands buffers to other
    // code.
    IBuffer* base = &b;
    ScriptValue v = Real(0x55);
    EXPECT_EQ(base->Write(buffer_u8, &v), 0);
    EXPECT_EQ(b.data[0], 0x55);

    // The byte past the end (the block's spare room) is never read.
    b.data[4] = 7;
    Out out;
    b.Seek(buffer_seek_start, 4);
    // The code at the end is -2 here, where Buffer_Standard gives -1. Code that compares the exact
    // value cannot treat the two classes alike.
    EXPECT_EQ(base->Read(buffer_u8, &out.value), -2);
    EXPECT_EQ(b.position, 4);
    // Past the end this class stores the real 0, whereas Buffer_Standard leaves the output
    // untouched. The byte 7 placed there would show up if it were read.
    base->Peek(4, buffer_u8, &out.value);
    EXPECT_TRUE(IsReal(out.value, 0));
    base->Peek(0, buffer_u8, &out.value);
    // A u8 arrives as a Real from this class, while Buffer_Standard gives an Int32, so IsReal is
    // the right check here.
    EXPECT_TRUE(IsReal(out.value, 0x55));
}

// ---- Half-precision floats ----------------------------------------------------------------------

TEST(BufferHalf, FromFloat)
{
    const struct
    {
        float value;
        // The largest finite half is 65504, and values of that size are 32 apart. The midpoint to
        // the next step is therefore 65520: 65519 still rounds down to 0x7BFF, and 65520 goes up
        // to infinity.
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00}, // rounds up into infinity
        {70000.0f, 0x7C00},
        {-70000.0f, 0xFC00},
        {1.0f + 0x1p-11f, 0x3C01}, // a half rounds away from zero
        {-1.0f - 0x1p-11f, 0xBC01},
        {1.0f + 0x1p-12f, 0x3C00},
        {0x1p-14f, 0x0400},   // smallest normal
        {0x1p-15f, 0x0200},   // subnormal
        {0x1p-24f, 0x0001},   // smallest subnormal
        {0x1.8p-24f, 0x0001}, // subnormals are truncated
        {0x1p-25f, 0x0000},
        {0x1p-30f, 0x0000},
        {-0x1p-30f, 0x8000},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {NAN, 0x7E00},
    };
    // The bit patterns are compared and not the float values, so the sign of -0.0 and the exact
    // pattern chosen for NaN are checked too.
    for (const auto& c : cases)
        EXPECT_EQ(Half_FromFloat(c.value), c.half) << c.value;
}

TEST(BufferHalf, ToFloatIsExact)
{
    EXPECT_EQ(Half_ToFloat(0x3C00), 1.0f);
    EXPECT_EQ(Half_ToFloat(0xC000), -2.0f);
    EXPECT_EQ(Half_ToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(Half_ToFloat(0x0001), 0x1p-24f);
    // The largest subnormal: 1023 x 2^-24, just below the smallest normal 0x0400. A mistake in the
    // switch between the two forms would show at this pair.
    EXPECT_EQ(Half_ToFloat(0x03FF), 0x1.ff8p-15f);
    EXPECT_EQ(Half_ToFloat(0x0400), 0x1p-14f);
    EXPECT_EQ(Half_ToFloat(0x3555), 0.333251953125f);
    // -0.0 compares equal to 0.0, so the sign bit has to be asked for separately.
    EXPECT_TRUE(std::signbit(Half_ToFloat(0x8000)));
    EXPECT_EQ(Half_ToFloat(0x7C00), INFINITY);
    EXPECT_EQ(Half_ToFloat(0xFC00), -INFINITY);
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7E00)));
    // With all exponent bits set, any non-zero fraction is a NaN; even the lowest bit must keep
    // the value from turning into infinity.
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7C01)));
    // Runs over the non-negative finite halves, 0x0000 to 0x7BFF; 0x7C00 is infinity. Half_ToFloat
    // is exact, so neither the rounding of normals nor the truncation of subnormals on the way
    // back may change a bit.
    for (uint32_t h = 0; h < 0x7C00; ++h)
        ASSERT_EQ(Half_FromFloat(Half_ToFloat(static_cast<uint16_t>(h))), h)
            << "every finite half round-trips";
}
