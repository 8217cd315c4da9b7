// RegExp objects of a load with the object runtime: construction and its errors, exec's match
// arrays in byte offsets, test and lastIndex, replacement with texts and functions, and the
// console lines of failed searches.
#include <gtest/gtest.h>

#include <string>

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
void RegExpTestReturnsUndefined(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetUndefined(r);
}
void RegExpTestReturnsTwoAndAHalf(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(r, 2.5);
}
// Returns the match position, the argument before the subject.
void RegExpTestReturnsThePosition(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue_SetReal(r, argc >= 2 ? args[argc - 2].real : -1);
}
// Returns the text of group 1 (the argument after the whole match) in brackets; "<none>" when
// that argument is not a text.
void RegExpTestReturnsGroupOne(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* text = argc >= 2 ? ScriptValue_GetStringText(&args[1]) : nullptr;
    ScriptValue_MakeString(r, text ? (std::string("[") + text + "]").c_str() : "<none>");
}

// try { t_replace_in_try() } catch (e) { caught = e }: the catch block starts at byte 56.
const std::string REGEXP_REPLACE_IN_TRY =
    AsmTryCatch("main", "    call.i t_replace_in_try 0\n    popz.v", 56);

// What t_replace_in_try replaces in: its String object and RegExp, and the calls its native
// replacement function has had.
ScriptValue s_regExpTestSubject{}, s_regExpTestPattern{};
int s_regExpTestReplacementCalls = 0;
void RegExpTestCountsReplacements(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ++s_regExpTestReplacementCalls;
    ScriptValue_MakeString(r, "y");
}
// A replacement function that counts its call and throws a TypeError.
void RegExpTestThrowsFromTheReplacement(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    ++s_regExpTestReplacementCalls;
    JS_ThrowTypeError("thrown by the replacement");
}
// The replacement function's native (the counting one unless a test chooses another), and the
// kind of the result replace left.
BuiltinFunction s_regExpTestReplacementNative = RegExpTestCountsReplacements;
uint32_t s_regExpTestResultKind = 0;
// The built-in a script calls: String.prototype.replace on the subject with the pattern and
// the replacement function.
void F_t_replace_in_try(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue replace, function;
    JS_GetProperty(JS_StringPrototype, &replace, "replace");
    JS_NewBuiltinFunction(&function, s_regExpTestReplacementNative, 0);
    ScriptValue args[] = {s_regExpTestPattern, function};
    ScriptValue_SetUndefined(r);
    JS_CallValue(s_regExpTestSubject.obj, r, &replace, 2, args);
    s_regExpTestResultKind = r->kind;
}

class RegExpObjects : public StandardObjectsTest
{
  protected:
    ScriptValue Make(const char* pattern, const char* flags = nullptr)
    {
        if (!flags) return New(Global("RegExp"), {Text(pattern)});
        return New(Global("RegExp"), {Text(pattern), Text(flags)});
    }
    ScriptValue Exec(const ScriptValue& regexp, const char* subject)
    {
        return CallOn(regexp, "exec", {Text(subject)});
    }
    // The elements of a match array as texts ("undefined" for undefined).
    std::vector<std::string> Elements(const ScriptValue& array)
    {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(LengthOf(array)); ++i)
        {
            const ScriptValue e = Element(array, i);
            out.push_back(e.Is(ValueKind::Undefined) ? "undefined" : TextOf(e));
        }
        return out;
    }
    std::string Replace(const char* subject, const ScriptValue& regexp, const ScriptValue& replacement)
    {
        return TextOf(CallOn(New(Global("String"), {Text(subject)}), "replace", {regexp, replacement}));
    }
};

class RegExpReplaceInTry : public RegExpObjects
{
  protected:
    void SetUp() override
    {
        int32_t id = -1;
        if (!Function_Find("t_replace_in_try", &id))
            Function_Add("t_replace_in_try", F_t_replace_in_try, 0, false);
        Load(REGEXP_REPLACE_IN_TRY);
    }
    void TearDown() override
    {
        ScriptValue_InitUnset(&s_regExpTestSubject);
        ScriptValue_InitUnset(&s_regExpTestPattern);
        s_regExpTestReplacementNative = RegExpTestCountsReplacements;
        s_regExpTestResultKind = 0;
        RegExpObjects::TearDown();
    }
};
} // namespace

