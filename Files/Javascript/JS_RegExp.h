// JS_RegExp: RegExp objects of the object runtime over PCRE2 (8-bit code units, no UTF mode:
// patterns and subjects are the bytes of the UTF-8 texts), the search loop that exec, test,
// search and the replacement share, and the replacement engine of String.prototype.replace.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Javascript/JS_Object.h"

class CInstance;
class TBObjectBase;
struct ScriptValue;
struct StringBuilder;

// Internal slot of a RegExp object that owns its compiled pattern.
constexpr int32_t JS_SLOT_REGEXP = 2;

// Search results in the numbering the runtime reports (matches are the pair count, > 0).
constexpr int JS_PCRE_NOMATCH = -1;
constexpr int JS_PCRE_NULL = -2;
constexpr int JS_PCRE_BADOPTION = -3;
constexpr int JS_PCRE_BADMAGIC = -4;
constexpr int JS_PCRE_UNKNOWN_NODE = -5;
constexpr int JS_PCRE_NOMEMORY = -6;
constexpr int JS_PCRE_OTHER = -100; // match limit, depth limit and every other failure

// The adapter over PCRE2: one compiled pattern with match data sized to its groups, owned by
// the RegExp object through an owned pointer value.
class JS_RegExpPattern : public COwnedObject
{
  public:
    ~JS_RegExpPattern() override;
    // A compiled pattern, or null with the library's error text in *error.
    static JS_RegExpPattern* Compile(const char* pattern, bool ignoreCase, bool multiline, std::vector<char>* error);
    // One search from start: the pair count (1 + the highest group that took part) with the
    // offsets in pairs (-1 for a group that did not take part), or a JS_PCRE_ code.
    int Match(const char* subject, int32_t length, int32_t start, std::vector<int32_t>* offsets) const;

    void* code = nullptr;      // pcre2_code
    void* matchData = nullptr; // pcre2_match_data
    int32_t captureCount = 0;
    // A failed search from one position also fails from every later one unless the pattern
    // is anchored at its start offset, matches the start offset itself (\G) or has a
    // backtracking verb that can end the library's own walk over the later starts: set for
    // those, whose searches are then tried again from each later start.
    bool anchored = false;
    // Bytes searched so far: a pattern that has seen enough text gets machine code once.
    mutable int64_t searched = 0;
    mutable bool jitTried = false;
    mutable bool jitOn = false;
};

// The byte length of a text value: its record's length, without a scan (0 for no text).
int32_t JS_TextByteLength(const ScriptValue* value);

// The compiled pattern of a RegExp object, or null (no RegExp, or one that never compiled).
const JS_RegExpPattern* JS_RegExp_Pattern(const TBObjectBase* object);
bool JS_IsRegExp(const ScriptValue* value);
// One search with the runtime's rules for the pattern of the object (null pattern reports
// JS_PCRE_NULL): from start, moving on while nothing matched, until start passes length.
int JS_RegExp_Search(const TBObjectBase* regexp, const char* subject, int32_t length, int32_t start,
                     std::vector<int32_t>* offsets);
// The console line of a failed search result; search's own wording when forSearch.
void JS_RegExp_ReportError(int code, bool forSearch);

void JS_RegExp_Construct(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_exec(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_test(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_toString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The end of the first match from start (lastIndex written), or -1 (lastIndex 0).
int32_t JS_RegExp_MatchFrom(TBObjectBase* regexp, const char* subject, int32_t length,
                            std::vector<int32_t>* offsets, int32_t* pairCount, int32_t start);

// What the replacement engine keeps of one match.
struct JS_RegExpMatchRecord
{
    int32_t pairs = 0;
    std::vector<int32_t> offsets; // start and end of each pair (-1 when it took no part)
};
void JS_RegExp_Replace(ScriptValue* result, CInstance* self, CInstance* other, TBObjectBase* regexp,
                       const ScriptValue* subject, const ScriptValue* replacement);
// Appends the replaced text; false when a replacement function left an exception pending.
bool JS_RegExp_ExpandReplacement(StringBuilder* builder, CInstance* self, bool isFunction,
                                 const ScriptValue* replacement, const ScriptValue* subject, int32_t prefixStart,
                                 const JS_RegExpMatchRecord* records, int32_t count);
