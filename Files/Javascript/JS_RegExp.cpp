// JS_RegExp: the RegExp constructor and prototype, the PCRE2 adapter, the search loop and
// the replacement engine.
#include "Files/Javascript/JS_RegExp.h"

// Compiles script regular expressions with PCRE2, searches text with them and builds replaced
// strings from the matches. The constructor stores a compiled pattern in an internal slot of the
// script object, and every search fetches it back through JS_RegExp_Pattern and runs it through
// JS_RegExp_Search. exec and test share their opening steps, while replacement first collects
// match records and then expands them into a builder. Offsets are byte positions in the subject,
// and the state carried between searches is the script-visible lastIndex. PCRE2 needs the code
// unit width defined before its header is included.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <string>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/JS_Standard.h"
#include "Files/Support/Support_Console.h"


// ---- The PCRE2 adapter ------------------------------------------------------------------------

namespace
{
// The threshold is 262144 bytes, summed over the searches of one pattern. With a 100 KB subject
// searched from 0, the sum is 204800 after two calls and 307200 in the third, which compiles
// before it runs.
constexpr int64_t JIT_AFTER_BYTES = 256 << 10;
} // namespace

// The pattern owns both PCRE2 blocks. The two free functions accept null, so an object whose match
// data could not be created is destroyed the same way.
JS_RegExpPattern::~JS_RegExpPattern()
{
    pcre2_match_data_free(static_cast<pcre2_match_data*>(matchData));
    pcre2_code_free(static_cast<pcre2_code*>(code));
}

// Gives the caller a new pattern to own, or null with a NUL-terminated message in error; on
// success error is left untouched. The pattern text ends at its first NUL.
JS_RegExpPattern* JS_RegExpPattern::Compile(const char* pattern, bool ignoreCase, bool multiline,
                                            std::vector<char>* error)
{
    // The script dialect's escapes (\u, \x, \U as a letter), an empty class [] that matches
    // nothing and back references to unset groups that match the empty text.
    uint32_t options = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF;
    if (ignoreCase) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, options,
                                     &errorCode, &errorOffset, nullptr);
    if (!code)
    {
        // The buffer is sized before the call because PCRE2 writes into it directly. A negative
        // result means an unknown code or a message that did not fit, and the fixed text then
        // replaces whatever was written.
        error->assign(256, '\0');
        if (pcre2_get_error_message(errorCode, reinterpret_cast<PCRE2_UCHAR*>(error->data()), error->size()) < 0)
            std::strcpy(error->data(), "unknown error");
        return nullptr;
    }
    auto* made = new JS_RegExpPattern();
    made->code = code;
    uint32_t captures = 0;
    // The count leaves out the whole match: "(a)(b)" gives 2, so exec makes its array one longer
    // than this.
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    made->captureCount = static_cast<int32_t>(captures);
    uint32_t all = 0;
    // These are the options after compilation, not just those passed in: PCRE2 adds PCRE2_ANCHORED
    // itself when a pattern can match only at the start, such as "^a" without multiline.
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &all);
    // A failed search is tried again from each later start (see the header) where the pattern
    // is anchored, reads the start offset (\G) or may have a backtracking verb: "(*" anywhere,
    // a text that is no verb only costing the retries.
    made->anchored = (all & PCRE2_ANCHORED) != 0 || std::strstr(pattern, "\\G") || std::strstr(pattern, "(*");
    // Every group gets its pair: the match data holds the whole match and all groups.
    made->matchData = pcre2_match_data_create_from_pattern(code, nullptr);
    return made;
}