TEST_F(RegExpObjects, AnEmptyRegExpMatchesTheEmptyTextAtZero)
{
    const ScriptValue r = New(Global("RegExp"));
    EXPECT_EQ(TextOf(Get(r, "source")), "");
    for (const char* flag : {"global", "ignoreCase", "multiline"})
        EXPECT_EQ(Get(r, flag).real, 0.0) << flag;
    EXPECT_EQ(Get(r, "lastIndex").real, 0.0);
    const ScriptValue m = Exec(r, "");
    ASSERT_TRUE(JS_IsArray(&m));
    EXPECT_EQ(Get(m, "index").real, 0.0);
    EXPECT_EQ(Elements(m), std::vector<std::string>{""});
    EXPECT_EQ(TakeException(), "");
}

TEST_F(RegExpObjects, ConstructionErrors)
{
    const ScriptValue twice = Make("x", "gg");
    EXPECT_EQ(TakeException(), "SyntaxError: malformed flags in RegExp");
    EXPECT_EQ(Get(twice, "global").real, 1.0); // construction went on with the flags as read
    Make("x", "x");
    EXPECT_EQ(TakeException(), "SyntaxError: malformed flags in RegExp");
    const ScriptValue global = Make("x", "g");
    New(Global("RegExp"), {global, Text("i")});
    EXPECT_EQ(TakeException(), "TypeError: flags is not undefined at RegExp construction");
    const ScriptValue copy = New(Global("RegExp"), {global});
    const ScriptValue called = Call(Global("RegExp"), nullptr, {global});
    for (const ScriptValue* made : {&copy, &called})
    {
        EXPECT_NE(made->obj, global.obj);
        EXPECT_EQ(TextOf(Get(*made, "source")), "x");
        EXPECT_EQ(Get(*made, "global").real, 1.0);
    }
    // A pattern or flags argument without a text (an object without valueOf or toString).
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    New(Global("RegExp"), {noText});
    EXPECT_EQ(TakeException(), "TypeError: Could not convert pattern argument to a string in new RegExp");
    // The construction ends there: the RegExp it leaves has no pattern and no properties.
    const ScriptValue unmade = New(Global("RegExp"), {Text("x"), noText});
    EXPECT_EQ(TakeException(), "TypeError: Could not convert flags argument to a string in new RegExp");
    ASSERT_TRUE(unmade.Is(ValueKind::Object));
    EXPECT_EQ(Get(unmade, "source").kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Get(unmade, "lastIndex").kind, VALUE_KIND_UNSET);
    Make("(");
    const std::string error = TakeException();
    EXPECT_EQ(error.rfind("SyntaxError: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("SyntaxError: ").size());
}

TEST_F(RegExpObjects, ExecGivesByteOffsetsAndSetsLastIndex)
{
    const ScriptValue b = Make("b");
    const ScriptValue m = Exec(b, "abc");
    EXPECT_EQ(Elements(m), std::vector<std::string>{"b"});
    EXPECT_EQ(Get(m, "index").real, 1.0);
    EXPECT_EQ(TextOf(Get(m, "input")), "abc");
    EXPECT_EQ(Get(b, "lastIndex").real, 2.0); // written although not global

    const ScriptValue either = Make("(a)|(b)");
    EXPECT_EQ(Elements(Exec(either, "b")), (std::vector<std::string>{"b", "", "b"}));
    EXPECT_EQ(Elements(Exec(either, "a")), (std::vector<std::string>{"a", "a", "undefined"}));

    // One two-byte character: '.' takes its first byte, '$' stands after both.
    const ScriptValue dot = Exec(Make("."), "\xC3\xA9");
    EXPECT_EQ(TextOf(Element(dot, 0)), "\xC3");
    EXPECT_EQ(Get(Exec(Make("$"), "\xC3\xA9"), "index").real, 2.0);

    const ScriptValue none = Exec(b, "xyz");
    EXPECT_TRUE(none.Is(ValueKind::Null));
    EXPECT_EQ(Get(b, "lastIndex").real, 0.0);
}

TEST_F(RegExpObjects, TheCaseAndMultilineFlagsChangeWhatMatches)
{
    // 'm' lets '^' match after a line feed, 'i' matches either case; without them neither
    // pattern matches (index -1: null).
    const struct
    {
        const char* pattern;
        const char* flags;
        const char* subject;
        double index;
    } rows[] = {
        {"^b", "m", "a\nb", 2.0},
        {"^b", "", "a\nb", -1.0},
        {"B", "i", "ab", 1.0},
        {"B", "", "ab", -1.0},
    };
    for (const auto& row : rows)
    {
        const ScriptValue m = Exec(Make(row.pattern, row.flags), row.subject);
        if (row.index < 0)
        {
            EXPECT_TRUE(m.Is(ValueKind::Null)) << row.pattern << "/" << row.flags;
            continue;
        }
        ASSERT_TRUE(JS_IsArray(&m)) << row.pattern << "/" << row.flags;
        EXPECT_EQ(Get(m, "index").real, row.index) << row.pattern << "/" << row.flags;
    }
}

TEST_F(RegExpObjects, AFailedSearchIsTriedAgainFromEachLaterStart)
{
    // Where a pattern depends on the start offset (\G) or cuts the library's own walk over the
    // later starts short (a backtracking verb), a later start can match after an earlier fails.
    const struct
    {
        const char* pattern;
        const char* subject;
        const char* match;
        double index;
    } rows[] = {
        {"x|\\Ga", "ba", "a", 1.0},
        {"a+(*COMMIT)b", "aac ab", "ab", 4.0},
    };
    for (const auto& row : rows)
    {
        const ScriptValue m = Exec(Make(row.pattern), row.subject);
        ASSERT_TRUE(m.Is(ValueKind::Object)) << row.pattern;
        EXPECT_EQ(Elements(m), std::vector<std::string>{row.match}) << row.pattern;
        EXPECT_EQ(Get(m, "index").real, row.index) << row.pattern;
    }
}

TEST_F(RegExpObjects, ExecOfAMatchWithMoreGroupsThanItsVectorHoldsGivesUndefinedElements)
{
    // exec's vector holds the whole match and 32 groups: a match that sets group 33 still
    // counts, with its index and lastIndex, but every element is undefined. test counts it too.
    std::string pattern, subject;
    for (int i = 0; i < 33; ++i)
    {
        pattern += "(a)";
        subject += "a";
    }
    const ScriptValue regexp = Make(pattern.c_str());
    const ScriptValue m = Exec(regexp, ("b" + subject).c_str());
    ASSERT_TRUE(m.Is(ValueKind::Object));
    EXPECT_EQ(Elements(m), std::vector<std::string>(34, "undefined"));
    EXPECT_EQ(Get(m, "index").real, 1.0);
    EXPECT_EQ(Get(regexp, "lastIndex").real, 34.0);
    EXPECT_EQ(CallOn(regexp, "test", {Text(subject.c_str())}).real, 1.0);
    // With 32 groups every pair fits: each element is the text its group matched.
    const ScriptValue fits = Exec(Make(pattern.substr(3).c_str()), subject.c_str());
    std::vector<std::string> matched(33, "a");
    matched[0] = subject.substr(1);
    EXPECT_EQ(Elements(fits), matched);
}

TEST_F(RegExpObjects, ExecAndTestWantARegExpAndASubjectWithAText)
{
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    ScriptValue plain;
    JS_NewPlainObject(&plain);
    for (const char* method : {"exec", "test"})
    {
        // On an object that is no RegExp.
        const ScriptValue onPlain = Call(Get(ObjectValue(JS_RegExpPrototype), method), plain.obj, {Text("a")});
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << method;
        EXPECT_TRUE(onPlain.Is(ValueKind::Undefined)) << method;
        // With a subject that gives no text.
        const ScriptValue regexp = Make("a", "g");
        const ScriptValue noSubject = CallOn(regexp, method, {noText});
        EXPECT_EQ(TakeException(), "TypeError: Could not convert pattern argument to a string in new RegExp")
            << method;
        EXPECT_TRUE(noSubject.Is(ValueKind::Undefined)) << method;
        EXPECT_EQ(Get(regexp, "lastIndex").real, 0.0) << method;
    }
}

TEST_F(RegExpObjects, TestLeavesLastIndexAlone)
{
    trap.console.Clear();
    const ScriptValue a = Make("a", "g");
    for (int i = 0; i < 2; ++i)
    {
        const ScriptValue r = CallOn(a, "test", {Text("aa")});
        EXPECT_TRUE(r.Is(ValueKind::Bool) && r.real == 1.0);
        EXPECT_EQ(Get(a, "lastIndex").real, 0.0);
    }
    EXPECT_EQ(CallOn(a, "test", {Text("b")}).real, 0.0);
    // A match and a plain non-match write nothing to the console.
    EXPECT_EQ(trap.console.Text(), "");
}

TEST_F(RegExpObjects, ReplacementTexts)
{
    EXPECT_EQ(Replace("aaaa", Make("(a).", "g"), Text("X")), "XX");
    EXPECT_EQ(Replace("abc", Make("x", "g"), Text("y")), "abc");
    EXPECT_EQ(Replace("abc", Make("x"), Text("y")), "abc");
    EXPECT_EQ(Replace("abc", Make("b"), Text("[$`|$&|$'|$$|$1|$]")), "a[a|b|c|$||$]c");
    // "$10": group 10 with 11 pairs, nothing with exactly 10, group 1 and '0' with fewer.
    EXPECT_EQ(Replace("abcdefghijk", Make("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)"), Text("$10")), "j");
    EXPECT_EQ(Replace("abcdefghij", Make("(a)(b)(c)(d)(e)(f)(g)(h)(i)"), Text("<$10>")), "<>j");
    EXPECT_EQ(Replace("ab", Make("(a)"), Text("$10")), "a0b");
    // A "$" that ends the replacement is copied as it is.
    EXPECT_EQ(Replace("abc", Make("b"), Text("$")), "a$c");
    EXPECT_EQ(Replace("abc", Make("b"), Text("<$&$")), "a<b$c");
    // A replacement without a text: TypeError, and no result.
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    const ScriptValue failed = CallOn(New(Global("String"), {Text("abc")}), "replace", {Make("b"), noText});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_TRUE(failed.Is(ValueKind::Undefined)) << failed.kind;

    std::string subject(150, 'a');
    const ScriptValue global = Make("a", "g");
    const std::string replaced = Replace(subject.c_str(), global, Text("b"));
    EXPECT_EQ(replaced, std::string(100, 'b') + std::string(50, 'a'));
    EXPECT_EQ(Get(global, "lastIndex").real, 0.0);
    // An empty match moves the next search on by one.
    EXPECT_EQ(Replace("ab", Make("x*", "g"), Text("-")), "-a-b-");
}

TEST_F(RegExpObjects, ReplacementFunctions)
{
    ScriptValue undefinedFunction, realFunction;
    JS_NewBuiltinFunction(&undefinedFunction, RegExpTestReturnsUndefined, 0);
    JS_NewBuiltinFunction(&realFunction, RegExpTestReturnsTwoAndAHalf, 0);
    EXPECT_EQ(Replace("abc", Make("b"), realFunction), "a2.50c");
    ScriptValue positionFunction;
    JS_NewBuiltinFunction(&positionFunction, RegExpTestReturnsThePosition, 0);
    EXPECT_EQ(Replace("abcb", Make("b", "g"), positionFunction), "a1c3");
    // A group that took no part in the match, before one that did, is passed as the empty text.
    ScriptValue groupFunction;
    JS_NewBuiltinFunction(&groupFunction, RegExpTestReturnsGroupOne, 0);
    EXPECT_EQ(Replace("abc", Make("(x)?(b)"), groupFunction), "a[]c");
    EXPECT_EQ(Replace("axbc", Make("(x)?(b)"), groupFunction), "a[x]c");
    trap.Next();
    Replace("abc", Make("b"), undefinedFunction);
    EXPECT_NE(trap.LastReport().find("unable to add undefined to a string"), std::string::npos) << trap.LastReport();
}

TEST_F(RegExpObjects, PrototypeSearchesReportANullPattern)
{
    trap.console.Clear();
    const ScriptValue prototype = ObjectValue(JS_RegExpPrototype);
    ASSERT_NE(prototype.obj, nullptr);
    const ScriptValue r = CallOn(prototype, "exec", {Text("abc")});
    EXPECT_TRUE(r.Is(ValueKind::Null));
    EXPECT_TRUE(trap.console.Contains("PCRE_ERROR_NULL error\n")) << trap.console.Text();
}

TEST_F(RegExpObjects, ToStringWritesFlagsInOrder)
{
    EXPECT_EQ(TextOf(CallOn(Make("x"), "toString")), "/x/");
    EXPECT_EQ(TextOf(CallOn(Make("x", "mig"), "toString")), "/x/gim");
    Call(Get(ObjectValue(JS_RegExpPrototype), "toString"), Global("Object").obj);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}

TEST_F(RegExpObjects, CatastrophicBacktrackingEndsAsAFailedSearch)
{
    trap.console.Clear();
    const std::string subject = std::string(40, 'a') + "!";
    const ScriptValue r = Exec(Make("(a+)+$"), subject.c_str());
    EXPECT_TRUE(r.Is(ValueKind::Null));
    EXPECT_TRUE(trap.console.Contains("unkown error\n")) << trap.console.Text();
}

// A pattern that has searched a few hundred KB runs as machine code from then on; its results
// stay the interpreter's: matches, groups and lastIndex over a long text, and a search whose
// machine code runs out of its own stack is decided by the interpreter (here a match).
TEST_F(RegExpObjects, LongSearchesKeepTheInterpretersResults)
{
    trap.console.Clear();
    std::string words;
    for (int i = 0; i < 40000; ++i)
        words += "w" + std::to_string(i % 10) + "x ";
    const ScriptValue digits = Make("w(\\d)x", "g");
    const ScriptValue subject = Text(words.c_str());
    for (int i = 0; i < 40000; i += 9999)
    {
        ScriptValue at = Real(i * 4.0);
        JS_Put(digits.obj, &at, "lastIndex", false);
        const ScriptValue m = CallOn(digits, "exec", {subject});
        ASSERT_TRUE(JS_IsArray(&m)) << i;
        EXPECT_EQ(Get(m, "index").real, i * 4.0);
        EXPECT_EQ(Elements(m),
                  (std::vector<std::string>{"w" + std::to_string(i % 10) + "x", std::to_string(i % 10)}));
        EXPECT_EQ(Get(digits, "lastIndex").real, i * 4.0 + 3);
    }
    const ScriptValue pieces = CallOn(New(Global("String"), {subject}), "split", {Make("\\d")});
    ASSERT_EQ(LengthOf(pieces), 40001.0);
    EXPECT_EQ(TextOf(Element(pieces, 0)), "w");
    EXPECT_EQ(TextOf(Element(pieces, 39999)), "x w");
    EXPECT_EQ(TextOf(Element(pieces, 40000)), "x ");

    std::string alternating;
    for (int i = 0; i < 300000; ++i)
        alternating += (i & 1) ? 'b' : 'a';
    alternating += 'c';
    const ScriptValue m = Exec(Make("(a|b)*c"), alternating.c_str());
    ASSERT_TRUE(JS_IsArray(&m));
    EXPECT_EQ(Get(m, "index").real, 0.0);
    EXPECT_EQ(Elements(m), (std::vector<std::string>{alternating, "b"}));
    EXPECT_EQ(trap.console.Text(), "");
    EXPECT_EQ(TakeException(), "");
}

// A frozen RegExp keeps lastIndex read-only: the match's write of it throws, and the
// replacement ends there, in a script's try block the catch taking the TypeError, without
// calling the replacement function.
TEST_F(RegExpReplaceInTry, AFrozenRegExpsReplacementCallsNoFunction)
{
    for (const char* flags : {"g", ""})
    {
        SCOPED_TRACE(flags);
        s_regExpTestSubject = New(Global("String"), {Text("xx")});
        s_regExpTestPattern = Make("x", flags);
        Call(Member("Object", "freeze"), nullptr, {s_regExpTestPattern});
        s_regExpTestReplacementCalls = 0;
        const ScriptValue nothing = Undefined();
        Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + Code_Variable_FindGlobal("caught"), ARRAY_INDEX_NONE,
                            &nothing);
        ScriptValue r = bytecode->Run("main");
        ScriptValue_Release(&r);
        EXPECT_EQ(s_regExpTestReplacementCalls, 0);
        ScriptValue caught = bytecode->Global("caught");
        ASSERT_TRUE(caught.Is(ValueKind::Object));
        EXPECT_EQ(TextOf(Get(caught, "name")), "TypeError");
        ScriptValue_Release(&caught);
        EXPECT_FALSE(JS_Exception.unwinding);
    }
}

// A replacement function that throws, in a script's try block: the replacement ends at its
// first call, the catch takes the function's error and replace gives no result, whether the
// pattern is a RegExp (global or not) or a text.
TEST_F(RegExpReplaceInTry, AReplacementFunctionThatThrowsEndsTheReplacement)
{
    s_regExpTestReplacementNative = RegExpTestThrowsFromTheReplacement;
    for (int pattern = 0; pattern < 3; ++pattern)
    {
        SCOPED_TRACE(pattern);
        s_regExpTestSubject = New(Global("String"), {Text("xx")});
        s_regExpTestPattern = pattern == 0 ? Make("x", "g") : pattern == 1 ? Make("x") : Text("x");
        s_regExpTestReplacementCalls = 0;
        s_regExpTestResultKind = 0;
        const ScriptValue nothing = Undefined();
        Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + Code_Variable_FindGlobal("caught"), ARRAY_INDEX_NONE,
                            &nothing);
        ScriptValue r = bytecode->Run("main");
        ScriptValue_Release(&r);
        EXPECT_EQ(s_regExpTestReplacementCalls, 1);
        EXPECT_EQ(s_regExpTestResultKind, static_cast<uint32_t>(ValueKind::Undefined));
        ScriptValue caught = bytecode->Global("caught");
        ASSERT_TRUE(caught.Is(ValueKind::Object));
        EXPECT_EQ(TextOf(Get(caught, "name")), "TypeError");
        EXPECT_EQ(TextOf(Get(caught, "message")), "thrown by the replacement");
        ScriptValue_Release(&caught);
        EXPECT_FALSE(JS_Exception.unwinding);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    }
}
