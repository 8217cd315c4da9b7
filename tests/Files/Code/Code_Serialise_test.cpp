// The saved form of values: round trips, and malformed input read safely.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "tests/support/TestConsole.h"

namespace
{
// Writes the value, rewinds, and reads it back into a fresh value.
bool RoundTrip(const ScriptValue& in, ScriptValue* out)
{
    IBuffer buffer(16, 1, 1);
    ScriptValue_Serialise(&in, &buffer);
    buffer.Seek(0, 0);
    ScriptValue_SetUndefined(out);
    return ScriptValue_Deserialise(out, &buffer);
}

// A buffer holding exactly the given 32-bit words (little-endian).
IBuffer* WordsBuffer(const std::vector<int32_t>& words)
{
    auto* buffer = new IBuffer(static_cast<int32_t>(words.size() * 4), 0, 1);
    ScriptValue v;
    for (int32_t w : words)
    {
        ScriptValue_SetInt32(&v, w);
        buffer->Write(6, &v);
    }
    buffer->Seek(0, 0);
    return buffer;
}
} // namespace

TEST(SavedValues, ScalarsRoundTrip)
{
    ScriptValue in, out;
    ScriptValue_SetReal(&in, 3.5);
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_EQ(out.kind, 0u);
    EXPECT_EQ(out.real, 3.5);

    ScriptValue_SetInt64(&in, -2);
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_TRUE(out.Is(ValueKind::Int64));
    EXPECT_EQ(out.i64, -2);

    ScriptValue_SetInt32(&in, -7);
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_EQ(out.i32, -7);

    ScriptValue_SetBool(&in, true);
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_TRUE(out.Is(ValueKind::Bool));
    EXPECT_EQ(out.real, 1.0);

    ScriptValue_SetUndefined(&in);
    IBuffer buffer(16, 1, 1);
    ScriptValue_Serialise(&in, &buffer);
    EXPECT_EQ(buffer.Seek(1, 0), 4); // the kind word alone

    // An iterator is saved without what it walks: it reads back undefined.
    IBuffer* iterator = WordsBuffer({static_cast<int32_t>(ValueKind::Iterator)});
    ScriptValue_SetReal(&out, 1.0);
    EXPECT_TRUE(ScriptValue_Deserialise(&out, iterator));
    EXPECT_TRUE(out.Is(ValueKind::Undefined));
    delete iterator;
}

TEST(SavedValues, ArraysOfStringsRoundTripRowByRow)
{
    ScriptValue in, out;
    ScriptValue_SetUndefined(&in);
    const char* texts[2][2] = {{"a", "bb"}, {"ccc", ""}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            ScriptValue s;
            ScriptValue_MakeString(&s, texts[r][c]);
            ScriptValue_SetElement(&in, &s, r * 32000 + c);
            ScriptValue_Release(&s);
        }
    ASSERT_TRUE(RoundTrip(in, &out));
    ASSERT_TRUE(out.Is(ValueKind::Array));
    EXPECT_EQ(out.arr->owner, &out);
    ASSERT_EQ(out.arr->rowCount, 2);
    for (int r = 0; r < 2; ++r)
    {
        ASSERT_EQ(out.arr->rows[r].length, 2);
        for (int c = 0; c < 2; ++c) EXPECT_STREQ(ScriptValue_GetStringText(&out.arr->rows[r].values[c]), texts[r][c]);
    }
    ScriptValue_Release(&in);
    ScriptValue_Release(&out);
}

TEST(SavedValues, OwnedPointersNeverComeBackAsAddresses)
{
    ScriptValue in, out;
    ScriptValue_SetKind(&in, ValueKind::Pointer);
    in.i64 = 0x1234;
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_EQ(out.i64, 0x1234);
    in.i64 = 0x123456789; // read back as its low 32 bits
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_EQ(out.i64, 0x23456789);
    // An owned object is saved as 0, not as its address.
    in.flags = VALUE_FLAG_OWNED;
    ASSERT_TRUE(RoundTrip(in, &out));
    EXPECT_EQ(out.i64, 0);
    in.flags = 0;
    in.i64 = 0x1234;
    // A destination that carried the owned flag does not adopt the read number as an object.
    ScriptValue owned;
    ScriptValue_SetKind(&owned, ValueKind::Pointer);
    owned.flags = VALUE_FLAG_OWNED;
    IBuffer buffer(16, 1, 1);
    ScriptValue_Serialise(&in, &buffer);
    buffer.Seek(0, 0);
    ASSERT_TRUE(ScriptValue_Deserialise(&owned, &buffer));
    EXPECT_EQ(owned.flags & VALUE_FLAG_OWNED, 0u);
    ScriptValue::Free(&owned); // must not delete anything
}

TEST(SavedValues, MalformedInputIsRefused)
{
    CapturedConsole console;
    struct Case
    {
        const char* what;
        std::vector<int32_t> words;
    } cases[] = {
        {"empty", {}},
        {"real without payload", {0}},
        {"string without its text", {1}},
        {"unknown kind", {77}},
        {"negative row count", {2, -1}},
        {"row count beyond the data", {2, 1000000}},
        {"row length beyond the data", {2, 1, 0x7fffffff}},
        {"truncated element", {2, 1, 2, 7, 5, 0}},
    };
    for (const Case& c : cases)
    {
        IBuffer* buffer = WordsBuffer(c.words);
        ScriptValue out;
        ScriptValue_SetReal(&out, 1.0);
        EXPECT_FALSE(ScriptValue_Deserialise(&out, buffer)) << c.what;
        EXPECT_TRUE(out.Is(ValueKind::Undefined)) << c.what;
        delete buffer;
    }
}

TEST(SavedValues, NestingDepthIsLimited)
{
    // Arrays nested 100 deep: each level is {kind 2, one row, one element}.
    std::vector<int32_t> words;
    for (int i = 0; i < 100; ++i)
    {
        words.push_back(2);
        words.push_back(1);
        words.push_back(1);
    }
    words.push_back(7);
    words.push_back(1);
    IBuffer* buffer = WordsBuffer(words);
    ScriptValue out;
    ScriptValue_SetUndefined(&out);
    CapturedConsole console;
    EXPECT_FALSE(ScriptValue_Deserialise(&out, buffer));
    delete buffer;

    // Shallow nesting reads.
    std::vector<int32_t> shallow = {2, 1, 1, 2, 1, 1, 7, 9};
    buffer = WordsBuffer(shallow);
    ASSERT_TRUE(ScriptValue_Deserialise(&out, buffer));
    EXPECT_EQ(out.arr->rows[0].values[0].arr->rows[0].values[0].i32, 9);
    ScriptValue_Release(&out);
    delete buffer;
}
