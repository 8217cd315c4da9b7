// Utf8: the engine's UTF-8 text operations (decode, encode, count, compare, search, cut,
// replace), none of which validates the text.
#include "Files/Base/Utf8.h"

#include <cstring>

#include <utf8proc.h>

#include "Platform/MemoryManager.h"

namespace
{
// Bytes that are no proper lead still get a count: 0x80 to 0x9F gives 1, while 0xA0 to 0xBF and
// 0xF8 to 0xFF give 2. The result stays within 0 to 3, which LeadBits needs for its table index.
int ContinuationCount(uint32_t lead)
{
    if (lead < 0x80) return 0;
    // Tested before bit 0x20, which is also set in 11110xxx.
    if ((lead & 0xF8) == 0xF0) return 3;
    return (lead & 0x20) ? 2 : 1;
}

uint32_t LeadBits(uint32_t lead, int continuations)
{
    static const uint32_t MASKS[] = {0x7F, 0x1F, 0x0F, 0x07};
    return lead & MASKS[continuations];
}
} // namespace

// E2 82 AC decodes as 0x02, then 0x82, then 0x20AC. The cursor must not stand on the NUL: that
// would count as a one-byte code point and move the cursor past the end, so the loops here test
// the byte first.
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

namespace
{
const char* const UTF8_FILE = "Files\\Base\\Utf8";

// Writes only the terminator, in the extra byte; the caller fills the length bytes before it. Null
// when the allocation fails.
char* NewText(size_t length, int line)
{
    auto* block = static_cast<char*>(MemoryManager::Alloc(length + 1, UTF8_FILE, line, false));
    if (block) block[length] = '\0';
    return block;
}

// A length of 0 gives a block holding just the NUL, so an empty result is still an owned text.
char* CopyBytes(const char* from, size_t length, int line)
{
    char* block = NewText(length, line);
    if (block && length) std::memcpy(block, from, length);
    return block;
}

uint32_t Lower(uint32_t codePoint)
{
    return static_cast<uint32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(codePoint)));
}
} // namespace

int Utf8_EncodedSize(uint32_t codePoint)
{
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

// Writes no terminator; the caller provides room for up to four bytes. 0x20AC becomes E2 82 AC.
void Utf8_Encode(char** cursor, uint32_t codePoint)
{
    auto* out = reinterpret_cast<unsigned char*>(*cursor);
    int size = Utf8_EncodedSize(codePoint);
    switch (size)
    {
    case 1: out[0] = static_cast<unsigned char>(codePoint); break;
    case 2:
        out[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        break;
    case 3:
        out[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        break;
    default:
        // The mask keeps the lead in the form 11110xxx, which Utf8_Decode reads as four bytes.
        out[0] = static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07));
        out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        break;
    }
    *cursor += size;
}

int32_t Utf8_Length(const char* text)
{
    if (!text) return 0;
    int32_t count = 0;
    while (*text)
    {
        Utf8_Decode(&text);
        ++count;
    }
    return count;
}

// A zero or negative n returns text unchanged.
const char* Utf8_Advance(const char* text, int64_t n)
{
    while (n > 0 && *text)
    {
        Utf8_Decode(&text);
        --n;
    }
    return text;
}

// "ab" against "abc" with n = 3 gives 0 - 99 = -99; with n = 2 it gives 0. Decoded values have at
// most 21 bits, so the subtraction cannot overflow.
int Utf8_CompareN(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        uint32_t ca = *a ? Utf8_Decode(&a) : 0;
        uint32_t cb = *b ? Utf8_Decode(&b) : 0;
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        // Only both ends make the rest equal: a code point 0 decoded inside a text (an
        // over-long sequence) is compared like any other.
        if (ca == 0 && !*a && !*b) return 0;
    }
    return 0;
}

// "Ab" against "aBc" passes two equal pairs, then returns 0 - 99 = -99 from the tail. A null text
// counts as empty.
int Utf8_CompareNoCase(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    while (*a && *b)
    {
        uint32_t ca = Utf8_Decode(&a);
        uint32_t cb = Utf8_Decode(&b);
        if (Lower(ca) != Lower(cb)) return static_cast<int>(ca) - static_cast<int>(cb);
    }
    uint32_t ca = *a ? Utf8_Decode(&a) : 0;
    uint32_t cb = *b ? Utf8_Decode(&b) : 0;
    return static_cast<int>(ca) - static_cast<int>(cb);
}

