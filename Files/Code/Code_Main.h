// Code_Main: the tagged script value with its shared strings and copy-on-write arrays,
// its conversions, its text form, and the operators and comparison that game code calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class TBObjectBase;
class IBuffer;
struct ValueArray;
struct SharedString;

enum class ValueKind : uint32_t
{
    Real = 0,
    String = 1,
    Array = 2,
    Pointer = 3,
    Vec3 = 4,
    Undefined = 5,
    Object = 6,
    Int32 = 7,
    Vec4 = 8,
    Vec44 = 9,
    Int64 = 10,
    Accessor = 11,
    Null = 12,
    Bool = 13,
    Iterator = 14,
    Unset = 0xffffff,
};

constexpr uint32_t VALUE_KIND_MASK = 0x00ffffff;
// Flag bit 3: a pointer value owns the object it points to and deletes it when released.
constexpr uint32_t VALUE_FLAG_OWNED = 8;
// Packed array index meaning "no index": the whole value.
constexpr int32_t ARRAY_INDEX_NONE = static_cast<int32_t>(0x80000000u);
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

// The 16-byte value every script-visible datum travels in. Plain data: no constructor
// or destructor does work; values are copied, assigned and freed by the operations below.
struct ScriptValue
{
    union
    {
        double real;
        int32_t i32;
        int64_t i64;
        void* ptr;
        SharedString* str;
        ValueArray* arr;
        TBObjectBase* obj;
    };
    uint32_t flags;
    uint32_t kind;

    ValueKind Kind() const { return static_cast<ValueKind>(kind & VALUE_KIND_MASK); }
    bool Is(ValueKind k) const { return Kind() == k; }
    // Kinds 1 to 4 hold something that must be released before overwriting.
    bool IsOwningKind() const { return ((kind - 1u) & VALUE_KIND_MASK) < 4u; }

    // Copying, assignment and release. A number (real, 32- or 64-bit integer, bool) is copied
    // in line; every other kind, and an assignment over a value that holds something, takes
    // the general copy.
    static void CopyConstruct(ScriptValue* dst, const ScriptValue* src);
    static ScriptValue* Assign(ScriptValue* dst, const ScriptValue* src);
    static void CopyConstructGeneral(ScriptValue* dst, const ScriptValue* src);
    static ScriptValue* AssignGeneral(ScriptValue* dst, const ScriptValue* src);
    static void Free(ScriptValue* value);
    // Whether the value is a number kind, whose copy is its 16 bytes.
    bool IsPlainNumber() const
    {
        constexpr uint32_t NUMBER_KINDS = (1u << 0) | (1u << 7) | (1u << 10) | (1u << 13);
        const uint32_t k = kind & VALUE_KIND_MASK;
        return k < 32u && ((NUMBER_KINDS >> k) & 1u) != 0;
    }

    // Conversions of one value (errors go through VM_RuntimeError).
    static bool ToBool(const ScriptValue* value);
    static int32_t ToInt32(const ScriptValue* value);
    static int64_t ToInt64(const ScriptValue* value);
    static double ToReal(const ScriptValue* value);
    static uintptr_t ToPointer(const ScriptValue* value);

    // Element references for compiled code.
    static ScriptValue* ElementRef(ScriptValue* value, int32_t index);
    static ScriptValue* ArrayElementForWrite(ScriptValue* value, int32_t index);

    // In-place operators.
    static void AddAssign(ScriptValue* a, const ScriptValue* b);
    static void AddAssignInt(ScriptValue* a, int32_t b);
    static void AddAssignReal(ScriptValue* a, double b);
    static void SubAssign(ScriptValue* a, const ScriptValue* b);
    static void MulAssign(ScriptValue* a, const ScriptValue* b);
    static void DivAssign(ScriptValue* a, const ScriptValue* b);
};
static_assert(sizeof(ScriptValue) == 16, "ScriptValue is 16 bytes");
static_assert(std::is_trivially_copyable_v<ScriptValue>, "ScriptValue is plain data");
static_assert(std::is_trivially_default_constructible_v<ScriptValue>, "ScriptValue is plain data");

inline void ScriptValue::CopyConstruct(ScriptValue* dst, const ScriptValue* src)
{
    if (src->IsPlainNumber())
    {
        *dst = *src;
        return;
    }
    CopyConstructGeneral(dst, src);
}

