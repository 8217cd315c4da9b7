// Checksum tests: CRC-32, base64, MD5 and SHA-1 against published vectors and system tools.
#include "Files/Base/Checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The seed fixes the bytes, so a failing length can be reproduced. The cast keeps the low byte of
// each 32-bit draw.
Bytes RandomBytes(size_t length, uint32_t seed)
{
    std::mt19937 engine(seed);
    Bytes bytes(length);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(engine());
    return bytes;
}

// Lower-case digits, high half first (0x2D gives "2d"), because the results are compared as text
// with published digests and the output of the system tools.
std::string Hex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; i++)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// MD5 of the data fed in chunks of the given size (0 = all at once).
std::string Md5Hex(const Bytes& data, size_t chunk = 0)
{
    MD5Context context;
    MD5Init(&context);
    // A step larger than the data covers it in one pass. Empty data skips the loop, so the digest
    // is then made from no input at all.
    if (chunk == 0) chunk = data.size() + 1;
    // The last piece is cut to what remains: 1000 bytes in steps of 127 make seven full pieces and
    // one of 111.
    for (size_t i = 0; i < data.size(); i += chunk)
        MD5Update(&context, data.data() + i, std::min(chunk, data.size() - i));
    MD5Final(&context);
    return Hex(context.digest, 16);
}

// The hash is held as five 32-bit words and is written out high byte first whatever the machine's
// byte order. Byte 5, for example, is word 1 shifted right by 24 - 8 x 1 = 16.
std::string Sha1Digest(SHA1Context& context)
{
    uint8_t bytes[20];
    for (int i = 0; i < 20; i++)
        bytes[i] = static_cast<uint8_t>(context.intermediateHash[i / 4] >> (24 - 8 * (i % 4)));
    return Hex(bytes, 20);
}

// Feeds the data `repeat` times into one context, so a long message can be hashed without holding
// all of it in memory.
std::string Sha1Hex(const Bytes& data, size_t chunk = 0, int repeat = 1)
{
    SHA1Context context;
    SHA1Reset(&context);
    if (chunk == 0) chunk = data.size() + 1;
    for (int r = 0; r < repeat; r++)
        for (size_t i = 0; i < data.size(); i += chunk)
            SHA1Input(&context, data.data() + i, std::min(chunk, data.size() - i));
    // The hash words are only final after this call, so it has to come before they are read.
    EXPECT_EQ(SHA1Result(&context), 1);
    return Sha1Digest(context);
}

std::string Base64(const Bytes& data)
{
    // Exactly the documented size, so the sanitizer catches any write past it.
    size_t size = 4 * ((data.size() + 2) / 3) + 1;
    // Four bytes of data, for example, take two groups of four characters and a NUL, 9 in all.
    auto out = std::make_unique<char[]>(size);
    Base64_Encode(out.get(), data.data(), data.size());
    // The length is found from the NUL, so this also relies on the encoder terminating its output.
    return std::string(out.get());
}

Bytes Unbase64(const std::string& text)
{
    size_t size = Base64_DecodedSize(text.c_str());
    // The extra byte avoids an empty block for empty text. The decoder is still told the exact
    // size, so it may not use that byte.
    auto out = std::make_unique<uint8_t[]>(size + 1);
    size_t written = Base64_Decode(text.c_str(), size, out.get(), false);
    // Built from the count the decoder returns rather than the predicted size, so the two can be
    // compared independently.
    return Bytes(out.get(), out.get() + written);
}

// ---------------------------------------------------------------------------------------------
// CRC-32

TEST(CRC32, TableIsTheReflectedIeeeTable)
{
    // The table is filled before its entries are read.
    CRC32_InitTable();
    const uint32_t* table = CRC32_Table();
    EXPECT_EQ(table[0], 0x00000000u);
    EXPECT_EQ(table[1], 0x77073096u);
    // Index 128 has only its top bit set, so eight right shifts bring that bit out last and leave
    // the bare polynomial. This entry alone pins both the polynomial and the bit order.
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(CRC32, EveryLengthAndStartAgreesWithTheByteAtATimeFold)
{
    // Lengths on both sides of the sixteen-, eight- and four-byte steps, from starts that are
    // not aligned.
    const uint32_t* table = CRC32_Table();
    std::vector<uint8_t> bytes(80);
    // The factor 37 is odd, so all 80 values differ and a byte read from a wrong position changes
    // the result.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37u + 11u);
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; start + length <= bytes.size(); ++length)
        {
            uint32_t expected = 0xFFFFFFFFu;
            // The plain definition: one table step per byte, starting from all ones and without a
            // final complement.
            for (size_t i = start; i < start + length; ++i)
                expected = (expected >> 8) ^ table[(expected ^ bytes[i]) & 0xFF];
            ASSERT_EQ(CRC32_Data(bytes.data() + start, length), expected) << start << " " << length;
        }
}