// Returns the number of offset pairs on a match, otherwise one of the JS_PCRE codes, which callers
// recognise as zero or below. offsets is written on a match alone. The match data is reused by
// every search of this pattern, so the results are copied out before returning.
int JS_RegExpPattern::Match(const char* subject, int32_t length, int32_t start, std::vector<int32_t>* offsets) const
{
    auto* data = static_cast<pcre2_match_data*>(matchData);
    if (!code || !data) return JS_PCRE_NULL;
    auto* compiled = static_cast<pcre2_code*>(code);
    if (!jitTried && length > start)
    {
        // Compiling to machine code costs about as much as interpreting a few hundred KB of
        // searching, so only a pattern that has searched that much gets it (a pattern the
        // compiler cannot take keeps the interpreter).
        searched += length - start;
        // The test comes after this call's bytes are added, so the search that crosses the
        // threshold already uses the machine code if compiling succeeds.
        if (searched >= JIT_AFTER_BYTES)
        {
            // Set before the attempt and whatever its outcome, so a pattern that cannot be
            // compiled is not tried again on each search.
            jitTried = true;
            jitOn = pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0;
        }
    }
    const auto run = [&](uint32_t options)
    {
        return pcre2_match(compiled, reinterpret_cast<PCRE2_SPTR>(subject), static_cast<PCRE2_SIZE>(length),
                           static_cast<PCRE2_SIZE>(start), options, data, nullptr);
    };
    int rc = run(0);
    // The machine code has its own stack and counts its match limit its own way: a failure
    // other than no match is the interpreter's to decide, as every search without it is.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH && jitOn) rc = run(PCRE2_NO_JIT);
    if (rc > 0)
    {
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
        // rc is one more than the highest group that took part, so groups after it have no pair at
        // all, while a skipped group before it reads as -1. For "(a)|(b)", the subject "b" gives
        // rc 3 and {0,1,-1,-1,0,1}; the subject "a" gives rc 2 and {0,1,0,1}.
        offsets->resize(static_cast<size_t>(rc) * 2);
        for (int i = 0; i < rc * 2; ++i)
            (*offsets)[static_cast<size_t>(i)] = vector[i] == PCRE2_UNSET ? -1 : static_cast<int32_t>(vector[i]);
        return rc;
    }
    // Zero would mean an offset vector too small for the groups; match data sized from the pattern
    // rules that out, and the default case would take it.
    switch (rc)
    {
    case PCRE2_ERROR_NOMATCH: return JS_PCRE_NOMATCH;
    case PCRE2_ERROR_NULL: return JS_PCRE_NULL;
    case PCRE2_ERROR_BADOPTION: return JS_PCRE_BADOPTION;
    case PCRE2_ERROR_BADMAGIC: return JS_PCRE_BADMAGIC;
    case PCRE2_ERROR_INTERNAL: return JS_PCRE_UNKNOWN_NODE;
    case PCRE2_ERROR_NOMEMORY: return JS_PCRE_NOMEMORY;
    default: return JS_PCRE_OTHER;
    }
}

// ---- Shared pieces --------------------------------------------------------------------------------

namespace
{
void RegExpSetText(ScriptValue* result, const char* text, size_t length)
{
    // The new string is made before the old result is released, so text may point into the string
    // that result still holds.
    ScriptValue made;
    ScriptValue_MakeStringLen(&made, text, length);
    ScriptValue_Release(result);
    *result = made;
}

// The pointer is borrowed from the value and stays usable only while the value keeps its string.
// Callers can scan it without a null check.
const char* RegExpTextOf(const ScriptValue* value)
{
    const char* text = ScriptValue_GetStringText(value);
    return text ? text : "";
}

// A property read with getters as an int32 (0 when absent) or a bool (false when absent). The
// value read (a getter's result included) is released once converted.
int32_t RegExpReadInt(TBObjectBase* object, const char* name)
{
    // The read may run a getter, hence the held form, which leaves the caller a value to release.
    // An absent or undefined value has nothing to release, so the early return skips that step.
    ScriptValue v;
    JS_GetPropertyValueHeld(object, &v, name);
    if (v.kind == VALUE_KIND_UNSET || v.Is(ValueKind::Undefined)) return 0;
    const int32_t n = Arg_GetInt32(&v, 0);
    ScriptValue_Release(&v);
    return n;
}

bool RegExpReadBool(TBObjectBase* object, const char* name)
{
    ScriptValue v;
    JS_GetPropertyValueHeld(object, &v, name);
    if (v.kind == VALUE_KIND_UNSET) return false;
    const bool b = Arg_GetBool(&v, 0);
    ScriptValue_Release(&v);
    return b;
}

// throwFlag decides whether a refused write raises an exception. The searches pass true when
// recording a match's end and false when resetting lastIndex to 0.
void RegExpPutReal(TBObjectBase* object, const char* name, double d, bool throwFlag)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    JS_Put(object, &v, name, throwFlag);
}

