// Whole-buffer exchanges: hashes and base64 against coreutils, compression round trips and
// refusals, and the copies between buffers and surface pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuffers::CallReal;
using testbuffers::CallText;

namespace
{
class BufferContents : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        BufferSurfaces = BufferSurfaceServices{};
        testbuffers::ResetAll();
    }

    // A grow buffer holding the bytes (used size = their count).
    int32_t Holding(const std::string& bytes)
    {
        int32_t b = static_cast<int32_t>(CallReal("buffer_create", {Real(0), Real(buffer_grow), Real(1)}));
        if (!bytes.empty()) Buffer_Get(b)->WriteBytes(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        return b;
    }
    std::string Contents(int32_t b)
    {
        IBuffer* buffer = Buffer_Get(b);
        return buffer
                   ? std::string(reinterpret_cast<char*>(buffer->data), static_cast<size_t>(buffer->usedSize))
                   : "<no buffer>";
    }
};

// The first word a coreutils command prints for the file's bytes.
std::string Coreutils(const char* command, const std::string& bytes)
{
    TempFolder folder;
    std::string path = folder.Root() + "/input.bin";
    TempFolder::Write(path, bytes);
    std::string line = std::string(command) + " '" + path + "'";
    std::string out;
    if (FILE* p = popen(line.c_str(), "r"))
    {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, p))
            out += chunk;
        pclose(p);
    }
    return out.substr(0, out.find_first_of(" \n"));
}

std::string Pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}
} // namespace

TEST_F(BufferContents, HashesAndBase64AgreeWithCoreutils)
{
    const std::vector<std::string> inputs = {"a", "abc", std::string("\0\xff\x10", 3), Pattern(1000)};
    for (const std::string& bytes : inputs)
    {
        int32_t b = Holding(bytes);
        std::string n = std::to_string(bytes.size());
        EXPECT_EQ(CallText("buffer_md5", {Real(b), Real(0), Real(-1)}), Coreutils("md5sum", bytes)) << n;
        EXPECT_EQ(CallText("buffer_sha1", {Real(b), Real(0), Real(-1)}), Coreutils("sha1sum", bytes)) << n;
        std::string encoded = CallText("buffer_base64_encode", {Real(b), Real(0), Real(-1)});
        EXPECT_EQ(encoded, Coreutils("base64 -w0", bytes)) << n;
        int32_t decoded = static_cast<int32_t>(CallReal("buffer_base64_decode", {Str(encoded.c_str())}));
        ASSERT_GE(decoded, 0);
        EXPECT_EQ(Contents(decoded), bytes);
        EXPECT_EQ(Buffer_Get(decoded)->size, static_cast<int32_t>(bytes.size()));
    }
    // A size-0 buffer: Sha1 hashes no bytes, Md5 gives nothing.
    int32_t empty = static_cast<int32_t>(CallReal("buffer_create", {Real(0), Real(buffer_fixed), Real(1)}));
    EXPECT_NE(CallText("buffer_md5", {Real(empty), Real(0), Real(-1)}), Coreutils("md5sum", ""));
    EXPECT_EQ(CallText("buffer_sha1", {Real(empty), Real(0), Real(-1)}), Coreutils("sha1sum", ""));
    EXPECT_EQ(CallText("buffer_base64_encode", {Real(empty), Real(0), Real(-1)}), "");
    EXPECT_EQ(CallReal("buffer_base64_decode", {Str("")}), -1);
    EXPECT_EQ(CallReal("buffer_base64_decode", {Str("!!!!")}), -1);
}

TEST_F(BufferContents, HashesCoverTheWholeBlockAndWrapRoundItsEnd)
{
    int32_t fixed = static_cast<int32_t>(CallReal("buffer_create", {Real(6), Real(buffer_fixed), Real(1)}));
    Buffer_Get(fixed)->WriteBytes("ab", 1, 2); // four more bytes are zero, unused
    EXPECT_EQ(CallText("buffer_md5", {Real(fixed), Real(0), Real(-1)}),
              Coreutils("md5sum", std::string("ab\0\0\0\0", 6)));
    // The offset is clamped and the size clipped to the end.
    EXPECT_EQ(CallText("buffer_sha1", {Real(fixed), Real(-5), Real(100)}),
              Coreutils("sha1sum", std::string("ab\0\0\0\0", 6)));
    // An offset past the end is the last byte; a size of 0 is no bytes.
    EXPECT_EQ(CallText("buffer_md5", {Real(fixed), Real(10), Real(-1)}),
              Coreutils("md5sum", std::string(1, '\0')));
    EXPECT_EQ(CallText("buffer_sha1", {Real(fixed), Real(1), Real(0)}), Coreutils("sha1sum", ""));
    int32_t wrap = static_cast<int32_t>(CallReal("buffer_create", {Real(4), Real(buffer_wrap), Real(1)}));
    Buffer_Get(wrap)->WriteBytes("wxyz", 1, 4);
    EXPECT_EQ(CallText("buffer_md5", {Real(wrap), Real(6), Real(5)}), Coreutils("md5sum", "yzwxy"));
}

