// Code_Main: copying, assigning and releasing values; shared strings; the saved form.
#include "Files/Code/Code_Main.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const CODE_MAIN_FILE = "Files\\Code\\Code_Main";
// Deepest nesting of arrays inside arrays that a saved value may carry.
constexpr int MAX_SAVED_ARRAY_DEPTH = 64;

// Drops one reference to a string; the last one frees it (defined with the shared strings).
void DropString(SharedString* record);

void CopyPayload(ScriptValue* dst, const ScriptValue* src, ScriptValue* ownerCandidate)
{
    switch (src->Kind())
    {
    case ValueKind::String:
        dst->str = src->str;
        SharedString_AddRef(dst->str);
        break;
    case ValueKind::Array:
        dst->arr = src->arr;
        if (dst->arr)
        {
            dst->arr->refCount.fetch_add(1, std::memory_order_relaxed);
            dst->arr->owner.SetIfNone(ownerCandidate);
        }
        break;
    case ValueKind::Object:
        dst->obj = src->obj;
        if (dst->obj) GC_WriteBarrier(GC_GetContext(), dst->obj);
        break;
    case ValueKind::Real:
    case ValueKind::Int64:
    case ValueKind::Bool:
    case ValueKind::Pointer:
    case ValueKind::Int32:
    case ValueKind::Iterator:
        dst->i64 = src->i64;
        break;
    default:
        // vec3, undefined, vec4, vec44, accessor, null, unset and unknown kinds carry no payload.
        break;
    }
}

void FreeArray(ScriptValue* value)
{
    ValueArray* array = value->arr;
    if (!array) return;
    ValueArray_Release(array, value);
    value->arr = nullptr;
}

// Drops the holder's reference to the array (and its ownership); true when it was the last.
// Only the decrement itself says so: the collector's thread may release others at any moment.
bool DropArrayReference(ValueArray* array, const ScriptValue* holder)
{
    array->owner.Replace(const_cast<ScriptValue*>(holder), nullptr);
    return array->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// An array being freed and the element of it to release next.
struct ArrayBeingFreed
{
    ValueArray* array;
    int32_t row;
    int32_t column;
};

// Frees an array whose last reference is gone: its elements row by row, each row's storage
// after its elements, then the row table and the record. An element holding the last
// reference to another array has that array freed in the same way before the next element;
// the arrays waiting for an inner one to be freed are kept in a list rather than on the
// machine stack, so that an array nested a hundred thousand deep (a script's loop of a = [a])
// is freed whole without overflowing the stack. Called under the reference-count lock.
void FreeUnreferencedArray(ValueArray* array)
{
    std::vector<ArrayBeingFreed> waiting;
    ArrayBeingFreed at = {array, 0, 0};
    for (;;)
    {
        if (at.row < at.array->rowCount)
        {
            // The row is read again for every element, as each release may free memory.
            ArrayRow& row = at.array->rows[at.row];
            if (at.column < row.length)
            {
                ScriptValue* element = &row.values[at.column++];
                ValueArray* inner = element->Is(ValueKind::Array) ? element->arr : nullptr;
                if (inner)
                {
                    ScriptValue_SetUndefined(element);
                    if (DropArrayReference(inner, element))
                    {
                        waiting.push_back(at);
                        at = {inner, 0, 0};
                    }
                    continue;
                }
                if (element->IsOwningKind()) ScriptValue::Free(element);
                ScriptValue_SetUndefined(element);
                continue;
            }
            MemoryManager::Free(row.values);
            ++at.row;
            at.column = 0;
            continue;
        }
        MemoryManager::Free(at.array->rows);
        ValueArray_Untrack(at.array);
        MemoryManager::Free(at.array);
        if (waiting.empty()) return;
        at = waiting.back();
        waiting.pop_back();
    }
}
} // namespace

bool ValueArray_Release(ValueArray* array, const ScriptValue* holder)
{
    if (!array) return false;
    RefCountLock lock;
    if (!DropArrayReference(array, holder)) return false;
    FreeUnreferencedArray(array);
    return true;
}

// ---- Copy, assign, free -------------------------------------------------------------------

void ScriptValue::CopyConstructGeneral(ScriptValue* dst, const ScriptValue* src)
{
    dst->kind = src->kind;
    dst->flags = src->flags;
    dst->i64 = 0;
    CopyPayload(dst, src, const_cast<ScriptValue*>(src));
}