// Builds the flags from the object's properties rather than from the compiled options, in the
// fixed order g, i, m: a RegExp made with "mg" yields "gm".
std::string RegExpFlagText(TBObjectBase* object)
{
    std::string flags;
    if (RegExpReadBool(object, "global")) flags += 'g';
    if (RegExpReadBool(object, "ignoreCase")) flags += 'i';
    if (RegExpReadBool(object, "multiline")) flags += 'm';
    return flags;
}

// The text of a value for a RegExp built-in: 0 done (out owns a string), 2 an exception is
// unwinding, 1 thrown here with the message.
int RegExpToText(ScriptValue* out, const ScriptValue* value, const char* message)
{
    ScriptValue_SetUndefined(out);
    const int code = JS_ToString(out, value);
    // Code 2 already has an exception in flight, so throwing here as well would replace it. Either
    // nonzero code tells the caller to stop.
    if (code == 1) JS_ThrowTypeError(message);
    return code;
}
} // namespace

// Counts bytes, matching the offsets PCRE2 reports, and gives 0 for anything that is not a string
// with text.
int32_t JS_TextByteLength(const ScriptValue* value)
{
    if (!value->Is(ValueKind::String) || !value->str || !value->str->text) return 0;
    return value->str->length;
}

// Returns null unless the slot holds an owned pointer. The class name alone does not promise a
// pattern: JS_RegExp_Init gives the prototype the class "RegExp" but sets no pattern slot on it.
const JS_RegExpPattern* JS_RegExp_Pattern(const TBObjectBase* object)
{
    const ScriptValue* cell = JS_FindInternalSlot(object, JS_SLOT_REGEXP);
    if (!cell || !cell->Is(ValueKind::Pointer) || !(cell->flags & JS_PROP_OWNED)) return nullptr;
    // The constructor stored the pointer as a COwnedObject, so it must be cast back to that type
    // first; going straight from void* to the derived type could give a wrong address.
    return static_cast<const JS_RegExpPattern*>(static_cast<COwnedObject*>(cell->ptr));
}

bool JS_IsRegExp(const ScriptValue* value)
{
    return value->Is(ValueKind::Object) && JS_HasClass(value->obj, "RegExp");
}

// Searches from start and passes on Match's result. A start that is negative or beyond length
// counts as no match, even without a pattern, while start equal to length is still tried because
// an empty match can lie at the end.
int JS_RegExp_Search(const TBObjectBase* regexp, const char* subject, int32_t length, int32_t start,
                     std::vector<int32_t>* offsets)
{
    const JS_RegExpPattern* pattern = JS_RegExp_Pattern(regexp);
    while (start >= 0 && start <= length)
    {
        if (!pattern) return JS_PCRE_NULL;
        const int rc = pattern->Match(subject, length, start, offsets);
        // A match or a real error ends the search at once; no match is the one result that may be
        // retried.
        if (rc != JS_PCRE_NOMATCH) return rc;
        // The library has tried every later start already; only a pattern tied to its start
        // offset can match from a later one.
        if (!pattern->anchored) return JS_PCRE_NOMATCH;
        // Example: "\Gb" on "ab" from 0 fails at 0, then matches from 1 with offsets {1,2}.
        ++start;
    }
    return JS_PCRE_NOMATCH;
}

void JS_RegExp_ReportError(int code, bool forSearch)
{
    const char* text = nullptr;
    switch (code)
    {
    // A plain failure to match is an ordinary outcome and prints nothing.
    case JS_PCRE_NOMATCH: return;
    case JS_PCRE_NULL: text = "PCRE_ERROR_NULL error\n"; break;
    case JS_PCRE_BADOPTION: text = "PCRE_ERROR_BADOPTION error\n"; break;
    case JS_PCRE_BADMAGIC: text = "PCRE_ERROR_BADMAGIC error\n"; break;
    case JS_PCRE_UNKNOWN_NODE: text = "PCRE_ERROR_UNKNOWN_NODE error\n"; break;
    case JS_PCRE_NOMEMORY: text = "PCRE_ERROR_NOMEMORY error\n"; break;
    // forSearch affects the wording of this fallback line alone. exec, test and
    // JS_RegExp_MatchFrom pass false.
    default: text = forSearch ? "unknown error\n" : "unkown error\n"; break;
    }
    DebugConsole->Printf("%s", text);
}