// Tries every code point of the text in turn. "b" in "éb" gives 1 although its byte offset is 2,
// so a caller needs Utf8_Advance to turn the index into a position.
int32_t Utf8_IndexOf(const char* pattern, const char* text)
{
    if (!pattern || !text || !*pattern || !*text) return -1;
    int32_t length = Utf8_Length(pattern);
    for (int32_t index = 0; *text; ++index)
    {
        if (Utf8_CompareN(text, pattern, length) == 0) return index;
        Utf8_Decode(&text);
    }
    return -1;
}

const char* Utf8_FindSubstring(const char* text, const char* pattern)
{
    if (!text || !*text) return nullptr;
    if (!pattern) pattern = "";
    int32_t length = Utf8_Length(pattern);
    for (; *text; ++text)
        if (Utf8_CompareN(text, pattern, length) == 0) return text;
    return nullptr;
}

const char* Utf8_FindLastOf2(const char* text, uint32_t c1, uint32_t c2)
{
    if (!text) return nullptr;
    const char* last = nullptr;
    while (*text)
    {
        // Kept before decoding, which moves text past the code point.
        const char* at = text;
        uint32_t c = Utf8_Decode(&text);
        if (c == c1 || c == c2) last = at;
    }
    return last;
}

// The old *result is freed before text is read, so text must not point into it. From "aéb", start
// 1 and count 1 copy bytes 1 and 2. A count of 0 or less gives the empty text.
void Utf8_Substring(char** result, const char* text, int32_t start, int32_t count)
{
    MemoryManager::Free(*result);
    if (!text) text = "";
    const char* from = start > 0 ? Utf8_Advance(text, start) : text;
    const char* to = count > 0 ? Utf8_Advance(from, count) : from;
    *result = CopyBytes(from, static_cast<size_t>(to - from), __LINE__);
}

void Utf8_DeleteInPlace(char* text, int32_t position, int32_t count)
{
    if (!text || count <= 0 || position < 1) return;
    char* from = const_cast<char*>(Utf8_Advance(text, position - 1));
    if (!*from) return;
    const char* to = Utf8_Advance(from, count);
    // The ranges may overlap, hence memmove; the extra byte carries the NUL along. "abcd" with
    // position 2 and count 2 becomes "ad".
    std::memmove(from, to, std::strlen(to) + 1);
}

void Text_Append(char** text, const char* add)
{
    const char* old = *text ? *text : "";
    if (!add) add = "";
    size_t a = std::strlen(old), b = std::strlen(add);
    char* joined = NewText(a + b, __LINE__);
    if (!joined) return;
    std::memcpy(joined, old, a);
    std::memcpy(joined + a, add, b);
    // Freed only after both copies, so add may point into the old text. A failed allocation
    // returns earlier and leaves *text as it was.
    MemoryManager::Free(*text);
    *text = joined;
}

// With all set, "aXbX" with "X" replaced by "--" is emitted as "a", "--", "b", "--" and an empty
// tail; without it, as "a", "--" and "bX".
void Utf8_Replace(char** result, const char* text, const char* pattern, const char* replacement, bool all)
{
    if (!text) text = "";
    if (!pattern) pattern = "";
    if (!replacement) replacement = "";
    int32_t patternLength = Utf8_Length(pattern);
    size_t replacementBytes = std::strlen(replacement);
    // The text is read where the search stands; "rest" is what is still to be emitted, which
    // is the same place since both move past each match together.
    char* out = nullptr;
    size_t used = 0, capacity = 0;
    auto emit = [&](const char* bytes, size_t n) {
        if (used + n + 1 > capacity)
        {
            // Half as much again as needed, to make reallocations rarer: a first piece of 5 bytes
            // needs 6 and gets 9, so 3 more bytes still fit with the terminator.
            size_t grown = (used + n + 1) * 3 / 2;
            void* block = MemoryManager::Realloc(out, grown, UTF8_FILE, __LINE__);
            if (!block) return;
            out = static_cast<char*>(block);
            capacity = grown;
        }
        if (n) std::memcpy(out + used, bytes, n);
        used += n;
        out[used] = '\0';
    };
    const char* rest = text;
    while (*rest)
    {
        int32_t p = Utf8_IndexOf(pattern, rest);
        // An empty pattern also ends here, since Utf8_IndexOf gives -1 for it; a match of no
        // length would never move rest forward.
        if (p < 0) break;
        const char* match = Utf8_Advance(rest, p);
        emit(rest, static_cast<size_t>(match - rest));
        emit(replacement, replacementBytes);
        rest = Utf8_Advance(match, patternLength);
        if (!all) break;
    }
    // Runs even with nothing left, so an empty text still gets its block and terminator.
    emit(rest, std::strlen(rest));
    MemoryManager::Free(*result);
    *result = out ? out : CopyBytes(text, std::strlen(text), __LINE__);
}