TEST_F(BufferContents, CompressThenDecompressGivesTheBytesBack)
{
    for (const std::string& bytes : {std::string("x"), Pattern(100), std::string(70000, 'q') + Pattern(5000)})
    {
        int32_t b = Holding(bytes);
        int32_t packed = static_cast<int32_t>(CallReal("buffer_compress", {Real(b), Real(0), Real(-1)}));
        ASSERT_GE(packed, 0) << bytes.size();
        EXPECT_EQ(CallReal("buffer_get_type", {Real(packed)}), buffer_fixed);
        EXPECT_EQ(static_cast<unsigned char>(Contents(packed)[0]), 0x78); // a zlib header
        int32_t unpacked = static_cast<int32_t>(CallReal("buffer_decompress", {Real(packed)}));
        ASSERT_GE(unpacked, 0);
        EXPECT_EQ(Contents(unpacked), bytes);
    }
    // Part of the buffer only.
    int32_t b = Holding("0123456789");
    int32_t packed = static_cast<int32_t>(CallReal("buffer_compress", {Real(b), Real(3), Real(4)}));
    EXPECT_EQ(Contents(static_cast<int32_t>(CallReal("buffer_decompress", {Real(packed)}))), "3456");
    EXPECT_EQ(CallReal("buffer_compress", {Real(b), Real(3), Real(0)}), -1)
        << "a size of 0 is an empty range";
}

TEST_F(BufferContents, ALargeResultComesBackWhole)
{
    // Many times the starting block: the output grows across several enlargements.
    std::string bytes = std::string(3000000, '\0') + Pattern(20000) + std::string(1500000, 'z');
    int32_t b = Holding(bytes);
    int32_t packed = static_cast<int32_t>(CallReal("buffer_compress", {Real(b), Real(0), Real(-1)}));
    ASSERT_GE(packed, 0);
    ASSERT_LT(Buffer_Get(packed)->usedSize, 100000);
    int32_t unpacked = static_cast<int32_t>(CallReal("buffer_decompress", {Real(packed)}));
    ASSERT_GE(unpacked, 0);
    EXPECT_EQ(Buffer_Get(unpacked)->usedSize, static_cast<int32_t>(bytes.size()));
    EXPECT_TRUE(Contents(unpacked) == bytes);
}

TEST_F(BufferContents, InflationPastItsLimitFailsAsADamagedStreamDoes)
{
    CapturedConsole console;
    const size_t size = 100000; // zeros: the starting block (8192 bytes) must grow to hold them
    int32_t b = Holding(std::string(size, '\0'));
    std::string stream =
        Contents(static_cast<int32_t>(CallReal("buffer_compress", {Real(b), Real(0), Real(-1)})));
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    const int32_t length = static_cast<int32_t>(stream.size());
    struct Case
    {
        size_t limit;
        int32_t streamLength;
        bool inflates;
        const char* message; // the console line a failure prints
    };
    const Case cases[] = {
        {size, length, true, ""},                                  // ends exactly at the limit
        {size + 1, length, true, ""},                              // one byte to spare
        {10 * size, length, true, ""},                             // far below the limit
        {size - 1, length, false, "inflate failed with error:-4 output too large\n"},
        {8192, length, false, "inflate failed with error:-4 output too large\n"},
        {size, length - 2, false, "inflate failed with error:-5"}, // cut inside its check value
    };
    for (const Case& c : cases)
    {
        console.Clear();
        int32_t outSize = -7;
        void* block = Buffer_Inflate(bytes, c.streamLength, c.limit, &outSize);
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.streamLength << " stream bytes");
        if (c.inflates)
        {
            ASSERT_NE(block, nullptr) << console.Text();
            EXPECT_EQ(outSize, static_cast<int32_t>(size));
            EXPECT_EQ(std::string(static_cast<const char*>(block), size), std::string(size, '\0'));
            EXPECT_EQ(console.Text(), "");
            MemoryManager::Free(block);
        }
        else
        {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(outSize, 0);
            EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        }
    }
}