// ---- Construction ---------------------------------------------------------------------------------

void JS_RegExp_Construct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue patternArg, flagsArg;
    ScriptValue_SetUndefined(&patternArg);
    ScriptValue_SetUndefined(&flagsArg);
    // These are plain copies of the caller's values without a reference of their own, so no path
    // below releases them.
    if (argc >= 1 && args) patternArg = args[0];
    if (argc >= 2 && args) flagsArg = args[1];

    ScriptValue made;
    TBObjectBase* object = ScriptValue_NewObject(&made);
    JS_InitClassObject(object, "RegExp", JS_RegExpPrototype);
    // The result holds the new object from here on, so that it stays reachable.
    ScriptValue_Release(result);
    *result = made;

    ScriptValue patternText, flagsText;
    ScriptValue_SetUndefined(&patternText);
    ScriptValue_SetUndefined(&flagsText);
    // Copying a RegExp recompiles it from its source and flag properties instead of sharing the
    // compiled pattern, so each object owns its own. Flags may not be given along with it.
    if (JS_IsRegExp(&patternArg))
    {
        if (!flagsArg.Is(ValueKind::Undefined))
        {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return;
        }
        ScriptValue source;
        JS_GetPropertyValueHeld(patternArg.obj, &source, "source");
        // A source property that is not a string counts as an empty pattern.
        ScriptValue_MakeString(&patternText, source.Is(ValueKind::String) ? RegExpTextOf(&source) : "");
        ScriptValue_Release(&source);
        ScriptValue_MakeString(&flagsText, RegExpFlagText(patternArg.obj).c_str());
    }
    else
    {
        if (patternArg.Is(ValueKind::Undefined))
            ScriptValue_MakeString(&patternText, "");
        else if (RegExpToText(&patternText, &patternArg, "Could not convert pattern argument to a string in new RegExp"))
            return;
        if (flagsArg.Is(ValueKind::Undefined))
            ScriptValue_MakeString(&flagsText, "");
        else if (RegExpToText(&flagsText, &flagsArg, "Could not convert flags argument to a string in new RegExp"))
        {
            // patternText already owns a string when the flags fail to convert, so this exit has
            // to release it.
            ScriptValue_Release(&patternText);
            return;
        }
    }

    bool global = false, ignoreCase = false, multiline = false, malformed = false;
    for (const char* p = RegExpTextOf(&flagsText); *p; ++p)
    {
        // Each letter is accepted once. In "gig" the second g finds its flag already set, and in
        // "gx" the x has no flag, so both are malformed.
        bool* flag = *p == 'g' ? &global : *p == 'i' ? &ignoreCase : *p == 'm' ? &multiline : nullptr;
        if (!flag || *flag)
            malformed = true;
        else
            *flag = true;
    }
    ScriptValue_Release(&flagsText);
    if (malformed) JS_ThrowSyntaxError("malformed flags in RegExp");

    std::vector<char> error;
    JS_RegExpPattern* pattern = JS_RegExpPattern::Compile(RegExpTextOf(&patternText), ignoreCase, multiline, &error);
    if (!pattern)
    {
        ScriptValue_Release(&patternText);
        JS_ThrowSyntaxError(error.data());
        return;
    }
    // The slot takes ownership of the pattern. Any earlier content is released before being
    // overwritten, and JS_PROP_OWNED is also the mark that JS_RegExp_Pattern checks before it
    // trusts the pointer.
    ScriptValue* cell = JS_InternalSlot(object, JS_SLOT_REGEXP);
    ScriptValue_Release(cell);
    cell->ptr = static_cast<COwnedObject*>(pattern);
    cell->kind = static_cast<uint32_t>(ValueKind::Pointer);
    cell->flags = JS_PROP_OWNED;

    // The source and flags get no attributes, whereas lastIndex is writable because the searches
    // move it. Changing a flag property would not recompile the pattern.
    object->AddValue("source", &patternText, 0);
    ScriptValue_Release(&patternText);
    object->AddBool("global", global, 0);
    object->AddBool("ignoreCase", ignoreCase, 0);
    object->AddBool("multiline", multiline, 0);
    object->AddReal("lastIndex", 0.0, JS_PROP_WRITABLE);
}

