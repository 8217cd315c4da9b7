// The byte stream: little-endian items, growth, bounded reads and the hexadecimal form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace
{
// Text of a stream's bytes in hexadecimal. ToHexText hands over a block that the caller must free
// through MemoryManager, and a null result becomes "" because a std::string can't be built from
// null.
std::string Hex(const CStream& stream)
{
    char* text = nullptr;
    stream.ToHexText(&text);
    std::string s = text ? text : "";
    MemoryManager::Free(text);
    return s;
}
} // namespace

TEST(Stream, IntegersAreLittleEndianAndGrowByDoubling)
{
    CStream s(0);
    s.WriteInt32(1);
    // The size counts bytes written, 4 and then 4 + 8 = 12, not whatever room growth has set
    // aside.
    EXPECT_EQ(s.GetSize(), 4u);
    s.WriteInt64(2);
    EXPECT_EQ(s.GetSize(), 12u);
    EXPECT_EQ(s.GetPosition(), 12u);
    EXPECT_EQ(Hex(s), "010000000200000000000000");
}

TEST(Stream, StringRoundTripAndBytes)
{
    CStream s(0);
    s.WriteString("abc");
    // A string is stored as a 32-bit length, 03000000, then its characters with no closing zero.
    // ReadString has to add the terminator itself.
    EXPECT_EQ(Hex(s), "03000000616263");
    s.SetPosition(0);
    char* text = nullptr;
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    MemoryManager::Free(text);
}

TEST(Stream, ReadsPastTheEndGiveZeroAndStayPut)
{
    CStream s(0);
    s.WriteInt32(7);
    s.WriteInt32(9);
    // Two of the eight bytes remain, too few for any of the reads below. Both are zero (9 is
    // stored as 09000000), so the value alone can't tell a refused read from a short one; the
    // unchanged position does.
    s.SetPosition(s.GetSize() - 2);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.GetPosition(), s.GetSize() - 2);
    EXPECT_EQ(s.ReadInt64(), 0);
    EXPECT_EQ(s.ReadDouble(), 0.0);
    // A position moved outside the block reads nothing.
    s.Seek(1000, 0);
    EXPECT_EQ(s.ReadInt32(), 0);
    char byte = 1;
    EXPECT_EQ(s.ReadBytes(&byte, 1), 0);
    // Origin 1 counts from the current position, so this aims at 1000 - 2000 = -1000, before the
    // start of the block.
    s.Seek(-2000, 1);
    EXPECT_EQ(s.ReadInt32(), 0);
}

TEST(Stream, SeekOrigins)
{
    // A stream built with a size has that size at once, so the end is at 10. Origin 2 gives 10 - 4
    // = 6, origin 1 gives 6 + 3 = 9 and origin 0 gives 2. An unknown origin leaves the position at
    // 2.
    CStream s(10);
    EXPECT_EQ(s.Seek(-4, 2), 6u);
    EXPECT_EQ(s.Seek(3, 1), 9u);
    EXPECT_EQ(s.Seek(2, 0), 2u);
    EXPECT_EQ(s.Seek(5, 7), 2u);
}

TEST(Stream, StringCountBeyondTheDataAllocatesOnlyWhatRemains)
{
    // A count of 0xFFFFFFF0 with two bytes behind it.
    CStream s(0);
    s.FromHexText("F0FFFFFF6162");
    char* text = nullptr;
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab");
    MemoryManager::Free(text);
    // The position moves by what was really read: 4 bytes of count and 2 of text.
    EXPECT_EQ(s.GetPosition(), 6u);
}

TEST(Stream, FromHexTextStopsAtTheFirstBadPair)
{
    struct Case
    {
        const char* text;
        // Built from a literal, which ends at its first zero byte. A case that expects a 00 byte
        // needs a string made with an explicit length.
        std::string bytes;
    };
    // Digits may be of either case. In "0aFFx1" the pair x1 ends the reading after two bytes, and
    // the last C of "ABC" has no partner, so only AB counts.
    const Case cases[] = {
        {"0aFFx1", "\x0a\xff"},
        {"ABC", "\xab"},
        {"2e01", "\x2e\x01"},
        {"G0", ""},
    };
    for (const Case& c : cases)
    {
        CStream s(0);
        s.FromHexText(c.text);
        ASSERT_EQ(s.GetSize(), c.bytes.size()) << c.text;
        if (!c.bytes.empty())
        {
            EXPECT_EQ(std::memcmp(s.GetBuffer(), c.bytes.data(), c.bytes.size()), 0) << c.text;
        }
        EXPECT_EQ(s.GetPosition(), 0u);
    }
}

TEST(Stream, EmptyStreamHasNoHexText)
{
    CStream s(16);
    // Starts as a non-null value so that the null seen afterwards must have been written by
    // ToHexText. It is never a pointer to read or free.
    char* text = reinterpret_cast<char*>(1);
    s.ToHexText(&text);
    EXPECT_EQ(text, nullptr);
}