TEST_F(BufferContents, BytesThatAreNotZlibDoNotInflate)
{
    CapturedConsole console;
    RuntimeErrorTrap trap;
    struct Case
    {
        std::string bytes;
    };
    int32_t good = Holding(Pattern(300));
    std::string stream =
        Contents(static_cast<int32_t>(CallReal("buffer_compress", {Real(good), Real(0), Real(-1)})));
    const Case cases[] = {{"not a zlib stream"}, {stream.substr(0, stream.size() / 2)}, {stream.substr(2)}};
    for (const Case& c : cases)
    {
        console.Clear();
        int32_t b = Holding(c.bytes);
        EXPECT_EQ(CallReal("buffer_decompress", {Real(b)}), -1);
        EXPECT_TRUE(console.Contains("inflate failed with error:")) << console.Text();
    }
    int32_t empty = Holding("");
    EXPECT_EQ(CallReal("buffer_decompress", {Real(empty)}), -1);
    EXPECT_EQ(CallReal("buffer_compress", {Real(empty), Real(0), Real(-1)}), -1);
    trap.Next();
    EXPECT_EQ(CallReal("buffer_compress", {Real(40), Real(0), Real(-1)}), -1);
    EXPECT_NE(trap.LastReport().find("Error in buffer_compress(): Illegal Buffer Index"), std::string::npos);
}

namespace
{
// A 2 x 2 surface 7 held in memory by the test's surface services.
std::vector<uint8_t> g_pixels;
bool SurfaceSize(int32_t surface, int32_t* w, int32_t* h)
{
    if (surface != 7) return false;
    *w = *h = 2;
    return true;
}
bool SurfaceRead(int32_t, uint8_t* rgba)
{
    std::copy(g_pixels.begin(), g_pixels.end(), rgba);
    return true;
}
bool SurfaceWrite(int32_t, const uint8_t* rgba, int32_t w, int32_t h)
{
    g_pixels.assign(rgba, rgba + 4 * w * h);
    return true;
}
} // namespace

TEST_F(BufferContents, SurfacePixelsGoIntoBuffersWithRowGapsAndBack)
{
    RuntimeErrorTrap trap;
    int32_t b = static_cast<int32_t>(CallReal("buffer_create", {Real(20), Real(buffer_fixed), Real(1)}));
    CallReal("buffer_get_surface", {Real(b), Real(7), Real(0), Real(0), Real(4)});
    EXPECT_NE(trap.LastReport().find("surface does not exist 7"), std::string::npos);

    BufferSurfaces = BufferSurfaceServices{SurfaceSize, SurfaceRead, SurfaceWrite};
    g_pixels.clear();
    for (int i = 0; i < 16; ++i)
        g_pixels.push_back(static_cast<uint8_t>(i + 1));
    const ScriptValue mark = Real(0xEE); // shows the bytes left untouched
    Buffer_Get(b)->Fill(0, -1, buffer_u8, &mark, -1, true);
    CallReal("buffer_get_surface", {Real(b), Real(7), Real(0), Real(0), Real(4)});
    std::string got = Contents(b);
    EXPECT_EQ(got.substr(0, 8), std::string("\1\2\3\4\5\6\7\10", 8));
    EXPECT_EQ(got.substr(8, 4), std::string(4, '\xEE')); // the row gap
    EXPECT_EQ(got.substr(12, 8), std::string("\11\12\13\14\15\16\17\20", 8));

    // One byte short of the span copies nothing.
    int32_t shortOne =
        static_cast<int32_t>(CallReal("buffer_create", {Real(19), Real(buffer_fixed), Real(1)}));
    CallReal("buffer_get_surface", {Real(shortOne), Real(7), Real(0), Real(0), Real(4)});
    EXPECT_EQ(Buffer_Get(shortOne)->usedSize, 0);

    // Written to the surface and read back unchanged.
    const std::vector<uint8_t> before = g_pixels;
    int32_t copy = static_cast<int32_t>(CallReal("buffer_create", {Real(16), Real(buffer_fixed), Real(1)}));
    CallReal("buffer_get_surface", {Real(copy), Real(7), Real(0), Real(0), Real(0)});
    g_pixels.assign(16, 0);
    CallReal("buffer_set_surface", {Real(copy), Real(7), Real(0), Real(0), Real(0)});
    EXPECT_EQ(g_pixels, before);
}