// ---- exec, test, toString ----------------------------------------------------------------------------

namespace
{
// The pairs that exec's offset vector of 100 integers has room for (two thirds of it).
constexpr int REGEXP_EXEC_PAIRS = 33;

// Steps shared by exec and test: the subject text (owned by subject) and the search start.
bool RegExpBegin(CInstance* self, int argc, ScriptValue* args, TBObjectBase** regexp, ScriptValue* subject,
                 int32_t* start)
{
    *regexp = JS_Self(self);
    if (!JS_HasClass(*regexp, "RegExp"))
    {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    // The subject is converted before lastIndex is read, because the conversion can run script
    // that changes lastIndex.
    if (RegExpToText(subject, JS_Arg(args, argc, 0), "Could not convert pattern argument to a string in new RegExp"))
        return false;
    // lastIndex is read even for a RegExp that is not global, so its getter would run either way;
    // the value then gives way to 0.
    const int32_t lastIndex = RegExpReadInt(*regexp, "lastIndex");
    *start = RegExpReadBool(*regexp, "global") ? lastIndex : 0;
    return true;
}
} // namespace

void JS_RegExp_exec(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    TBObjectBase* regexp = nullptr;
    ScriptValue subject;
    int32_t start = 0;
    // When this returns false an exception has been raised, result is untouched and subject holds
    // nothing to release.
    if (!RegExpBegin(self, argc, args, &regexp, &subject, &start)) return;
    const char* text = RegExpTextOf(&subject);
    const int32_t length = JS_TextByteLength(&subject);
    std::vector<int32_t> offsets;
    const int rc = JS_RegExp_Search(regexp, text, length, start, &offsets);
    if (rc <= 0)
    {
        JS_RegExp_ReportError(rc, false);
        // A failed search rewinds lastIndex, global or not, so the next global exec starts from
        // the beginning.
        RegExpPutReal(regexp, "lastIndex", 0.0, false);
        ScriptValue_Release(&subject);
        ScriptValue_Release(result);
        ScriptValue_SetKind(result, ValueKind::Null);
        return;
    }
    RegExpPutReal(regexp, "lastIndex", offsets[1], true);
    const int32_t captures = JS_RegExp_Pattern(regexp)->captureCount;
    // exec's vector holds the whole match and 32 groups: a match that sets a later group
    // counts with no pair, so every element is undefined.
    const int pairs = rc > REGEXP_EXEC_PAIRS ? 0 : rc;
    ScriptValue_Release(result);
    JS_NewArray(result, nullptr, nullptr, captures + 1, nullptr);
    TBObjectBase* array = result->obj;
    array->AddReal("index", offsets[0], JS_PROP_ALL);
    array->AddValue("input", &subject, JS_PROP_ALL);
    // The array covers every group of the pattern, not just those with pairs. A group after the
    // last one set is undefined and a skipped earlier one is an empty string: "(a)|(b)" gives "b",
    // "", "b" for "b", but "a", "a", undefined for "a".
    for (int32_t k = 0; k <= captures; ++k)
    {
        ScriptValue key, element;
        ScriptValue_SetReal(&key, k);
        if (k >= pairs)
            ScriptValue_SetUndefined(&element);
        else if (offsets[2 * k] < 0)
            ScriptValue_MakeString(&element, "");
        else
            ScriptValue_MakeStringLen(&element, text + offsets[2 * k],
                                      static_cast<size_t>(offsets[2 * k + 1] - offsets[2 * k]));
        JS_SetIndexed(result, &key, &element);
        ScriptValue_Release(&element);
    }
    // subject has to live until here, since text points into its string and the elements are cut
    // from it.
    ScriptValue_Release(&subject);
}

void JS_RegExp_test(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Starts where exec would but writes no lastIndex, so repeated tests of a global RegExp search
    // from the same place until something else moves it.
    TBObjectBase* regexp = nullptr;
    ScriptValue subject;
    int32_t start = 0;
    if (!RegExpBegin(self, argc, args, &regexp, &subject, &start)) return;
    const char* text = RegExpTextOf(&subject);
    std::vector<int32_t> offsets;
    const int rc = JS_RegExp_Search(regexp, text, JS_TextByteLength(&subject), start, &offsets);
    // Only a failed search has a console line; a match is a positive pair count.
    if (rc <= 0) JS_RegExp_ReportError(rc, false);
    ScriptValue_Release(&subject);
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, rc > 0);
}

