// Checksum: CRC-32 (no final inversion), base64, MD5 and SHA-1 shared by the save formats and built-ins.
#include "Files/Base/Checksum.h"

#include <array>
#include <cstring>

namespace
{
// ---------------------------------------------------------------------------------------------
// CRC-32

// Sixteen tables: table[k][n] is the CRC of byte n followed by k zero bytes, so that sixteen
// (or eight, or four) bytes are folded in with independent look-ups instead of a chain of
// one per byte. The first eight are laid out as before, one after the other (CRC32_Table).
constexpr CRC32_TableSet BuildCrcTables()
{
    CRC32_TableSet tables{};
    for (uint32_t n = 0; n < 256; n++)
    {
        // Each of the eight steps shifts one bit out and folds in the polynomial when that bit was
        // 1. For n = 128, seven plain shifts give 1 and the eighth gives 0xEDB88320.
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    // Row k extends row k - 1 by one more zero byte. This needs a second pass because the look-up
    // into row 0 can hit any of its 256 entries, so that row must be complete first.
    for (uint32_t n = 0; n < 256; n++)
        for (size_t k = 1; k < tables.size(); k++)
            tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
    return tables;
}

} // namespace

// Built at compile time, so they are ready on every thread before the start-up call.
constinit const CRC32_TableSet CRC32_Tables = BuildCrcTables();

namespace
{

// Assembling the word from single bytes gives the same value on any byte order and works at any
// alignment.
inline uint32_t LoadLittle32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Takes and returns the raw register, without start value or inversion, so the result of one call
// can be the input of the next.
uint32_t CrcUpdate(uint32_t crc, const uint8_t* bytes, size_t length)
{
    const auto& t = CRC32_Tables;
    while (length >= 16)
    {
        // The 32-bit register overlaps only the first four bytes of the block; the other twelve
        // are looked up directly.
        uint32_t low = crc ^ LoadLittle32(bytes);
        // The table number is the count of bytes that follow within the block: the first byte has
        // fifteen after it and uses t[15], the last uses t[0].
        crc = t[15][low & 0xFF] ^ t[14][(low >> 8) & 0xFF] ^ t[13][(low >> 16) & 0xFF] ^ t[12][low >> 24] ^
              t[11][bytes[4]] ^ t[10][bytes[5]] ^ t[9][bytes[6]] ^ t[8][bytes[7]] ^ t[7][bytes[8]] ^
              t[6][bytes[9]] ^ t[5][bytes[10]] ^ t[4][bytes[11]] ^ t[3][bytes[12]] ^ t[2][bytes[13]] ^
              t[1][bytes[14]] ^ t[0][bytes[15]];
        bytes += 16;
        length -= 16;
    }
    // Fewer than 16 bytes remain, so the 8 and 4 byte steps run at most once each. A length of 31
    // is taken as 16 + 8 + 4 and then three single bytes.
    if (length >= 8)
    {
        uint32_t low = crc ^ LoadLittle32(bytes);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
        bytes += 8;
        length -= 8;
    }
    if (length >= 4)
    {
        uint32_t low = crc ^ LoadLittle32(bytes);
        crc = t[3][low & 0xFF] ^ t[2][(low >> 8) & 0xFF] ^ t[1][(low >> 16) & 0xFF] ^ t[0][low >> 24];
        bytes += 4;
        length -= 4;
    }
    for (size_t i = 0; i < length; i++)
        crc = (crc >> 8) ^ t[0][(crc ^ bytes[i]) & 0xFF];
    return crc;
}

// ---------------------------------------------------------------------------------------------
// Base64

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> BuildBase64Values()
{
    std::array<int8_t, 256> values{};
    // Filling with -1 first matters because 0 is a real value, that of 'A'.
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; i++)
        values[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> s_base64Values = BuildBase64Values();

// The 6-bit value of a base64 character, or -1 for '=', NUL and anything outside the alphabet.
int Base64Value(char c)
{
    // The cast is needed where char is signed: a byte from 0x80 up would otherwise give a negative
    // index.
    return s_base64Values[static_cast<uint8_t>(c)];
}

// Turns 1 to 3 bytes into four characters, without reading past count. The single byte 0x4D gives
// the group 0x4D0000, whose top sextets 19 and 16 are 'T' and 'Q', so the text is "TQ==".
void EncodeGroup(char* out, const uint8_t* bytes, size_t count)
{
    uint32_t group = static_cast<uint32_t>(bytes[0]) << 16;
    if (count > 1) group |= static_cast<uint32_t>(bytes[1]) << 8;
    if (count > 2) group |= bytes[2];
    out[0] = kBase64Alphabet[(group >> 18) & 63];
    out[1] = kBase64Alphabet[(group >> 12) & 63];
    out[2] = count > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out[3] = count > 2 ? kBase64Alphabet[group & 63] : '=';
}

// Collects decoded bytes, dropping those beyond the output size.
struct Base64Sink
{
    uint8_t* out;
    size_t size;
    size_t written;

    // Also true from the start for a size of 0, so nothing is written then.
    bool Full() const { return written >= size; }
    // Writes the top `count` bytes of a 24-bit group.
    void PutGroup(uint32_t group, int count)
    {
        // The shifts are 16, 8 and 0, so count must not exceed 3. The limit is tested for each
        // byte, and a group may be cut in the middle.
        for (int i = 0; i < count && !Full(); i++)
            out[written++] = static_cast<uint8_t>(group >> (16 - 8 * i));
    }
};

// ---------------------------------------------------------------------------------------------
// MD5

constexpr uint32_t kMd5Sines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

// Per-round rotation amounts, four per round.
constexpr int kMd5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie in 1..31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value. The callers here use amounts from 1 to 30.
uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// MD5 reads its message words low byte first, whereas SHA-1 uses LoadBE32; swapping the two
// changes the digests.
uint32_t LoadLE32(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t LoadBE32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The round function and message-word index of MD5 step i.
uint32_t Md5Mix(int i, uint32_t b, uint32_t c, uint32_t d, int* word)
{
    // Steps 0..63 fall into four rounds of 16, and each round visits all 16 words in its own
    // order. Step 17, for example, reads word (5 * 17 + 1) % 16 = 6.
    switch (i / 16)
    {
    case 0:
        *word = i;
        return (b & c) | (~b & d);
    case 1:
        *word = (5 * i + 1) % 16;
        return (b & d) | (c & ~d);
    case 2:
        *word = (3 * i + 5) % 16;
        return b ^ c ^ d;
    default:
        *word = (7 * i) % 16;
        return c ^ (b | ~d);
    }
}

void Md5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; i++)
        x[i] = LoadLE32(block + 4 * i);
    // The rounds work on copies, since the old state is still needed for the additions at the end.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; i++)
    {
        int word = 0;
        uint32_t f = Md5Mix(i, b, c, d, &word);
        // Computed before the registers move, because it needs the old a; the sums wrap modulo
        // 2^32 as MD5 requires.
        uint32_t rotated = RotateLeft(a + f + kMd5Sines[i] + x[word], kMd5Shifts[i / 16][i % 4]);
        // The order of these four assignments matters: each register takes its neighbour's old
        // value, and b is changed last, after c has received it.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    // Adding to the previous state, not replacing it, chains the blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// ---------------------------------------------------------------------------------------------
// SHA-1

// The round function of SHA-1 step t.
uint32_t Sha1Mix(int t, uint32_t b, uint32_t c, uint32_t d)
{
    // Steps 20..39 and 60..79 share the plain exclusive-or at the end.
    if (t < 20) return (b & c) | (~b & d);
    if (t >= 40 && t < 60) return (b & c) | (b & d) | (c & d);
    return b ^ c ^ d;
}

void Sha1ProcessBlock(SHA1Context* context)
{
    static constexpr uint32_t kRoundConstants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    for (int t = 0; t < 16; t++)
        w[t] = LoadBE32(context->messageBlock + 4 * t);
    // The first 16 words come from the block, and the rest are derived from words up to 16 places
    // back, so they must be filled in ascending order.
    for (int t = 16; t < 80; t++)
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t* h = context->intermediateHash;
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; t++)
    {
        // temp has to be taken before the shift below, which runs from e down to a so that no old
        // value is overwritten before it is passed on.
        uint32_t temp = RotateLeft(a, 5) + Sha1Mix(t, b, c, d) + e + w[t] + kRoundConstants[t / 20];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    // The block counts as empty again, so the next input is stored from its start.
    context->messageBlockIndex = 0;
}

// Adds a chunk's bits to the message length; a length past 2^64 bits corrupts the context.
void Sha1AddLength(SHA1Context* context, size_t bytes)
{
    uint64_t bits = (static_cast<uint64_t>(context->lengthHigh) << 32) | context->lengthLow;
    uint64_t added = static_cast<uint64_t>(bytes) * 8;
    // Unsigned addition wraps, so a sum smaller than the old length shows that 64 bits were
    // exceeded.
    if (bits + added < bits) context->corrupted = 1;
    bits += added;
    context->lengthLow = static_cast<uint32_t>(bits);
    context->lengthHigh = static_cast<uint32_t>(bits >> 32);
}

void Sha1PadMessage(SHA1Context* context)
{
    uint8_t* block = context->messageBlock;
    int index = context->messageBlockIndex;
    // There is room for this marker because SHA1Input processes a block as soon as it is full,
    // leaving the index at 0..63 here.
    block[index++] = 0x80;
    // The last eight bytes are reserved for the length. A remainder of 55 bytes gives index 56 and
    // just fits; 56 bytes give 57, so this block is filled with zeros and the length goes into a
    // second one.
    if (index > 56)
    {
        std::memset(block + index, 0, 64 - index);
        Sha1ProcessBlock(context);
        index = 0;
    }
    std::memset(block + index, 0, 56 - index);
    for (int i = 0; i < 4; i++)
    {
        // The bit length is stored high byte first with the high half in front, the reverse of the
        // order MD5 uses.
        block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
    }
    Sha1ProcessBlock(context);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// CRC-32

// The table is a compile-time constant; the start-up and game-preparation calls find it ready.
void CRC32_InitTable() {}

const uint32_t* CRC32_Table()
{
    // Exposes only the first row, which is the ordinary table for one byte at a time.
    return CRC32_Tables[0].data();
}

uint32_t CRC32_Data(const void* data, size_t length)
{
    // Null gives the start value, the same result as data of length 0.
    if (data == nullptr) return 0xFFFFFFFFu;
    return CrcUpdate(0xFFFFFFFFu, static_cast<const uint8_t*>(data), length);
}

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Data(text, std::strlen(text));
}

// ---------------------------------------------------------------------------------------------
// Base64

void Base64_Encode(char* out, const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data is treated as empty, so the result is an empty string, not a failure.
    if (bytes == nullptr) length = 0;
    for (size_t i = 0; i < length; i += 3, out += 4)
        EncodeGroup(out, bytes + i, length - i < 3 ? length - i : 3);
    *out = '\0';
}

size_t Base64_DecodedSize(const char* text)
{
    if (text == nullptr) return 0;
    size_t length = std::strlen(text);
    if (length == 0) return 0;
    // Start of the last group, which is the only one examined; the groups before it are counted as
    // three bytes each. Subtracting 1 first keeps a length of 8 in the group at 4, not in an empty
    // one at 8.
    size_t lastGroup = (length - 1) / 4 * 4;
    size_t valid = 0;
    for (size_t i = lastGroup; i < length && text[i] != '='; i++)
        if (Base64Value(text[i]) >= 0) valid++;
    // n valid characters in the last group carry n - 1 bytes: "TQ==" has two, giving 1. The NUL
    // that decoding may add is not included. Since invalid characters in earlier groups are not
    // noticed, the result can be larger than what Base64_Decode writes, but not smaller.
    return lastGroup / 4 * 3 + (valid > 0 ? valid - 1 : 0);
}

size_t Base64_Decode(const char* text, size_t outSize, void* out, bool terminate)
{
    if (out == nullptr) return 0;
    Base64Sink sink{static_cast<uint8_t*>(out), outSize, 0};
    uint32_t group = 0;
    int count = 0;
    // The end of the text needs no test of its own, because NUL has the value -1. Null text skips
    // the loop and decodes to 0 bytes.
    for (const char* p = text; p != nullptr && Base64Value(*p) >= 0 && !sink.Full(); p++)
    {
        group = (group << 6) | static_cast<uint32_t>(Base64Value(*p));
        if (++count == 4)
        {
            // Four characters fill exactly 24 bits; clearing the group afterwards keeps old bits
            // out of the next one.
            sink.PutGroup(group, 3);
            group = 0;
            count = 0;
        }
    }
    // A final group of k characters is completed with zero bits and gives k - 1 bytes.
    if (count > 1) sink.PutGroup(group << (6 * (4 - count)), count - 1);
    // The NUL is not part of the returned count, and it is left out when the data fills the output
    // exactly.
    if (terminate && sink.written < outSize) sink.out[sink.written] = 0;
    return sink.written;
}

// ---------------------------------------------------------------------------------------------
// MD5

void MD5Init(MD5Context* context)
{
    std::memset(context, 0, sizeof(*context));
    // The four standard MD5 start values; they must be in place before any update.
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5Context* context, const void* data, size_t length)
{
    if (data == nullptr) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The fill level of the buffer is not stored but derived from the bit count: after 70 bytes
    // the count is 560, and 70 & 63 = 6. It must be read before the count is raised.
    size_t index = static_cast<size_t>((context->count >> 3) & 63);
    context->count += static_cast<uint64_t>(length) << 3;
    while (length > 0)
    {
        size_t chunk = length < 64 - index ? length : 64 - index;
        std::memcpy(context->buffer + index, bytes, chunk);
        bytes += chunk;
        length -= chunk;
        index += chunk;
        // A full block is transformed at once, so between calls the buffer holds at most 63 bytes
        // and a message can be fed in pieces of any size.
        if (index == 64)
        {
            Md5Transform(context->state, context->buffer);
            index = 0;
        }
    }
}

void MD5Final(MD5Context* context)
{
    static constexpr uint8_t kPadding[64] = {0x80};
    // The length is saved before padding because MD5Update also counts the padding bytes.
    uint8_t bits[8];
    for (int i = 0; i < 8; i++)
        bits[i] = static_cast<uint8_t>(context->count >> (8 * i));
    size_t index = static_cast<size_t>((context->count >> 3) & 63);
    // Pads to 56 bytes within a block, leaving eight for the length. A fill of 10 takes 46 bytes;
    // a fill of 60 runs into the next block with 60. The amount lies in 1..64, so kPadding
    // suffices and the 0x80 marker is present each time.
    MD5Update(context, kPadding, index < 56 ? 56 - index : 120 - index);
    // These eight bytes complete the block, which triggers the last transform; only then is the
    // state final.
    MD5Update(context, bits, 8);
    for (int i = 0; i < 16; i++)
        context->digest[i] = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
}

// ---------------------------------------------------------------------------------------------
// SHA-1

void SHA1Reset(SHA1Context* context)
{
    // Also clears the computed and corrupted flags, so a used context can take a new message after
    // this call.
    std::memset(context, 0, sizeof(*context));
    context->intermediateHash[0] = 0x67452301;
    context->intermediateHash[1] = 0xEFCDAB89;
    context->intermediateHash[2] = 0x98BADCFE;
    context->intermediateHash[3] = 0x10325476;
    context->intermediateHash[4] = 0xC3D2E1F0;
}

void SHA1Input(SHA1Context* context, const void* data, size_t length)
{
    // Empty or null input is ignored before the flags are looked at, so it does not corrupt a
    // finished context.
    if (length == 0 || data == nullptr) return;
    // The padding is already hashed in by now, so more data could not continue the message.
    if (context->computed)
    {
        context->corrupted = 1;
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0 && !context->corrupted)
    {
        // Between 1 and 64, since a full block is processed before the next round of the loop.
        size_t room = static_cast<size_t>(64 - context->messageBlockIndex);
        size_t chunk = length < room ? length : room;
        std::memcpy(context->messageBlock + context->messageBlockIndex, bytes, chunk);
        context->messageBlockIndex += static_cast<int>(chunk);
        Sha1AddLength(context, chunk);
        bytes += chunk;
        length -= chunk;
        if (context->messageBlockIndex == 64) Sha1ProcessBlock(context);
    }
}

int SHA1Result(SHA1Context* context)
{
    if (context->corrupted) return 0;
    // Padding must happen once only: repeated calls skip it and leave the same digest in place.
    if (!context->computed)
    {
        Sha1PadMessage(context);
        // Clears the leftover message bytes, after padding has used them; the hash words stay.
        std::memset(context->messageBlock, 0, sizeof(context->messageBlock));
        context->lengthLow = 0;
        context->lengthHigh = 0;
        context->computed = 1;
    }
    return 1;
}

namespace
{
void Sha1Digest(SHA1Context* context, uint8_t digest[20])
{
    SHA1Result(context);
    // Each word is written high byte first, so the digest is the same on any machine.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(context->intermediateHash[i / 4] >> (24 - 8 * (i % 4)));
}
} // namespace

void HMAC_SHA1(const void* key, size_t keyLength, const void* data, size_t length, uint8_t digest[20])
{
    // The zeros are the padding of a short key. A key of exactly 64 bytes is used as it is; a
    // longer one is replaced by its 20-byte digest followed by 44 zeros.
    uint8_t block[64] = {};
    if (keyLength > sizeof block)
    {
        SHA1Context k;
        SHA1Reset(&k);
        SHA1Input(&k, key, keyLength);
        Sha1Digest(&k, block);
    }
    else if (keyLength > 0)
    {
        // With a length of 0 the copy is skipped, so the key pointer may then be null.
        std::memcpy(block, key, keyLength);
    }
    uint8_t pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = static_cast<uint8_t>(block[i] ^ 0x36);
    SHA1Context inner;
    SHA1Reset(&inner);
    // The padded key fills one whole block ahead of the data. Null or empty data adds nothing, and
    // the result is the digest of an empty message.
    SHA1Input(&inner, pad, sizeof pad);
    SHA1Input(&inner, data, length);
    uint8_t innerDigest[20];
    Sha1Digest(&inner, innerDigest);
    // Starts again from block, which still holds the unmodified key, so the first mask leaves no
    // trace in pad.
    for (int i = 0; i < 64; ++i)
        pad[i] = static_cast<uint8_t>(block[i] ^ 0x5C);
    SHA1Context outer;
    SHA1Reset(&outer);
    SHA1Input(&outer, pad, sizeof pad);
    SHA1Input(&outer, innerDigest, sizeof innerDigest);
    // The output is written only here, after key and data have been read, so digest may overlap
    // either of them.
    Sha1Digest(&outer, digest);
}