TEST(CRC32, CheckValueIsTheComplementOfTheStandardCrc)
{
    // The usual check value for these nine digits is 0xCBF43926. These functions return the
    // register without the final inversion, so callers who need the standard CRC must complement
    // the result.
    EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CRC32_String("123456789"), ~0xCBF43926u);
    EXPECT_EQ(CRC32_Data("123456789", 9), 0x340BC6D9u);
}

TEST(CRC32, NullAndEmptyGiveTheInitialRegister)
{
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Data("x", 0), 0xFFFFFFFFu);
    // A null pointer counts as no data even when a length is given.
    EXPECT_EQ(CRC32_Data(nullptr, 5), 0xFFFFFFFFu);
}

TEST(CRC32, StringStopsAtTheNul)
{
    const char text[] = "abc\0def";
    // The text has seven characters with a NUL at position 3. The string form sees "abc", while
    // the form with a length also folds in the NUL and "def".
    EXPECT_EQ(CRC32_String(text), CRC32_Data(text, 3));
    EXPECT_NE(CRC32_String(text), CRC32_Data(text, 7));
}

// ---------------------------------------------------------------------------------------------
// Base64

struct Base64Vector
{
    const char* data;
    const char* text;
};

TEST(Base64, MatchesTheRfc4648Vectors)
{
    const Base64Vector vectors[] = {{"", ""},
                                    {"f", "Zg=="},
                                    {"fo", "Zm8="},
                                    {"foo", "Zm9v"},
                                    {"foob", "Zm9vYg=="},
                                    {"fooba", "Zm9vYmE="},
                                    {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors)
    {
        SCOPED_TRACE(v.data);
        EXPECT_EQ(Base64(ToBytes(v.data)), v.text);
        EXPECT_EQ(Base64_DecodedSize(v.text), std::string(v.data).size());
        EXPECT_EQ(Unbase64(v.text), ToBytes(v.data));
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    // Consecutive lengths go through all three remainders of a division by 3, so endings with no,
    // one and two padding characters are all met many times.
    for (size_t length = 0; length < 80; length++)
    {
        SCOPED_TRACE(length);
        Bytes data = RandomBytes(length, static_cast<uint32_t>(length));
        std::string text = Base64(data);
        // The exact length also shows that no line breaks are inserted.
        EXPECT_EQ(text.size(), 4 * ((length + 2) / 3));
        EXPECT_EQ(Unbase64(text), data);
    }
    Bytes all(256);
    for (int i = 0; i < 256; i++)
        all[i] = static_cast<uint8_t>(i);
    // Random data might miss some byte values, so all 256 are tried once as well.
    EXPECT_EQ(Unbase64(Base64(all)), all);
}

struct DecodedSizeCase
{
    const char* text;
    size_t size;
};

TEST(Base64, DecodedSizeCountsTheValidCharactersOfTheLastGroup)
{
    const DecodedSizeCase cases[] = {
        {"", 0},          {"Z", 0},     {"Zg", 1},        {"Zm8", 2},      {"QUI=", 2},
        {"Zg==", 1},      {"====", 0},  {"Zm9vYg", 4},    {"Zm9vYg==", 4}, {"Zm9vYmFy", 6},
        {"Zm9vYmFyZ", 6}, {"Zm9v=", 3}, {"Zm9vYm\n=", 4},
    };
    // A full group counts 3 bytes. In the last group two valid characters give 1, three give 2,
    // and a single one gives 0 because its 6 bits don't fill a byte. "Zm9vYm\n=" is therefore 3 +
    // 1 = 4, and "Zm9vYmFyZ" stays at 6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64_DecodedSize(c.text), c.size);
    }
    EXPECT_EQ(Base64_DecodedSize(nullptr), 0u);
}

TEST(Base64, OnePaddedGroupGivesTwoBytes)
{
    ASSERT_EQ(Base64_DecodedSize("QUI="), 2u);
    auto out = std::make_unique<uint8_t[]>(2);
    // A terminator is asked for, but the two bytes already fill the block, so none may be written.
    EXPECT_EQ(Base64_Decode("QUI=", 2, out.get(), true), 2u);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], 'B');
}