void JS_RegExp_toString(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    TBObjectBase* regexp = JS_Self(self);
    if (!JS_HasClass(regexp, "RegExp"))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // Works from the properties, not the compiled pattern: source "a+" with global and multiline
    // set gives "/a+/gm", and a source that is not a string gives an empty middle.
    ScriptValue source;
    JS_GetPropertyValueHeld(regexp, &source, "source");
    std::string text = "/";
    text += source.Is(ValueKind::String) ? RegExpTextOf(&source) : "";
    ScriptValue_Release(&source);
    text += "/";
    text += RegExpFlagText(regexp);
    RegExpSetText(result, text.data(), text.size());
}

// Returns the end offset of the match, or -1 when there is none. An empty match at the start
// returns 0, so callers must test for a negative value.
int32_t JS_RegExp_MatchFrom(TBObjectBase* regexp, const char* subject, int32_t length,
                            std::vector<int32_t>* offsets, int32_t* pairCount, int32_t start)
{
    const int rc = JS_RegExp_Search(regexp, subject, length, start, offsets);
    if (rc > 0)
    {
        // This write can raise an exception although the match succeeded; the end offset is still
        // returned, so a caller that loops has to check for unwinding itself.
        RegExpPutReal(regexp, "lastIndex", (*offsets)[1], true);
        *pairCount = rc;
        return (*offsets)[1];
    }
    JS_RegExp_ReportError(rc, false);
    RegExpPutReal(regexp, "lastIndex", 0.0, false);
    return -1;
}

// ---- Replacement ------------------------------------------------------------------------------------