inline ScriptValue* ScriptValue::Assign(ScriptValue* dst, const ScriptValue* src)
{
    // Over a value that holds nothing to release, a number is simply stored.
    if (src->IsPlainNumber() && !dst->IsOwningKind())
    {
        *dst = *src;
        return dst;
    }
    return AssignGeneral(dst, src);
}

// Reference counts change atomically; the fall to zero and the free that follows stay
// under the reference-count lock.
using RefCount = std::atomic<int32_t>;
static_assert(RefCount::is_always_lock_free, "reference counts are lock-free atomics");

struct SharedString
{
    char* text;        // NUL-terminated UTF-8 copy in a MemoryManager block, or null
    RefCount refCount;
    int32_t length;    // bytes before the NUL, 0 for a null text

    static void DecRef(SharedString* record);
};

struct ArrayRow
{
    int32_t length;
    ScriptValue* values;
};

// The value an array belongs to (null: none; writes through any other value copy first).
// The collector's thread may clear it while releasing a value it frees, so every access is
// atomic; no ordering beyond the reference count's is needed.
class ArrayOwner
{
  public:
    operator ScriptValue*() const { return m_value.load(std::memory_order_relaxed); }
    ArrayOwner& operator=(ScriptValue* value)
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    // Becomes the value when the array has no owner.
    void SetIfNone(ScriptValue* value) { Replace(nullptr, value); }
    // Becomes `to` when `from` is the owner (null: the owner is cleared).
    void Replace(ScriptValue* from, ScriptValue* to)
    {
        // A plain load first: the common case (another owner) then costs no locked instruction.
        if (m_value.load(std::memory_order_relaxed) == from)
            m_value.compare_exchange_strong(from, to, std::memory_order_relaxed);
    }

  private:
    std::atomic<ScriptValue*> m_value;
};

struct ValueArray
{
    RefCount refCount;
    ArrayRow* rows;
    ArrayOwner owner;
    uint32_t printMark;
    int32_t rowCount;
};

// Index-error state shared with the variable access.
struct ArrayIndexError
{
    bool pending;
    int32_t row;
    int32_t column;
    int32_t rowCount;
    int32_t rowLength; // -1 when the requested row does not exist
};
extern ArrayIndexError ArrayIndexErrorState;

// ---- Value construction and strings ----------------------------------------------------
inline void ScriptValue_SetReal(ScriptValue* v, double d)
{
    v->real = d;
    v->flags = 0;
    v->kind = static_cast<uint32_t>(ValueKind::Real);
}
inline void ScriptValue_SetInt32(ScriptValue* v, int32_t i)
{
    v->i64 = 0;
    v->i32 = i;
    v->flags = 0;
    v->kind = static_cast<uint32_t>(ValueKind::Int32);
}
inline void ScriptValue_SetInt64(ScriptValue* v, int64_t i)
{
    v->i64 = i;
    v->flags = 0;
    v->kind = static_cast<uint32_t>(ValueKind::Int64);
}
inline void ScriptValue_SetBool(ScriptValue* v, bool b)
{
    v->real = b ? 1.0 : 0.0;
    v->flags = 0;
    v->kind = static_cast<uint32_t>(ValueKind::Bool);
}
inline void ScriptValue_SetUndefined(ScriptValue* v)
{
    v->i64 = 0;
    v->flags = 0;
    v->kind = static_cast<uint32_t>(ValueKind::Undefined);
}
inline void ScriptValue_SetKind(ScriptValue* v, ValueKind k)
{
    v->i64 = 0;
    v->flags = 0;
    v->kind = static_cast<uint32_t>(k);
}
// Releases what the value holds and leaves it undefined.
inline void ScriptValue_Release(ScriptValue* v)
{
    if (v->IsOwningKind()) ScriptValue::Free(v);
    ScriptValue_SetUndefined(v);
}