struct DecodeCase
{
    const char* text;
    const char* expected; // what the decoded bytes spell
};

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    const DecodeCase cases[] = {
        {"Zm9v!mFy", "foo"},   {"Zm9vY!Fy", "foo"},       {"Zm9vYm!y", "foob"}, {"Zm9v YmFy", "foo"},
        {"Zm9v\nYmFy", "foo"}, {"Zm9vYmE=Zm9v", "fooba"}, {"-_9v", ""},         {"Zm9vYmFy", "foobar"},
    };
    // The whole bytes collected before the stop are kept. "Zm9vYm!y" has 12 bits after "foo",
    // enough for "b", while "Zm9vY!Fy" has only 6 and adds nothing. Padding ends the text too, so
    // what follows "=" is ignored, and "-" and "_" of the URL alphabet are refused.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        uint8_t out[16] = {};
        size_t written = Base64_Decode(c.text, sizeof(out), out, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), written), c.expected);
    }
}

TEST(Base64, ExactSizeBufferIsFilledWithoutATerminator)
{
    // Heap block of exactly 6 bytes: a NUL at [6] would be caught by the sanitizer.
    auto out = std::make_unique<uint8_t[]>(6);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 6, out.get(), true), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.get()), 6), "foobar");
}

TEST(Base64, OutputIsCutAtTheBufferSize)
{
    auto out = std::make_unique<uint8_t[]>(4);
    // The cut may fall inside a group: the second group decodes to "bar", but only its "b" fits.
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 4, out.get(), true), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.get()), 4), "foob");
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 0, out.get(), true), 0u);
    // With size 0 not even the terminator is written, so the earlier byte is still there.
    EXPECT_EQ(out[0], 'f');
}

TEST(Base64, TerminateWritesANulOnlyWhenRoomRemains)
{
    uint8_t out[10];
    // A filler that is neither 0 nor a decoded byte makes each write, and each byte left alone,
    // visible.
    std::fill(std::begin(out), std::end(out), 0xAA);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", sizeof(out), out, false), 6u);
    EXPECT_EQ(out[6], 0xAA);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", sizeof(out), out, true), 6u);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(out[7], 0xAA);
    // Null text decodes to nothing, yet the terminator is still written, so the caller gets an
    // empty string.
    EXPECT_EQ(Base64_Decode(nullptr, sizeof(out), out, true), 0u);
    EXPECT_EQ(out[0], 0);
}

// ---------------------------------------------------------------------------------------------
// MD5

struct DigestVector
{
    std::string data;
    const char* digest;
};

TEST(MD5, MatchesTheRfc1321Suite)
{
    const DigestVector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The 62-character message leaves no room in its 64-byte block for the padding and the 8-byte
    // length, so it needs a second one. The 80-character message crosses a block boundary by
    // itself.
    for (const auto& v : vectors)
    {
        SCOPED_TRACE(v.data);
        EXPECT_EQ(Md5Hex(ToBytes(v.data)), v.digest);
    }
}

TEST(MD5, ChunkedInputGivesTheSameDigest)
{
    Bytes data = RandomBytes(1000, 7);
    std::string whole = Md5Hex(data);
    // Sizes around the 64-byte block make input end just before, on and just after a boundary,
    // which exercises the bytes carried over between calls.
    for (size_t chunk : {1, 3, 55, 63, 64, 65, 127})
    {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Md5Hex(data, chunk), whole);
    }
}

// ---------------------------------------------------------------------------------------------
// SHA-1