namespace
{
// Matches beyond this many are still searched for but not recorded, so their text is copied
// unchanged. Replacing /a/g with "b" in 150 letters a gives 100 b and then 50 a.
constexpr size_t REGEXP_MAX_RECORDS = 100;

// The pair must be below record.pairs. An unset group (-1) or an empty one adds nothing.
void RegExpAppendPair(StringBuilder* builder, const char* subject, const JS_RegExpMatchRecord& record, int32_t pair)
{
    const int32_t from = record.offsets[static_cast<size_t>(2 * pair)];
    const int32_t to = record.offsets[static_cast<size_t>(2 * pair + 1)];
    if (from >= 0 && to > from) builder->Append(subject + from, static_cast<size_t>(to - from));
}

// Expands the $ forms in one pass from left to right. Inserted text goes straight to the builder
// and is not scanned again, so a $ that comes from the subject stays literal.
void RegExpExpandText(StringBuilder* builder, const char* replacement, const char* subject, int32_t length,
                      int32_t prefixStart, const JS_RegExpMatchRecord& record)
{
    const int32_t matchStart = record.offsets[0];
    const int32_t matchEnd = record.offsets[1];
    for (const char* p = replacement; *p;)
    {
        if (*p != '$')
        {
            const char* run = p;
            while (*p && *p != '$')
                ++p;
            builder->Append(run, static_cast<size_t>(p - run));
            continue;
        }
        // Reading one past the $ is within the text, since at worst it is the terminating NUL,
        // which has its own case below.
        const char next = p[1];
        if (next == '$')
        {
            builder->Append("$", 1);
            p += 2;
        }
        else if (next == '&')
        {
            RegExpAppendPair(builder, subject, record, 0);
            p += 2;
        }
        else if (next == '`')
        {
            // The text before the match runs from prefixStart, not from the end of the previous
            // match, so it can include parts that were already replaced.
            if (matchStart > prefixStart)
                builder->Append(subject + prefixStart, static_cast<size_t>(matchStart - prefixStart));
            p += 2;
        }
        else if (next == '\'')
        {
            if (length > matchEnd) builder->Append(subject + matchEnd, static_cast<size_t>(length - matchEnd));
            p += 2;
        }
        else if (next >= '0' && next <= '9')
        {
            int32_t pair = next - '0';
            p += 2;
            // A second digit is taken only when the match has ten pairs or more. With 3 pairs
            // "$12" is group 1 followed by a literal 2; with 11 pairs "$10" is group 10. "$0"
            // gives the whole match, and a number without a pair gives nothing.
            if (record.pairs >= 10 && *p >= '0' && *p <= '9')
            {
                pair = pair * 10 + (*p - '0');
                ++p;
            }
            if (pair < record.pairs) RegExpAppendPair(builder, subject, record, pair);
        }
        else if (next == '\0')
        {
            builder->Append("$", 1);
            ++p;
        }
        else
        {
            // An unrecognised form such as "$x" is kept as written, both characters.
            builder->Append(p, 2);
            p += 2;
        }
    }
}

// Calls the replacement function for one record; false when it left an exception pending.
bool RegExpCallReplacement(StringBuilder* builder, const ScriptValue* function, const ScriptValue* subject,
                           const JS_RegExpMatchRecord& record)
{
    const char* text = RegExpTextOf(subject);
    // The arguments are the pairs, the match offset and the whole subject. With 3 pairs, args[0]
    // to args[2] are texts, args[3] is the byte offset and args[4] the subject.
    std::vector<ScriptValue> args(static_cast<size_t>(record.pairs) + 2);
    for (int32_t i = 0; i < record.pairs; ++i)
    {
        const int32_t from = record.offsets[static_cast<size_t>(2 * i)];
        const int32_t to = record.offsets[static_cast<size_t>(2 * i + 1)];
        if (from >= 0 && to >= from)
            ScriptValue_MakeStringLen(&args[static_cast<size_t>(i)], text + from, static_cast<size_t>(to - from));
        else
            ScriptValue_MakeString(&args[static_cast<size_t>(i)], "");
    }
    ScriptValue_SetReal(&args[static_cast<size_t>(record.pairs)], record.offsets[0]);
    // The subject gets a counted copy because the loop after the call releases every argument
    // alike.
    ScriptValue::CopyConstruct(&args[static_cast<size_t>(record.pairs) + 1], subject);
    ScriptValue called;
    ScriptValue_SetUndefined(&called);
    const int code = JS_CallValue(GlobalObject, &called, function, static_cast<int>(args.size()), args.data());
    for (ScriptValue& v : args)
        ScriptValue_Release(&v);
    if (code == 2)
    {
        ScriptValue_Release(&called);
        return false;
    }
    StringBuilder::AppendValue(builder, &called);
    ScriptValue_Release(&called);
    return true;
}
} // namespace

bool JS_RegExp_ExpandReplacement(StringBuilder* builder, CInstance*, bool isFunction, const ScriptValue* replacement,
                                 const ScriptValue* subject, int32_t prefixStart, const JS_RegExpMatchRecord* records,
                                 int32_t count)
{
    const char* text = RegExpTextOf(subject);
    const int32_t length = JS_TextByteLength(subject);
    const char* replacementText = isFunction ? "" : RegExpTextOf(replacement);
    // copied marks how far the subject has been carried over. Records must be in ascending order
    // and not overlap. For "a1b2" with the digits replaced by "#", the records {1,2} and {3,4}
    // append "a", "#", "b", "#", and no tail is left.
    int32_t copied = prefixStart;
    for (int32_t k = 0; k < count; ++k)
    {
        const JS_RegExpMatchRecord& record = records[k];
        if (record.offsets[0] > copied)
            builder->Append(text + copied, static_cast<size_t>(record.offsets[0] - copied));
        if (isFunction)
        {
            // Stopping here leaves a partly filled builder, which JS_RegExp_Replace discards
            // without touching result.
            if (!RegExpCallReplacement(builder, replacement, subject, record)) return false;
        }
        else
            RegExpExpandText(builder, replacementText, text, length, prefixStart, record);
        copied = record.offsets[1];
    }
    if (length > copied) builder->Append(text + copied, static_cast<size_t>(length - copied));
    return true;
}