void ScriptValue_MakeString(ScriptValue* value, const char* text);
void ScriptValue_MakeStringLen(ScriptValue* value, const char* text, size_t length);
void ScriptValue_AssignString(ScriptValue* value, const char* text);
const char* ScriptValue_GetStringText(const ScriptValue* value);
char* Text_Duplicate(const char* text);
SharedString* SharedString_Create(const char* text, size_t length);
// A new record whose text of the given length the caller fills (the NUL is written).
SharedString* SharedString_CreateForFill(size_t length);
// Fills `dest` with `count` copies of the `length` bytes of `text` (text must not overlap dest).
void Text_FillRepeated(char* dest, const char* text, size_t length, size_t count);
void SharedString_Release(SharedString* record);
inline void SharedString_AddRef(SharedString* record)
{
    if (record) record->refCount.fetch_add(1, std::memory_order_relaxed);
}

// ---- Saved form ---------------------------------------------------------------------------
void ScriptValue_Serialise(const ScriptValue* value, IBuffer* buffer);
// Reads a saved value; false (the value left undefined) when the bytes are malformed.
bool ScriptValue_Deserialise(ScriptValue* value, IBuffer* buffer);
void Buffer_WriteInt(IBuffer* buffer, int32_t value);

// ---- Arrays -------------------------------------------------------------------------------
ValueArray* ValueArray_Create(ScriptValue* owner);
ValueArray* ValueArray_Copy(const ValueArray* array, ScriptValue* newOwner);
// Drops the holder's reference (and ownership) under the reference-count lock; the last
// reference frees the elements and the array. True when the array was freed.
bool ValueArray_Release(ValueArray* array, const ScriptValue* holder);
// While the remote debugger's server is open every array made is recorded until it is freed,
// so that the array handles the debugger names can be checked before use.
void ValueArray_SetTracking(bool on);
bool ValueArray_IsLive(const ValueArray* array);
void ValueArray_Untrack(const ValueArray* array);
bool ScriptValue_GetElement(ScriptValue* out, ScriptValue* source, int32_t index);
void ScriptValue_SetElement(ScriptValue* destination, const ScriptValue* newValue, int32_t index);
void ValueArray_SetElement(ScriptValue* arrayValue, const ScriptValue* newValue, int32_t index);
// The same at an explicit row and column (a column past the packed index's stride included).
void ValueArray_SetRowElement(ScriptValue* arrayValue, const ScriptValue* newValue, int32_t row, int32_t column);
ScriptValue* ScriptValue_ArrayElementPtr(ScriptValue* value, int32_t index);
inline int32_t ArrayIndex_Row(int32_t packed) { return packed / ARRAY_ROW_STRIDE; }
inline int32_t ArrayIndex_Column(int32_t packed) { return packed % ARRAY_ROW_STRIDE; }

// ---- Conversion and text ------------------------------------------------------------------
// A real truncated toward zero to 32 bits the way the processor converts: NaN and values
// outside the range give INT32_MIN.
int32_t Real_TruncToInt32(double d);
// A real truncated toward zero to 32 bits, saturating: NaN gives 0, values beyond the range
// the nearest end.
int32_t Real_SaturateToInt32(double d);
// The text form of a real: a whole number within the 64-bit range as that integer, NaN as
// "NaN", anything else with two decimals. Writes at most size bytes (NUL included) and
// returns the length the whole text has (512 bytes always hold it).
int Real_FormatText(double d, char* out, size_t size);
bool String_ParseReal(const char* text, double* out);
bool String_ParseInt(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);
bool String_ParseBool(const char* text, bool* out);
const char* ScriptValue_KindName(const ScriptValue* value);

void ScriptValue_AppendText(char** cursor, char** start, size_t* capacity, const ScriptValue* value);
void TextBuffer_Append(char** cursor, char** start, size_t* capacity, const char* text);
// The whole text of a value in a new MemoryManager block (the caller frees it).
char* ScriptValue_ToText(const ScriptValue* value);

bool Arg_GetBool(const ScriptValue* args, int n);
float Arg_GetFloat(const ScriptValue* args, int n);
// Every kind; Arg_GetInt32 takes the common real in line and hands the rest to it.
int32_t Arg_GetInt32Any(const ScriptValue* args, int n);
inline int32_t Arg_GetInt32(const ScriptValue* args, int n)
{
    const ScriptValue* a = &args[n];
    // A real within the 64-bit range: truncated toward zero, its low 32 bits (NaN fails the test).
    if (a->Kind() == ValueKind::Real && a->real >= -9223372036854775808.0 && a->real < 9223372036854775808.0)
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(a->real))));
    return Arg_GetInt32Any(args, n);
}
int64_t Arg_GetInt64(const ScriptValue* args, int n);
uintptr_t Arg_GetPointer(const ScriptValue* args, int n);
double Arg_GetReal(const ScriptValue* args, int n);
const char* Arg_GetString(const ScriptValue* args, int n);
uint32_t Arg_GetUint32(const ScriptValue* args, int n);