TEST(SHA1, MatchesTheRfc3174Tests)
{
    EXPECT_EQ(Sha1Hex(ToBytes("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // At 56 bytes the length field no longer fits beside the data, so the padding spills into a
    // second block.
    EXPECT_EQ(Sha1Hex(ToBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // The 64-byte text is fed ten times, each time exactly one block.
    EXPECT_EQ(Sha1Hex(ToBytes("0123456701234567012345670123456701234567012345670123456701234567"), 0, 10),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
    EXPECT_EQ(Sha1Hex(ToBytes(""), 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(SHA1, MillionAs)
{
    // The same million letters in two ways: a thousand inputs of 1000, and pieces of 4093. Neither
    // size is a multiple of 64, so the position within the block keeps shifting.
    EXPECT_EQ(Sha1Hex(Bytes(1000, 'a'), 0, 1000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1Hex(Bytes(1000000, 'a'), 4093), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(SHA1, ChunkedInputGivesTheSameDigest)
{
    Bytes data = RandomBytes(1000, 11);
    std::string whole = Sha1Hex(data);
    for (size_t chunk : {1, 3, 55, 63, 64, 65, 127})
    {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Sha1Hex(data, chunk), whole);
    }
}

TEST(SHA1, ResultIsStableAndInputAfterItCorruptsTheContext)
{
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, "abc", 3);
    ASSERT_EQ(SHA1Result(&context), 1);
    EXPECT_EQ(context.computed, 1);
    // Asking again must not pad or hash a second time; the digest below is still that of "abc".
    ASSERT_EQ(SHA1Result(&context), 1);
    EXPECT_EQ(Sha1Digest(context), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // The context is finished, so more input can't be added to it. It is marked corrupted, and the
    // result call then reports 0.
    SHA1Input(&context, "d", 1);
    EXPECT_NE(context.corrupted, 0);
    EXPECT_EQ(SHA1Result(&context), 0);

    // A reset clears the mark, and the context is fully usable again.
    SHA1Reset(&context);
    EXPECT_EQ(context.corrupted, 0);
    SHA1Input(&context, "abc", 3);
    EXPECT_EQ(SHA1Result(&context), 1);
    EXPECT_EQ(Sha1Digest(context), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// ---------------------------------------------------------------------------------------------
// Agreement with the system's tools on random data

class TempFile
{
  public:
    explicit TempFile(const Bytes& data)
    {
        m_path = testing::TempDir() + "checksumXXXXXX";
        // mkstemp replaces the X characters in place, so m_path holds the real name afterwards.
        int fd = mkstemp(m_path.data());
        // An EXPECT, because the fatal ASSERT macros return a value-less result and can't be used
        // in a constructor.
        EXPECT_GE(fd, 0);
        if (fd < 0) return;
        EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        // Closed before a tool opens the file by name; the file itself stays until the destructor
        // unlinks it.
        close(fd);
    }
    ~TempFile() { unlink(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// The first word of a command's output.
std::string RunTool(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    // This text can't match a digest, so a tool that fails to start shows up as a failed
    // comparison.
    if (pipe == nullptr) return "<popen failed>";
    std::string output;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        output.append(chunk, n);
    pclose(pipe);
    // md5sum and sha1sum print the path after the digest, which is cut off here. Output without a
    // space or newline is kept whole, as npos takes the full length.
    return output.substr(0, output.find_first_of(" \n"));
}

TEST(Checksum, AgreesWithCoreutilsOnRandomData)
{
    // Includes the empty file and lengths on both sides of 56 and 64, where the digest padding
    // moves to another block.
    for (size_t length : {0, 1, 55, 56, 63, 64, 65, 1000, 100000})
    {
        SCOPED_TRACE(length);
        Bytes data = RandomBytes(length, static_cast<uint32_t>(length) * 31 + 1);
        TempFile file(data);
        const std::string path = "'" + file.Path() + "'";
        EXPECT_EQ(Md5Hex(data), RunTool("md5sum " + path));
        EXPECT_EQ(Sha1Hex(data), RunTool("sha1sum " + path));
        // -w0 turns off the tool's line wrapping, which Base64 here doesn't do either.
        std::string toolText = RunTool("base64 -w0 " + path);
        EXPECT_EQ(Base64(data), toolText);
        EXPECT_EQ(Unbase64(toolText), data);
    }
}

TEST(Checksum, CrcAgreesWithZlibThroughPython)
{
    // A missing interpreter skips the test instead of failing it, since it says nothing about the
    // CRC code.
    if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with zlib is not available";
    for (size_t length : {1, 64, 1000, 100000})
    {
        SCOPED_TRACE(length);
        Bytes data = RandomBytes(length, static_cast<uint32_t>(length) + 5);
        TempFile file(data);
        const std::string script = "import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()))";
        // The script contains single quotes, so the shell gets it in double quotes. The path
        // follows as argv[1].
        std::string standard = RunTool("python3 -c \"" + script + "\" '" + file.Path() + "'");
        // Python prints the standard CRC as an unsigned decimal, so it is complemented to match
        // the raw register.
        EXPECT_EQ(CRC32_Data(data.data(), data.size()), ~static_cast<uint32_t>(std::stoul(standard)));
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// HMAC-SHA-1

TEST(HmacSha1, KnownDigestsForShortLongAndEmptyKeys)
{
    struct Case
    {
        std::string key, data, digest;
    };
    const Case cases[] = {
        {"key", "The quick brown fox jumps over the lazy dog", "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9"},
        {std::string(100, 'k'), "data", "e3dc391a03c12663fd33148b959da47d0c5b8c66"}, // a key longer than a block
        {"", "", "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
    };
    // HMAC first hashes a key longer than the 64-byte block, which the 100-byte key triggers.
    // Shorter keys, the empty one included, are padded with zeros.
    for (const Case& c : cases)
    {
        uint8_t digest[20];
        HMAC_SHA1(c.key.data(), c.key.size(), c.data.data(), c.data.size(), digest);
        EXPECT_EQ(Hex(digest, 20), c.digest) << c.key.size();
    }
}