namespace
{
// A surface of any size whose pixels the test never expects to be touched.
int32_t g_hugeW = 0, g_hugeH = 0, g_hugeReads = 0, g_hugeWrites = 0;
bool HugeSize(int32_t, int32_t* w, int32_t* h)
{
    *w = g_hugeW;
    *h = g_hugeH;
    return true;
}
bool HugeRead(int32_t, uint8_t*)
{
    ++g_hugeReads;
    return true;
}
bool HugeWrite(int32_t, const uint8_t*, int32_t, int32_t)
{
    ++g_hugeWrites;
    return true;
}
} // namespace

// A surface whose 4 x width x height wraps (even in 64 bits) never passes as fitting a small buffer.
TEST_F(BufferContents, SurfacesWhoseByteCountWrapsAreRefusedBeforeAnyCopy)
{
    BufferSurfaces = BufferSurfaceServices{HugeSize, HugeRead, HugeWrite};
    int32_t b = static_cast<int32_t>(CallReal("buffer_create", {Real(64), Real(buffer_fixed), Real(1)}));
    struct Case
    {
        int32_t w, h, offset, gap;
        int32_t writes; // the write takes the pixels as one block, without the row gap
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MAX, 0, 0, 0},         // 4wh wraps 64 bits to a small number
        {INT32_MAX, INT32_MAX, 0, INT32_MAX, 0}, // with the widest row gap
        {1073741824, 4, 0, 0, 0},                // 4w wraps 32 bits to 0
        {2, 1073741824, 0, 0, 0},                // 4wh wraps 32 bits to 0
        {1, 2, 0, INT32_MAX, 1},                 // the gap alone passes the buffer
        {4, 4, INT32_MAX, 0, 0},                 // the offset alone does
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.offset << " gap " << c.gap);
        g_hugeW = c.w, g_hugeH = c.h, g_hugeReads = g_hugeWrites = 0;
        CallReal("buffer_get_surface", {Real(b), Real(0), Real(0), Real(c.offset), Real(c.gap)});
        CallReal("buffer_set_surface", {Real(b), Real(0), Real(0), Real(c.offset), Real(c.gap)});
        EXPECT_EQ(g_hugeReads, 0);
        EXPECT_EQ(g_hugeWrites, c.writes);
        EXPECT_EQ(Buffer_Get(b)->usedSize, 0);
    }
    // The exact fit still copies both ways: 4 x 4 pixels is the whole buffer.
    g_hugeW = g_hugeH = 4, g_hugeReads = g_hugeWrites = 0;
    CallReal("buffer_get_surface", {Real(b), Real(0), Real(0), Real(0), Real(0)});
    CallReal("buffer_set_surface", {Real(b), Real(0), Real(0), Real(0), Real(0)});
    EXPECT_EQ(g_hugeReads, 1);
    EXPECT_EQ(g_hugeWrites, 1);
    EXPECT_EQ(Buffer_Get(b)->usedSize, 64);
}

// Hashing a buffer of size 0 from game code: the MD5 built-in leaves its result as it was handed
// in, while the SHA-1 built-in gives the digest of no bytes.
TEST_F(BufferContents, HashesOfASizeZeroBufferFromCode)
{
    const std::string source = R"(
.code main
    push.d 1
    conv.d.v
    push.d )" + std::to_string(buffer_grow) +
                               R"(
    conv.d.v
    push.d 0
    conv.d.v
    call.i buffer_create 3
    popz.v
    push.d -1
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    call.i HASH 3
    ret.v
)";
    const struct
    {
        const char* hash;
        bool isString;
        std::string digest;
    } cases[] = {{"buffer_md5", false, ""}, {"buffer_sha1", true, Coreutils("sha1sum", "")}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hash);
        testbuffers::RegisterOnce();
        {
            TestBytecode bc(ReplaceAll(source, "HASH", c.hash));
            ASSERT_TRUE(bc.loaded) << bc.error;
            ScriptValue r = bc.Run("main");
            EXPECT_EQ(r.Is(ValueKind::String), c.isString);
            if (c.isString)
            {
                EXPECT_STREQ(ScriptValue_GetStringText(&r), c.digest.c_str());
            }
            ScriptValue_Release(&r);
        }
        testbuffers::ResetAll();
    }
}
