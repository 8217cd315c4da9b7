// Checksum: CRC-32 (no final inversion), base64, MD5, SHA-1 and HMAC-SHA-1 shared by the save
// formats, built-ins and the platform layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// CRC-32 over the reflected polynomial 0xEDB88320; the register starts at 0xFFFFFFFF and the
// result is the final register, not inverted.
void CRC32_InitTable();
const uint32_t* CRC32_Table(); // the 256 entries
// The folding tables: CRC32_Tables[k][n] is the CRC of byte n followed by k zero bytes, so that
// up to sixteen bytes fold in with independent look-ups. Constant-initialised: ready at any time.
using CRC32_TableSet = std::array<std::array<uint32_t, 256>, 16>;
extern const CRC32_TableSet CRC32_Tables;
uint32_t CRC32_Data(const void* data, size_t length);
uint32_t CRC32_String(const char* text); // 0xFFFFFFFF for null

// Base64 with the standard alphabet, '=' padding and no line breaks.
// `out` must hold 4 * ceil(length / 3) + 1 bytes; the text is NUL-terminated.
void Base64_Encode(char* out, const void* data, size_t length);
size_t Base64_DecodedSize(const char* text);
// Decodes until the text ends, a '=' or a character outside the alphabet; writes at most
// `outSize` bytes and, with `terminate`, a NUL after them when room remains.
// Returns the number of bytes written.
size_t Base64_Decode(const char* text, size_t outSize, void* out, bool terminate);

// MD5 of RFC 1321; after MD5Final the digest is in `digest`.
struct MD5Context
{
    uint32_t state[4];
    uint64_t count; // message length in bits
    uint8_t buffer[64];
    uint8_t digest[16];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, size_t length);
void MD5Final(MD5Context* context);

// SHA-1 of RFC 3174; after a successful SHA1Result the digest is `intermediateHash`, each
// word written big-endian when serialised.
struct SHA1Context
{
    uint32_t intermediateHash[5];
    uint32_t lengthLow; // message length in bits, two halves
    uint32_t lengthHigh;
    int messageBlockIndex;
    uint8_t messageBlock[64];
    int computed;
    int corrupted; // set by input after the result, or by a message longer than 2^64 bits
};

void SHA1Reset(SHA1Context* context);
void SHA1Input(SHA1Context* context, const void* data, size_t length);
int SHA1Result(SHA1Context* context); // 1 on success, 0 when the context is corrupted

// HMAC of RFC 2104 over SHA-1: the 20-byte keyed digest of the data.
void HMAC_SHA1(const void* key, size_t keyLength, const void* data, size_t length, uint8_t digest[20]);
