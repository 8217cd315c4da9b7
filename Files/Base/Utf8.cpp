// Utf8: decoding of one code point from UTF-8 text, without validation.
#include "Files/Base/Utf8.h"

namespace
{
int ContinuationCount(uint32_t lead)
{
    if (lead < 0x80) return 0;
    if ((lead & 0xF8) == 0xF0) return 3;
    return (lead & 0x20) ? 2 : 1;
}

uint32_t LeadBits(uint32_t lead, int continuations)
{
    static const uint32_t MASKS[] = {0x7F, 0x1F, 0x0F, 0x07};
    return lead & MASKS[continuations];
}
} // namespace

uint32_t Utf8_Decode(const char** cursor)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(*cursor);
    int continuations = ContinuationCount(bytes[0]);
    uint32_t codePoint = LeadBits(bytes[0], continuations);
    for (int i = 1; i <= continuations; ++i)
    {
        if (bytes[i] == 0)
        {
            *cursor += i;
            return UTF8_TRUNCATED;
        }
        codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
    }
    *cursor += 1 + continuations;
    return codePoint;
}