TEST(Stream, ViewsBorrowAndCopiesOwn)
{
    CStream parent(0);
    parent.WriteInt32(0x11223344);
    parent.WriteInt32(0x55667788);
    parent.SetPosition(2);
    CStream view(0);
    view.m_borrowed = false;
    // From position 2 only 6 of the 100 requested bytes exist. The view points into the parent's
    // own block at that offset, so the parent has to outlive it; being declared first, it is
    // destroyed last.
    EXPECT_EQ(view.ReadFrom(&parent, 100, true), 6);
    EXPECT_EQ(parent.GetPosition(), 8u);
    EXPECT_EQ(view.GetSize(), 6u);
    EXPECT_EQ(view.GetBuffer(), parent.GetBuffer() + 2);
    parent.SetPosition(0);
    CStream copy(0);
    // With the position back at 0, a count of 0 takes all 8 bytes, this time into a block of the
    // copy's own.
    EXPECT_EQ(copy.ReadFrom(&parent, 0, false), 8);
    EXPECT_NE(copy.GetBuffer(), parent.GetBuffer());
    EXPECT_EQ(parent.GetPosition(), 8u);
}

TEST(Stream, UnscrambleIsAPermutationOfTheSeed)
{
    uint8_t a[256], b[256];
    CStream_BuildSubstitution(1234, a);
    CStream_BuildSubstitution(1234, b);
    EXPECT_EQ(std::memcmp(a, b, 256), 0);
    bool seen[256] = {};
    for (uint8_t v : a)
        seen[v] = true;
    // The table has 256 entries for 256 possible values, so if each value was seen, none occurs
    // twice and the substitution can be reversed.
    for (bool s : seen)
        EXPECT_TRUE(s);
    CStream_BuildSubstitution(99, b);
    EXPECT_NE(std::memcmp(a, b, 256), 0);
}

#include <zlib.h>

#include "tests/support/TestConsole.h"

namespace
{
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data)
{
    // compressBound gives the worst-case size. compress2 takes it as the room available and
    // replaces it with the length really written, which the resize then trims to.
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), data.size(), 6);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> data(n);
    // Repeatable data whose run changes every 32 bytes. For i = 40, 280 ^ 1 = 281, which is stored
    // as 25.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    return data;
}
} // namespace

TEST(StreamCompressed, BlockWithLengthInflatesAndAdvances)
{
    CapturedConsole console;
    std::vector<uint8_t> plain = Pattern(100000); // several inflate windows
    std::vector<uint8_t> packed = Deflate(plain);
    CStream stream;
    stream.WriteInt32(static_cast<int32_t>(packed.size()));
    stream.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    // A marker behind the block: reading 77 later shows that ReadCompressed stopped exactly at the
    // end of the packed bytes.
    stream.WriteInt32(77);
    stream.SetPosition(0);

    CStream* inflated = stream.ReadCompressed();
    ASSERT_NE(inflated, nullptr);
    // The inflated stream may be larger than the data, so only the first plain.size() bytes are
    // compared.
    ASSERT_GE(inflated->GetSize(), plain.size());
    EXPECT_EQ(std::memcmp(inflated->GetBuffer(), plain.data(), plain.size()), 0);
    EXPECT_EQ(inflated->GetPosition(), 0u);
    EXPECT_EQ(stream.ReadInt32(), 77);
    EXPECT_TRUE(console.Contains("ZDecompressStream " + std::to_string(packed.size()) + "\n"));
    EXPECT_TRUE(console.Contains("Done ZDecompressStream\n"));
    delete inflated;
}

TEST(StreamCompressed, AtTheEndTheWholeStreamIsTheData)
{
    CapturedConsole console;
    std::vector<uint8_t> plain = Pattern(3000);
    std::vector<uint8_t> packed = Deflate(plain);
    CStream stream;
    stream.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    // The position is at the end: no length to read.
    CStream* inflated = stream.ReadCompressed();
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(std::memcmp(inflated->GetBuffer(), plain.data(), plain.size()), 0);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    delete inflated;
}

TEST(StreamCompressed, CorruptOrTruncatedDataGivesNull)
{
    CapturedConsole console;
    std::vector<uint8_t> packed = Deflate(Pattern(5000));
    // The lengths written for these cases are correct, so the failure comes from the data: half a
    // stream never reaches its end, and 0xAB can't begin a zlib header, whose low four bits must
    // be 8.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
        {"garbage", std::vector<uint8_t>(64, 0xAB)},
    };
    for (Case& c : cases)
    {
        CStream stream;
        stream.WriteInt32(static_cast<int32_t>(c.bytes.size()));
        stream.WriteBytes(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        stream.SetPosition(0);
        EXPECT_EQ(stream.ReadCompressed(), nullptr) << c.what;
    }
    // A length beyond the bytes takes only what is there (and fails as truncated).
    CStream stream;
    stream.WriteInt32(1 << 30);
    stream.WriteBytes(packed.data(), 10);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadCompressed(), nullptr);
}

#include "tests/support/TestFiles.h"

TEST(StreamFiles, LoadFromTheSaveAreaFirstThenTheGameFolder)
{
    GameFolder game("StreamGame");
    TempFolder::Write(game.folder.Game() + "/level.bin", "HEADbundle");
    CStream stream;
    stream.LoadFromFile("level.bin", 4);
    ASSERT_EQ(stream.GetSize(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetBuffer()), 6), "bundle");

    // The same name now exists in both places. Both payloads are six bytes long, so the text shows
    // which file was read, and a size of 6 rather than 12 shows that loading replaces the old
    // content.
    TempFolder::Write(game.prefix + "level.bin", "HEADsaved!");
    stream.LoadFromFile("level.bin", 4);
    ASSERT_EQ(stream.GetSize(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetBuffer()), 6), "saved!");

    stream.LoadFromFile("level.bin", 100); // a skip beyond the file leaves it empty
    EXPECT_EQ(stream.GetSize(), 0u);
    stream.LoadFromFile("missing.bin", 0);
    EXPECT_EQ(stream.GetSize(), 0u);
}