void JS_RegExp_Replace(ScriptValue* result, CInstance* self, CInstance*, TBObjectBase* regexp,
                       const ScriptValue* subject, const ScriptValue* replacement)
{
    const bool global = RegExpReadBool(regexp, "global");
    const bool isFunction = JS_IsCallable(replacement);
    ScriptValue replacementText;
    ScriptValue_SetUndefined(&replacementText);
    if (!isFunction)
    {
        // The replacement is converted once, before any search, and the same text serves every
        // match.
        const int code = JS_ToString(&replacementText, replacement);
        if (code == 2) return;
        if (code == 1)
        {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    const char* text = RegExpTextOf(subject);
    const int32_t length = JS_TextByteLength(subject);
    std::vector<JS_RegExpMatchRecord> records;
    JS_RegExpMatchRecord record;
    if (!global)
    {
        // Without the global flag the search starts at 0 and ignores lastIndex, and one record at
        // most is kept.
        if (JS_RegExp_MatchFrom(regexp, text, length, &record.offsets, &record.pairs, 0) >= 0)
            records.push_back(std::move(record));
    }
    else
    {
        RegExpPutReal(regexp, "lastIndex", 0.0, false);
        int32_t start = 0;
        for (;;)
        {
            const int32_t end = JS_RegExp_MatchFrom(regexp, text, length, &record.offsets, &record.pairs, start);
            if (end < 0 || JS_Exception.unwinding) break;
            // The record is copied, not moved, because the next search fills the same one again.
            if (records.size() < REGEXP_MAX_RECORDS) records.push_back(record);
            start = end == start ? end + 1 : end;
        }
    }
    // A match's write of lastIndex throws where the RegExp keeps it read-only (a frozen one):
    // the replacement ends with that exception, nothing called and no result written.
    if (JS_Exception.unwinding)
    {
        ScriptValue_Release(&replacementText);
        return;
    }
    if (records.empty())
    {
        // Without a match the result is the subject itself. It is copied before result is
        // released, in case result held the last reference to it.
        ScriptValue copy;
        ScriptValue::CopyConstruct(&copy, subject);
        ScriptValue_Release(&replacementText);
        ScriptValue_Release(result);
        *result = copy;
        return;
    }
    StringBuilder builder;
    const bool done = JS_RegExp_ExpandReplacement(&builder, self, isFunction, isFunction ? replacement : &replacementText,
                                                  subject, 0, records.data(), static_cast<int32_t>(records.size()));
    ScriptValue_Release(&replacementText);
    if (done) RegExpSetText(result, builder.Text(), builder.length);
}

// ---- Set-up ---------------------------------------------------------------------------------------

void JS_RegExp_Init()
{
    // JS_ObjectPrototype and GlobalObject must exist before this runs, and it must run before any
    // RegExp is constructed, since the constructor uses JS_RegExpPrototype.
    ScriptValue prototypeValue, constructorValue;
    TBObjectBase* prototype = ScriptValue_NewObject(&prototypeValue);
    JS_InitClassObject(prototype, "RegExp", JS_ObjectPrototype);
    JS_RegExpPrototype = prototype;
    JS_AddBuiltinFunction(prototype, "toString", JS_RegExp_toString, 0, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    JS_AddBuiltinFunction(prototype, "exec", JS_RegExp_exec, 1, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    JS_AddBuiltinFunction(prototype, "test", JS_RegExp_test, 1, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    CScriptRef* constructor = JS_NewBuiltinFunction(&constructorValue, JS_RegExp_Construct, 2);
    // The same function serves both a plain call and new, so RegExp("a") also creates a fresh
    // object.
    constructor->constructHook = JS_RegExp_Construct;
    prototype->AddObject("constructor", constructor, 0);
    JS_SetInternalSlotObject(constructor, JS_SLOT_PROTOTYPE, prototype, JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    GlobalObject->AddObject("RegExp", constructor, 0);
}
