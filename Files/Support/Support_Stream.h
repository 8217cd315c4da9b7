// Support_Stream: the growable little-endian byte stream with its hexadecimal text form.
#pragma once

#include <cstdint>

// A block of bytes with a read/write position. Every read is bounded by the size: past
// the end a number reads as 0, a string as no text, and the position stays put.
class CStream
{
  public:
    explicit CStream(int64_t initialSize = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Takes over the bytes (the borrowed flag is left as it is).
    void Attach(void* data, int64_t size);
    // Frees the data unless borrowed; data null, size 0.
    void Free();
    static void Delete(CStream* stream);

    uint8_t* GetBuffer() const { return m_data; }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_size); }
    uint32_t GetPosition() const { return static_cast<uint32_t>(m_position); }
    void SetPosition(uint32_t position) { m_position = position; }
    // Origin 0: from the start (unsigned), 1: from the position, 2: from the size.
    uint32_t Seek(int64_t offset, int origin);

    int64_t ReadBytes(void* destination, int64_t n);
    int64_t Read(void* destination, int64_t n) { return ReadBytes(destination, n); }
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // out = a new terminated memory-manager text, or null for a count of 0 or no count.
    void ReadString(char** out);
    // Bytes left between the position and the size (0 when the position is outside).
    int64_t Remaining() const;
    // Takes count bytes of the parent at its position (0: a copy of the whole parent).
    int64_t ReadFrom(CStream* parent, int64_t count, bool borrow);

    int64_t WriteBytes(const void* data, int64_t n);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    void WriteString(const char* text);

    // out = a new memory-manager text of the bytes before the position, two upper-case
    // hexadecimal digits each; null when nothing was written.
    void ToHexText(char** out) const;
    // The stream becomes the bytes of the leading whole pairs of hexadecimal digits.
    void FromHexText(const char* text);
    // A new stream of the inflated bytes of the compressed block at the position (a 32-bit
    // length, then that many bytes of zlib data; length 0: the whole stream is the data),
    // or null when inflating fails.
    CStream* ReadCompressed();
    // The stream becomes the file's bytes after the first skip bytes, read from the save
    // area or else the game's folder; empty when neither gives data. The position stays.
    void LoadFromFile(const char* name, int64_t skip);

    // Substitutes each byte of the range through the permutation the seed makes.
    void Unscramble(uint32_t seed, int64_t start, int64_t count);

    bool m_borrowed = false;

  private:
    bool Grow(int64_t needed);

    int64_t m_size = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

// Inflates the source from its position, appending to the destination at its position:
// 0, or zlib's memory error (-4), data error (-3, also for a dictionary request or input
// that ends early), or -1 when the destination cannot take the bytes.
int Stream_Inflate(CStream* source, CStream* destination);

// The 256-byte permutation that the seed alone determines.
void CStream_BuildSubstitution(uint32_t seed, uint8_t table[256]);

// The fixed seed of the program's own scramble of stored texts.
constexpr uint32_t STREAM_TEXT_SEED = 0x6d2b79f5u;
// The text a scrambled text stream holds: a copy of the whole stream is unscrambled with
// STREAM_TEXT_SEED and its length-prefixed string (as WriteString stores it) is read from the
// start. The stream itself is not changed. A new memory-manager text, empty when the stream
// holds no text; null only when memory cannot be had.
char* CStream_ReadScrambledText(const CStream* stream);