void* ScratchBuffer_Alloc(size_t size);
// Whether the scratch space handed out anything since its last reset; the reset of one that
// did not has nothing to free or rewind (built-in calls reset it after each call).
extern bool ScratchBuffer_Touched;
void ScratchBuffer_ResetTouched();
inline void ScratchBuffer_Reset()
{
    if (ScratchBuffer_Touched) ScratchBuffer_ResetTouched();
}
// Keeps the scratch texts handed out so far while a script runs in the middle of a built-in's
// work (a script object's toString called to make an argument's text): the resets made by the
// script's frames and the built-ins it calls rewind the scratch space only to where it stood
// when the hold began, until the hold ends. Holds nest.
class ScratchBufferHold
{
  public:
    ScratchBufferHold();
    ~ScratchBufferHold();
    ScratchBufferHold(const ScratchBufferHold&) = delete;
    ScratchBufferHold& operator=(const ScratchBufferHold&) = delete;

  private:
    void* m_outerBlock;
    size_t m_outerUsed;
    bool m_outerActive;
};
void* CodeMain_Alloc(size_t size);
void* CodeMain_Realloc(void* block, size_t size);
void CodeMain_Free(void* block);
char* Int_ToTextRadix(int32_t value, char* buffer, int radix);
const char* Debug_GetCallstackText();

// ---- Operators and comparison -------------------------------------------------------------
extern double MathEpsilon;

int ScriptValue_Compare(const ScriptValue* a, const ScriptValue* b, double epsilon, int report);
void ScriptValue_ReportBadOperands(const char* op, const ScriptValue* a, const ScriptValue* b);
void String_Repeat(ScriptValue* a, const ScriptValue* b);

void ScriptValue_Add_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b);
void ScriptValue_Add_ValueInt(ScriptValue* r, const ScriptValue* a, int32_t b);
void ScriptValue_Add_ValueReal(ScriptValue* r, const ScriptValue* a, double b);
void ScriptValue_Add_IntValue(ScriptValue* r, int32_t a, const ScriptValue* b);
void ScriptValue_Add_RealValue(ScriptValue* r, double a, const ScriptValue* b);
void ScriptValue_Add_FloatValue(ScriptValue* r, float a, const ScriptValue* b);
void ScriptValue_Sub_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b);
void ScriptValue_Sub_ValueInt(ScriptValue* r, const ScriptValue* a, int32_t b);
void ScriptValue_Sub_ValueReal(ScriptValue* r, const ScriptValue* a, double b);
void ScriptValue_Sub_IntValue(ScriptValue* r, int32_t a, const ScriptValue* b);
void ScriptValue_Sub_RealValue(ScriptValue* r, double a, const ScriptValue* b);
void ScriptValue_Mul_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b);
void ScriptValue_Mul_ValueInt(ScriptValue* r, const ScriptValue* a, int32_t b);
void ScriptValue_Mul_ValueReal(ScriptValue* r, const ScriptValue* a, double b);
void ScriptValue_Mul_IntValue(ScriptValue* r, int32_t a, const ScriptValue* b);
void ScriptValue_Mul_RealValue(ScriptValue* r, double a, const ScriptValue* b);
void ScriptValue_Div_ValueValue(ScriptValue* r, const ScriptValue* a, const ScriptValue* b);
void ScriptValue_Div_ValueReal(ScriptValue* r, const ScriptValue* a, double b);
void ScriptValue_Div_RealValue(ScriptValue* r, double a, const ScriptValue* b);

// A growable text that values are appended to (string concatenation and messages).
struct StringBuilder
{
    char* data = nullptr;
    size_t capacity = 0;
    size_t length = 0;

    StringBuilder() = default;
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    void Append(const char* text);
    void Append(const char* text, size_t n);
    static void AppendValue(StringBuilder* builder, const ScriptValue* value);
    const char* Text() const { return data ? data : ""; }
};