ScriptValue* ScriptValue::AssignGeneral(ScriptValue* dst, const ScriptValue* src)
{
    if (dst == src) return dst;
    ScriptValue copy = *src;
    auto* ownerCandidate = const_cast<ScriptValue*>(src);
    if (copy.Is(ValueKind::Array) && dst->Is(ValueKind::Array) && dst->arr == copy.arr)
    {
        // Both already hold the one array: its count stays, and the source becomes its owner
        // when the destination was or when it has none.
        dst->kind = copy.kind;
        dst->flags = copy.flags;
        if (ValueArray* array = dst->arr)
        {
            array->owner.Replace(dst, nullptr);
            array->owner.SetIfNone(ownerCandidate);
        }
        return dst;
    }
    // The source may live inside what the destination holds (a value assigned from its own
    // element), and whether releasing the destination frees that storage is known only from
    // the release itself (the collector's thread may drop other references at any moment).
    // So the new value is stored first and the old contents released afterwards: the source
    // is read before anything goes, and no owner ever points at released storage.
    ScriptValue old = *dst;
    if (old.Is(ValueKind::Array) && old.arr) old.arr->owner.Replace(dst, &old);
    dst->kind = copy.kind;
    dst->flags = copy.flags;
    dst->i64 = 0;
    CopyPayload(dst, &copy, ownerCandidate);
    if (old.IsOwningKind()) ScriptValue::Free(&old);
    return dst;
}

namespace
{
// The kinds other than strings (out of line: a string's release then needs no frame).
[[gnu::noinline]] void FreeOtherKinds(ScriptValue* value)
{
    switch (value->Kind())
    {
    case ValueKind::Array:
        FreeArray(value);
        break;
    case ValueKind::Pointer:
        // Only objects the engine made and handed over with the owned flag are deleted.
        if ((value->flags & VALUE_FLAG_OWNED) && value->ptr)
        {
            CInstanceBase* object = static_cast<CInstanceBase*>(value->ptr);
            value->ptr = nullptr;
            value->flags &= ~VALUE_FLAG_OWNED;
            delete object;
        }
        break;
    default:
        break;
    }
}
} // namespace

void ScriptValue::Free(ScriptValue* value)
{
    // A string takes the first test (the kind released most in text handling).
    if (value->Kind() == ValueKind::String) [[likely]]
    {
        SharedString* record = value->str;
        value->str = nullptr;
        DropString(record);
        return;
    }
    FreeOtherKinds(value);
}

// ---- Shared strings ------------------------------------------------------------------------

namespace
{
// Strings of up to this many bytes take a block of one of the allocator's pooled size classes
// (32 to 512 bytes, the record and the NUL included), and their freed blocks are kept for the
// next strings made on the same thread: making and freeing one then takes no allocator lock
// and no search for the block's pool.
constexpr size_t STRING_CACHE_SMALLEST_BLOCK = 32;
constexpr unsigned STRING_CACHE_CLASSES = 5; // 32, 64, 128, 256 and 512 bytes
constexpr size_t STRING_CACHE_LONGEST =
    (STRING_CACHE_SMALLEST_BLOCK << (STRING_CACHE_CLASSES - 1)) - sizeof(SharedString) - 1;
constexpr unsigned STRING_CACHE_DEPTH = 8; // blocks kept per class and thread

// The class whose blocks hold a record with a text of the length and its NUL.
inline unsigned StringBlockClass(size_t length)
{
    const size_t bytes = sizeof(SharedString) + length + 1;
    if (bytes <= STRING_CACHE_SMALLEST_BLOCK) return 0;
    return static_cast<unsigned>(std::bit_width(bytes - 1)) - 5;
}
static_assert(size_t{1} << 5 == STRING_CACHE_SMALLEST_BLOCK);

bool KeepFirstStringBlock(void* block, unsigned sizeClass);

// A thread's freed string blocks, last in first out per class; what it still holds when the
// thread ends goes back to the allocator. Plain data set up before the thread runs, so that
// reaching it costs no first-use test; the teardown is a separate object that the first kept
// block arms.
struct StringBlockCache
{
    void* blocks[STRING_CACHE_CLASSES][STRING_CACHE_DEPTH];
    unsigned count[STRING_CACHE_CLASSES];
    // Blocks kept at most per class: none until the first kept block armed the teardown, then
    // the depth, and none again once the teardown ran (strings freed after it go to the
    // allocator).
    unsigned limit;
    bool armed;

    void* Take(unsigned sizeClass)
    {
        unsigned& n = count[sizeClass];
        return n ? blocks[sizeClass][--n] : nullptr;
    }
    bool Keep(void* block, unsigned sizeClass)
    {
        unsigned& n = count[sizeClass];
        if (n >= limit) [[unlikely]]
            return KeepFirstStringBlock(block, sizeClass);
        blocks[sizeClass][n++] = block;
        return true;
    }
};
constinit thread_local StringBlockCache t_stringBlocks{};

// Hands the thread's kept blocks back to the allocator when the thread ends.
struct StringBlockCacheTeardown
{
    bool armed = false;
    ~StringBlockCacheTeardown()
    {
        StringBlockCache& cache = t_stringBlocks;
        cache.limit = 0;
        for (unsigned c = 0; c < STRING_CACHE_CLASSES; ++c)
        {
            while (cache.count[c])
                MemoryManager::Free(cache.blocks[c][--cache.count[c]]);
        }
    }
};
thread_local StringBlockCacheTeardown t_stringBlocksTeardown;

// A block kept while its class is at the limit: the thread's first one arms the teardown and
// opens the cache; a full class, or a cache whose teardown ran, keeps nothing.
[[gnu::noinline]] bool KeepFirstStringBlock(void* block, unsigned sizeClass)
{
    StringBlockCache& cache = t_stringBlocks;
    if (cache.armed) return false;
    cache.armed = true;
    t_stringBlocksTeardown.armed = true; // its first use registers its destructor
    cache.limit = STRING_CACHE_DEPTH;
    return cache.Keep(block, sizeClass);
}

// A block for a record with a short text: a kept one of its class, or a new element.
[[gnu::always_inline]] inline void* TakeStringBlock(size_t length)
{
    const unsigned sizeClass = StringBlockClass(length);
    if (void* block = t_stringBlocks.Take(sizeClass)) return block;
    return MemoryManager::Alloc(size_t{STRING_CACHE_SMALLEST_BLOCK} << sizeClass, CODE_MAIN_FILE, __LINE__,
                                false);
}

[[gnu::always_inline]] inline SharedString* StartRecord(void* block, size_t length)
{
    auto* record = static_cast<SharedString*>(block);
    char* text = reinterpret_cast<char*>(record + 1);
    std::memset(static_cast<void*>(record), 0, sizeof(SharedString));
    record->refCount.store(1, std::memory_order_relaxed);
    record->text = text;
    text[length] = '\0';
    record->length = static_cast<int32_t>(length);
    return record;
}

// The atomic decrement alone decides which holder frees the record: a string has no owner
// field or other shared state for the reference-count lock to guard, and nothing reads a
// string's count, so releasing one takes no lock. A count of 1 read by its holder means no
// other thread holds the string (and none can take it without holding it), so the last
// holder frees it without the locked decrement.
[[gnu::noinline]] void DropStringGeneral(SharedString* record)
{
    if (!record) return;
    if (record->refCount.load(std::memory_order_acquire) == 1 ||
        record->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        if (record->text != reinterpret_cast<char*>(record + 1))
        {
            MemoryManager::Free(record->text);
        }
        else if (record->length >= 0 && static_cast<size_t>(record->length) <= STRING_CACHE_LONGEST)
        {
            // A short string's block is a whole element of the class its length gives (a
            // text shortened in place only lowers the class), so the cache may hand it out
            // again for any length of that class.
            if (t_stringBlocks.Keep(record, StringBlockClass(static_cast<size_t>(record->length)))) return;
        }
        record->text = nullptr;
        record->length = 0;
        MemoryManager::Free(record);
    }
}

// The common release (the only holder of a short string whose text is in its block, and room
// in the thread's cache) in line and without a call; everything else takes the general path,
// which tests it all again.
[[gnu::always_inline]] inline void DropString(SharedString* record)
{
    if (record && record->refCount.load(std::memory_order_acquire) == 1 &&
        record->text == reinterpret_cast<char*>(record + 1) && record->length >= 0 &&
        static_cast<size_t>(record->length) <= STRING_CACHE_LONGEST &&
        t_stringBlocks.Keep(record, StringBlockClass(static_cast<size_t>(record->length))))
        return;
    DropStringGeneral(record);
}

// A short text's bytes into a string block. From 16 to 128 bytes: eight 16-byte pieces at
// offsets 0, 16, ... 112, each moved back to end at the text's end at most, so that the same
// moves serve every length of the range without a branch on it (a line's length changes from
// line to line, and a loop or a branch by length is mispredicted about once a string); longer
// texts go on in 16-byte pieces, shorter ones in overlapping 8-, 4- and 1-byte pieces. Only
// the text's own bytes are read and written.
[[gnu::always_inline]] inline void CopyShortText(char* to, const char* from, size_t length)
{
    if (length >= 16) [[likely]]
    {
        const size_t last = length - 16;
#pragma GCC unroll 8
        for (size_t at = 0; at < 128; at += 16)
        {
            const size_t piece = at < last ? at : last;
            std::memcpy(to + piece, from + piece, 16);
        }
        for (size_t at = 128; at < length; at += 16)
            std::memcpy(to + (at < last ? at : last), from + (at < last ? at : last), 16);
    }
    else if (length >= 8)
    {
        std::memcpy(to, from, 8);
        std::memcpy(to + length - 8, from + length - 8, 8);
    }
    else if (length >= 4)
    {
        std::memcpy(to, from, 4);
        std::memcpy(to + length - 4, from + length - 4, 4);
    }
    else
    {
        for (size_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
}
} // namespace

char* Text_Duplicate(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    MemoryManager::PushTag("string copy");
    char* copy = static_cast<char*>(MemoryManager::Alloc(n + 1, CODE_MAIN_FILE, __LINE__, false));
    MemoryManager::PopTag();
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

SharedString* SharedString_CreateForFill(size_t length)
{
    // The record and its text share one block (the text right after the record), so that a
    // string costs one allocation and one release. A short string's block is a whole element
    // of its size class, taken from the thread's cache of freed string blocks when it holds
    // one.
    if (length <= STRING_CACHE_LONGEST)
    {
        if (void* block = TakeStringBlock(length)) return StartRecord(block, length);
    }
    else if (length < static_cast<size_t>(INT32_MAX))
    {
        if (void* block = MemoryManager::Alloc(sizeof(SharedString) + length + 1, CODE_MAIN_FILE, __LINE__, false))
            return StartRecord(block, length);
    }
    else if (length == static_cast<size_t>(INT32_MAX))
    {
        // The longest text a record's length can say: its own block.
        auto* record = static_cast<SharedString*>(
            MemoryManager::Alloc(sizeof(SharedString), CODE_MAIN_FILE, __LINE__, true));
        if (!record) return nullptr;
        record->refCount.store(1, std::memory_order_relaxed);
        record->text = static_cast<char*>(MemoryManager::Alloc(length + 1, CODE_MAIN_FILE, __LINE__, false));
        if (record->text)
        {
            record->text[length] = '\0';
            record->length = static_cast<int32_t>(length);
        }
        return record;
    }
    // No room for the text (already reported), or a text longer than a record's length can
    // say (nothing is allocated for it): the record alone, a string without text.
    auto* record = static_cast<SharedString*>(
        MemoryManager::Alloc(sizeof(SharedString), CODE_MAIN_FILE, __LINE__, true));
    if (record) record->refCount.store(1, std::memory_order_relaxed);
    return record;
}

// One copy, then the filled part doubles, so that a long repeat costs a few large copies.
void Text_FillRepeated(char* dest, const char* text, size_t length, size_t count)
{
    const size_t total = length * count;
    if (total == 0) return;
    std::memcpy(dest, text, length);
    for (size_t filled = length; filled < total;)
    {
        const size_t n = std::min(filled, total - filled);
        std::memcpy(dest + filled, dest, n);
        filled += n;
    }
}

SharedString* SharedString_Create(const char* text, size_t length)
{
    if (!text)
    {
        auto* record = static_cast<SharedString*>(
            MemoryManager::Alloc(sizeof(SharedString), CODE_MAIN_FILE, __LINE__, true));
        if (record) record->refCount.store(1, std::memory_order_relaxed);
        return record;
    }
    SharedString* record = SharedString_CreateForFill(length);
    if (record && record->text) std::memcpy(record->text, text, length);
    return record;
}

void SharedString::DecRef(SharedString* record)
{
    DropString(record);
}

void SharedString_Release(SharedString* record) { SharedString::DecRef(record); }

void ScriptValue_MakeStringLen(ScriptValue* value, const char* text, size_t length)
{
    value->flags = 0;
    value->kind = static_cast<uint32_t>(ValueKind::String);
    value->i64 = 0;
    // A short text goes straight into a record in one block (the common case: no further call).
    if (text && length <= STRING_CACHE_LONGEST)
    {
        if (void* block = TakeStringBlock(length))
        {
            SharedString* record = StartRecord(block, length);
            // The text lies right after the record (not read back from the record just written).
            CopyShortText(reinterpret_cast<char*>(record + 1), text, length);
            value->str = record;
            return;
        }
    }
    value->str = SharedString_Create(text, length);
}

void ScriptValue_MakeString(ScriptValue* value, const char* text)
{
    ScriptValue_MakeStringLen(value, text, text ? std::strlen(text) : 0);
}

void ScriptValue_AssignString(ScriptValue* value, const char* text)
{
    if (value->IsOwningKind()) ScriptValue::Free(value);
    ScriptValue_SetUndefined(value);
    ScriptValue_MakeString(value, text);
}

const char* ScriptValue_GetStringText(const ScriptValue* value)
{
    if (!value->Is(ValueKind::String) || !value->str) return nullptr;
    return value->str->text;
}

// ---- Saved form -----------------------------------------------------------------------------

void Buffer_WriteInt(IBuffer* buffer, int32_t value)
{
    ScriptValue_SetInt32(&buffer->scratch, value);
    buffer->Write(6, &buffer->scratch);
}

static void WriteReal(IBuffer* buffer, double d)
{
    ScriptValue_SetReal(&buffer->scratch, d);
    buffer->Write(9, &buffer->scratch);
}

static void WriteU64(IBuffer* buffer, int64_t v)
{
    ScriptValue_SetInt64(&buffer->scratch, v);
    buffer->Write(12, &buffer->scratch);
}

// Writes the value, nested DEPTH arrays deep. An array nested as deep as a saved value may
// carry arrays is written as undefined: the reader refuses a save holding it (even empty),
// and writing it would go as deep as the nesting does.
static void SerialiseAt(const ScriptValue* value, IBuffer* buffer, int depth)
{
    if (value->kind == static_cast<uint32_t>(ValueKind::Array) && depth >= MAX_SAVED_ARRAY_DEPTH)
    {
        Buffer_WriteInt(buffer, static_cast<int32_t>(ValueKind::Undefined));
        return;
    }
    Buffer_WriteInt(buffer, static_cast<int32_t>(value->kind));
    switch (value->kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    case static_cast<uint32_t>(ValueKind::Bool):
        WriteReal(buffer, value->real);
        break;
    case static_cast<uint32_t>(ValueKind::String):
        buffer->WriteString(ScriptValue_GetStringText(value));
        break;
    case static_cast<uint32_t>(ValueKind::Array):
        if (const ValueArray* array = value->arr)
        {
            Buffer_WriteInt(buffer, array->rowCount);
            for (int32_t r = 0; r < array->rowCount; ++r)
            {
                const ArrayRow& row = array->rows[r];
                Buffer_WriteInt(buffer, row.length);
                for (int32_t c = 0; c < row.length; ++c)
                    SerialiseAt(&row.values[c], buffer, depth + 1);
            }
        }
        break;
    case static_cast<uint32_t>(ValueKind::Pointer):
        // An address means nothing in another run: an owned object saves as 0, an opaque
        // number as itself.
        WriteU64(buffer, (value->flags & VALUE_FLAG_OWNED) ? 0 : static_cast<int64_t>(value->i64));
        break;
    case static_cast<uint32_t>(ValueKind::Int32):
        Buffer_WriteInt(buffer, value->i32);
        break;
    case static_cast<uint32_t>(ValueKind::Int64):
        WriteU64(buffer, value->i64);
        break;
    default:
        break;
    }
}

void ScriptValue_Serialise(const ScriptValue* value, IBuffer* buffer)
{
    SerialiseAt(value, buffer, 0);
}

namespace
{
bool ReadTyped(IBuffer* buffer, int type, ScriptValue* out)
{
    int needed = Buffer_TypeSize(type);
    if (needed > 0 && buffer->BytesLeft() < needed) return false;
    ScriptValue_SetReal(out, 0.0);
    return buffer->Read(type, out) == 0;
}

bool DeserialiseAt(ScriptValue* value, IBuffer* buffer, int depth);

bool DeserialiseArray(ScriptValue* value, IBuffer* buffer, int depth)
{
    ScriptValue count;
    if (!ReadTyped(buffer, 6, &count)) return false;
    int32_t rows = count.i32;
    // Every row carries at least its 4-byte length.
    if (rows < 0 || rows > buffer->BytesLeft() / 4) return false;
    ValueArray* array = ValueArray_Create(value);
    value->arr = array;
    if (!array) return false;
    if (rows == 0) return true;
    array->rows = static_cast<ArrayRow*>(
        MemoryManager::Alloc(sizeof(ArrayRow) * rows, CODE_MAIN_FILE, 2032, true));
    if (!array->rows) return false;
    array->rowCount = rows;
    for (int32_t r = 0; r < rows; ++r)
    {
        ScriptValue length;
        if (!ReadTyped(buffer, 6, &length)) return false;
        int32_t n = length.i32;
        // Every element carries at least its 4-byte kind word.
        if (n < 0 || n > buffer->BytesLeft() / 4) return false;
        if (n == 0) continue;
        ArrayRow& row = array->rows[r];
        row.values = static_cast<ScriptValue*>(
            MemoryManager::Alloc(sizeof(ScriptValue) * n, CODE_MAIN_FILE, 2038, true));
        if (!row.values) return false;
        row.length = n;
        for (int32_t c = 0; c < n; ++c)
            if (!DeserialiseAt(&row.values[c], buffer, depth + 1)) return false;
    }
    return true;
}

bool DeserialiseAt(ScriptValue* value, IBuffer* buffer, int depth)
{
    value->i64 = 0;
    value->flags &= ~VALUE_FLAG_OWNED; // a saved pointer never becomes an owned object again
    ScriptValue kindWord;
    if (!ReadTyped(buffer, 6, &kindWord))
    {
        ScriptValue_SetUndefined(value);
        return false;
    }
    uint32_t kind = static_cast<uint32_t>(kindWord.i32);
    if ((kind & VALUE_KIND_MASK) > static_cast<uint32_t>(ValueKind::Iterator) &&
        (kind & VALUE_KIND_MASK) != static_cast<uint32_t>(ValueKind::Unset))
    {
        DebugConsole->Printf("Saved value of unknown kind %u\n", kind);
        ScriptValue_SetUndefined(value);
        return false;
    }
    value->kind = kind;
    ScriptValue tmp;
    switch (kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    case static_cast<uint32_t>(ValueKind::Bool):
        if (!ReadTyped(buffer, 9, &tmp)) return false;
        value->real = tmp.real;
        return true;
    case static_cast<uint32_t>(ValueKind::String):
    {
        char* text = buffer->ReadString();
        value->kind = static_cast<uint32_t>(ValueKind::Undefined);
        ScriptValue_MakeString(value, text);
        MemoryManager::Free(text);
        return text != nullptr;
    }
    case static_cast<uint32_t>(ValueKind::Array):
        if (depth >= MAX_SAVED_ARRAY_DEPTH) return false;
        return DeserialiseArray(value, buffer, depth);
    case static_cast<uint32_t>(ValueKind::Pointer):
        if (!ReadTyped(buffer, 12, &tmp)) return false;
        value->i64 = static_cast<uint32_t>(tmp.i64);
        return true;
    case static_cast<uint32_t>(ValueKind::Int32):
        if (!ReadTyped(buffer, 6, &tmp)) return false;
        value->i32 = tmp.i32;
        return true;
    case static_cast<uint32_t>(ValueKind::Int64):
        if (!ReadTyped(buffer, 12, &tmp)) return false;
        value->i64 = tmp.i64;
        return true;
    default:
        switch (static_cast<ValueKind>(kind & VALUE_KIND_MASK))
        {
        case ValueKind::Unset: // a variable never set stays so
        case ValueKind::Null:  // null and the vector kinds carry nothing: they keep their kind
        case ValueKind::Vec3:
        case ValueKind::Vec4:
        case ValueKind::Vec44:
            break;
        default:
            // Objects, accessors and iterators are saved without what they refer to, which is
            // nothing in this run: they come back undefined.
            ScriptValue_SetUndefined(value);
            break;
        }
        return true;
    }
}
} // namespace

bool ScriptValue_Deserialise(ScriptValue* value, IBuffer* buffer)
{
    if (DeserialiseAt(value, buffer, 0)) return true;
    // Malformed input: release whatever was built and leave the value undefined.
    if (value->IsOwningKind()) ScriptValue::Free(value);
    ScriptValue_SetUndefined(value);
    DebugConsole->Printf("ScriptValue_Deserialise: malformed saved value\n");
    return false;
}
