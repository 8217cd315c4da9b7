// String objects of a load with the object runtime: index properties over UTF-16 units,
// surrogates and multi-byte text, fromCharCode, the searching, slicing and splitting methods,
// replacement with a text pattern, trim, byte-order comparison and case mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Javascript/JS_Standard.h"
#include "tests/support/TestStandardObjects.h"

namespace
{
void StringTestReturnsX(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_MakeString(r, "x");
}

void StringTestReturnsZz(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_MakeString(r, "zz");
}

// Answers the position a replacement function is given (its second argument).
void StringTestReturnsPosition(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ScriptValue_SetReal(r, argc >= 2 ? args[1].real : -1.0);
}

// A lastIndex accessor that always answers 0 and keeps nothing written to it.
void StringTestAnswersZero(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(r, 0);
}
void StringTestKeepsNothing(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

class StringObjects : public StandardObjectsTest
{
  protected:
    ScriptValue Str(const char* text) { return New(Global("String"), {Text(text)}); }
    ScriptValue On(const char* text, const char* method, std::vector<ScriptValue> args = {})
    {
        return CallOn(Str(text), method, std::move(args));
    }
    std::string TextFrom(const char* text, const char* method, std::vector<ScriptValue> args = {})
    {
        return TextOf(On(text, method, std::move(args)));
    }
    std::vector<std::string> Pieces(const ScriptValue& array)
    {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(LengthOf(array)); ++i)
            out.push_back(TextOf(Element(array, i)));
        return out;
    }
    std::string FromCodes(std::vector<ScriptValue> codes)
    {
        return TextOf(Call(Member("String", "fromCharCode"), nullptr, std::move(codes)));
    }
};
} // namespace

TEST_F(StringObjects, IndexPropertiesAreTheDecimalNamesOfTheUnits)
{
    const ScriptValue s = Str("abc");
    EXPECT_EQ(Get(s, "length").real, 3.0);
    EXPECT_EQ(TextOf(Get(s, "1")), "b");
    EXPECT_EQ(Get(s, "01").kind, VALUE_KIND_UNSET);
    EXPECT_EQ(Get(s, "-1").kind, VALUE_KIND_UNSET);
    EXPECT_TRUE(Get(s, "5").Is(ValueKind::Undefined));
    // Enumeration lists the indices (in the variable map's order).
    std::vector<std::string> keys = Pieces(Call(Member("Object", "keys"), nullptr, {s}));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(TextOf(Call(Global("String"), nullptr)), "");
    EXPECT_EQ(TextOf(CallOn(New(Global("String"), {Undefined()}), "toString")), "undefined");
    Call(Member("String", "fromCharCode"), nullptr); // no argument: the empty text
    Call(Get(ObjectValue(JS_StringPrototype), "toString"), JS_StringPrototype);
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
}

TEST_F(StringObjects, UnitsOfSurrogatesAndMultiByteText)
{
    EXPECT_EQ(TextFrom("abc", "charAt", {Real(5)}), "");
    EXPECT_EQ(On("abc", "charCodeAt", {Real(5)}).real, 0.0);
    const char* grin = "\xF0\x9F\x98\x80"; // U+1F600
    EXPECT_EQ(Get(Str(grin), "length").real, 2.0);
    EXPECT_EQ(On(grin, "charCodeAt", {Real(0)}).real, 0xD83D);
    EXPECT_EQ(On(grin, "charCodeAt", {Real(1)}).real, 0xDE00);
    EXPECT_EQ(TextFrom(grin, "slice", {Real(0), Real(1)}), "\xED\xA0\xBD");
    EXPECT_EQ(TextFrom(grin, "slice", {Real(0), Real(2)}), grin);
    const char* cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8"; // "При"
    EXPECT_EQ(TextFrom(cyrillic, "charAt", {Real(1)}), "\xD1\x80");
    EXPECT_EQ(On(cyrillic, "charCodeAt", {Real(2)}).real, 0x438);
    EXPECT_EQ(TextOf(Get(Str(cyrillic), "0")), "\xD0\x9F");
}

TEST_F(StringObjects, TheUnitsEndAtACodePointOfZeroWrittenInTwoBytes)
{
    // The two bytes C0 80 decode to the code point 0, which ends the text's units as the
    // terminating byte does.
    const char* text = "a\xC0\x80"
                       "b";
    EXPECT_EQ(Get(Str(text), "length").real, 1.0);
    EXPECT_EQ(On(text, "indexOf", {Text("b")}).real, -1.0);
    EXPECT_EQ(TextOf(Get(Str(text), "0")), "a");
    EXPECT_TRUE(Get(Str(text), "1").Is(ValueKind::Undefined));
}

TEST_F(StringObjects, FromCharCodeWritesUnitsAsUtf8)
{
    const struct
    {
        std::vector<double> codes;
        std::string expected;
    } cases[] = {
        {{65, 0, 66}, "A"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xE000, 65}, "\xEE\x80\x80" "A"},
        {{0xD83D, 0xE000}, "\xEE\x80\x80"}, // a unit past the low surrogates joins nothing
        {{-1}, "\xEF\xBF\xBF"},
        {{127}, "\x7F"},
        {{0x7FF}, "\xDF\xBF"},
        {{0xD83D}, "\xED\xA0\xBD"},
        {{0xD83D, 65}, "A"},
        {{65.9}, "A"}, // truncated toward zero
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double d : c.codes)
            args.push_back(Real(d));
        EXPECT_EQ(FromCodes(args), c.expected) << c.codes.size() << " units from " << c.codes[0];
    }
    // The text ends at a unit of zero in its stored length too: a pattern, which reads the
    // stored bytes, finds nothing after it.
    const ScriptValue cut = Call(Member("String", "fromCharCode"), nullptr, {Real(65), Real(0), Real(66)});
    EXPECT_TRUE(CallOn(New(Global("RegExp"), {Text("B")}), "exec", {cut}).Is(ValueKind::Null));
}

TEST_F(StringObjects, SearchingAndSlicingPositions)
{
    EXPECT_EQ(On("abcabc", "lastIndexOf", {Text("a"), Real(-5)}).real, -1.0);
    EXPECT_EQ(On("abcabc", "lastIndexOf", {Text("a")}).real, 3.0);
    EXPECT_EQ(On("abc", "lastIndexOf", {Text("")}).real, 3.0);
    EXPECT_EQ(On("abcabc", "lastIndexOf", {Text("a"), Real(2)}).real, 0.0); // found at the very start
    EXPECT_EQ(On("abc", "indexOf", {Text(""), Real(10)}).real, 3.0);
    EXPECT_EQ(On("abc", "indexOf", {Text(""), Real(-3)}).real, 0.0);
    EXPECT_EQ(On("abcabc", "indexOf", {Text("c"), Real(3)}).real, 5.0);
    EXPECT_EQ(On("abc", "indexOf", {Text("d")}).real, -1.0);
    EXPECT_EQ(TextFrom("abc", "slice", {Real(INFINITY)}), "abc");
    EXPECT_EQ(TextFrom("abcdef", "slice", {Real(-2)}), "ef");
    EXPECT_EQ(TextFrom("abcdef", "slice", {Real(1), Real(-2)}), "bcd");
    EXPECT_EQ(TextFrom("abcdef", "substring", {Real(4), Real(1)}), "bcd");
    EXPECT_EQ(TextFrom("abc", "substring", {Real(1), Real(-2)}), "a");
    EXPECT_EQ(TextFrom("ab", "concat", {Text("c"), Real(1)}), "abc1");
}

TEST_F(StringObjects, SplitByTextsAndPatterns)
{
    const struct
    {
        const char* text;
        std::vector<const char*> separator; // empty: no argument
        double limit;                       // < 0: none
        std::vector<std::string> expected;
    } cases[] = {
        {"a,b,,c", {","}, -1, {"a", "b", "", "c"}},
        {"a,b", {","}, 1, {"a"}},
        {"a,b", {","}, 0, {}},
        {"ab", {""}, -1, {"a", "b"}},
        {"", {""}, -1, {}},
        {"", {","}, -1, {""}},
        {"abc", {}, -1, {"abc"}},
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptValue> args;
        if (!c.separator.empty()) args.push_back(Text(c.separator[0]));
        if (c.limit >= 0) args.push_back(Real(c.limit));
        EXPECT_EQ(Pieces(On(c.text, "split", args)), c.expected) << "'" << c.text << "'";
    }
    EXPECT_EQ(Pieces(On("abc", "split", {Undefined(), Real(0)})), std::vector<std::string>{"abc"});
    const ScriptValue digit = New(Global("RegExp"), {Text("x(\\d)")});
    EXPECT_EQ(Pieces(On("ax1b", "split", {digit})), (std::vector<std::string>{"a", "1", "b"}));
    EXPECT_EQ(Pieces(On("", "split", {New(Global("RegExp"), {Text("x*")})})), std::vector<std::string>{});
    // An empty match where the next element starts splits nothing off (the limit only bounds a wrong answer).
    EXPECT_EQ(Pieces(On("ab", "split", {New(Global("RegExp"), {Text("x*")}), Real(3)})),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Pieces(On("", "split", {New(Global("RegExp"), {Text("x")})})), std::vector<std::string>{""});
    // A limit counts the pieces and the groups' texts alike, and a limit of 0 gives no piece.
    EXPECT_EQ(Pieces(On("a,b,c", "split", {New(Global("RegExp"), {Text(",")}), Real(2)})),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Pieces(On("ax1bx2c", "split", {New(Global("RegExp"), {Text("x(\\d)")}), Real(2)})),
              (std::vector<std::string>{"a", "1"}));
    EXPECT_EQ(Pieces(On("a,b", "split", {New(Global("RegExp"), {Text(",")}), Real(0)})), std::vector<std::string>{});
}

TEST_F(StringObjects, ReplaceWithATextPattern)
{
    EXPECT_EQ(TextFrom("aaa", "replace", {Text("a"), Text("$&$&")}), "aaaa");
    EXPECT_EQ(TextFrom("abc", "replace", {Text("b"), Text("$1")}), "a$1c");
    EXPECT_EQ(TextFrom("abc", "replace", {Text(""), Text("x")}), "xabc");
    EXPECT_EQ(TextFrom("", "replace", {Text(""), Text("x")}), "");
    EXPECT_EQ(TextFrom("abc", "replace", {Text("b"), Text("[$`$'$$]$")}), "a[ac$]$c");
    ScriptValue function;
    JS_NewBuiltinFunction(&function, StringTestReturnsX, 0);
    EXPECT_EQ(TextFrom("abc", "replace", {Text(""), function}), "xabc");
    ScriptValue position;
    JS_NewBuiltinFunction(&position, StringTestReturnsPosition, 0);
    EXPECT_EQ(TextFrom("abc", "replace", {Text("c"), position}), "ab2");
    // A result past the old fixed buffer grows instead of overrunning it.
    const std::string big(40000, 'y');
    EXPECT_EQ(TextFrom("abc", "replace", {Text("b"), Text(big.c_str())}), "a" + big + "c");
}

// A match is found by code points, so the text it covers in self can be longer or shorter in
// bytes than the search text (an over-long sequence on either side): the text after the match
// starts where the matched code points end in self, never inside a sequence nor past the end.
TEST_F(StringObjects, ReplaceResumesAfterTheCodePointsItMatched)
{
    const char* const overlongA = "\xC1\x81"; // 'A' written in two bytes
    ScriptValue function;
    JS_NewBuiltinFunction(&function, StringTestReturnsX, 0);
    struct Case
    {
        std::string self, search;
        ScriptValue replacement;
        std::string expected;
    } cases[] = {
        {std::string("x") + overlongA + "y", "A", Text("-"), "x-y"},
        {std::string("x") + overlongA + "y", "A", function, "xxy"},
        {"xA", overlongA, Text("-"), "x-"},
        {"xAyz", overlongA, Text("[$']"), "x[yz]yz"},
        {std::string("x") + overlongA + "yz", "A", Text("[$']"), "x[yz]yz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFrom(c.self.c_str(), "replace", {Text(c.search.c_str()), c.replacement}), c.expected)
            << "'" << c.self << "' '" << c.search << "'";
}

// The search steps through self by code points: a search text that equals the tail of a
// sequence in self (its continuation bytes read as a sequence of their own) is not found
// inside that sequence, and self comes back whole.
TEST_F(StringObjects, ReplaceFindsMatchesOnlyWhereACodePointStarts)
{
    struct Case
    {
        const char *self, *search, *expected;
    } cases[] = {
        {"\xE2\x82\xAC", "\x82\xAC", "\xE2\x82\xAC"},            // the euro sign's last two bytes
        {"x\xC3\xA9", "\xA9", "x\xC3\xA9"},                      // a cut sequence against a continuation byte
        {"a\xE2\x82\xAC\x82\xAC", "\x82\xAC", "a\xE2\x82\xAC-"}, // found where it starts a code point
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFrom(c.self, "replace", {Text(c.search), Text("-")}), c.expected)
            << "'" << c.self << "'";
}

TEST_F(StringObjects, MatchAndSearch)
{
    const ScriptValue all = On("abab", "match", {New(Global("RegExp"), {Text("b"), Text("g")})});
    EXPECT_EQ(Pieces(all), (std::vector<std::string>{"b", "b"}));
    EXPECT_TRUE(On("abab", "match", {Text("x")}).Is(ValueKind::Null));
    EXPECT_TRUE(On("abab", "match", {New(Global("RegExp"), {Text("x"), Text("g")})}).Is(ValueKind::Null));
    EXPECT_EQ(Pieces(On("abab", "match", {Text("a(b)")})), (std::vector<std::string>{"ab", "b"}));
    EXPECT_EQ(On("\xC3\xA9z", "search", {Text("z")}).real, 2.0); // a byte offset
    EXPECT_EQ(On("abc", "search", {Text("q")}).real, -1.0);
    EXPECT_EQ(Pieces(On("aaa", "match", {New(Global("RegExp"), {Text("x*"), Text("g")})})),
              (std::vector<std::string>{"", "", "", ""}));
}

// A global match lists each matched text: the list holds it, as does the match record exec made
// for it (script objects are freed when the test ends), and nothing else keeps a reference.
TEST_F(StringObjects, AGlobalMatchKeepsNoExtraReferenceToTheTextsItLists)
{
    const ScriptValue all = On("abab", "match", {New(Global("RegExp"), {Text("b"), Text("g")})});
    ASSERT_EQ(LengthOf(all), 2.0);
    for (int i = 0; i < 2; ++i)
    {
        ScriptValue element = Element(all, i); // a reference of its own
        ASSERT_TRUE(element.Is(ValueKind::String));
        EXPECT_EQ(element.str->refCount.load(), 3) << i;
        ScriptValue_Release(&element);
    }
}

// A global match whose RegExp does not keep the lastIndex it is given searches from the same
// place after every match: the list ends at the first match found again there.
TEST_F(StringObjects, AGlobalMatchEndsWhenLastIndexDoesNotMoveOn)
{
    struct Case
    {
        const char *what, *self, *pattern;
        std::vector<std::string> expected;
        const char* exception;
    } cases[] = {
        // exec's write of the match end throws, as lastIndex is read-only.
        {"a frozen RegExp", "xx", "x", {"x"}, "TypeError: NoMessage"},
        {"a lastIndex that answers 0", "x", "", {""}, ""},
    };
    for (const Case& c : cases)
    {
        const ScriptValue regexp = New(Global("RegExp"), {Text(c.pattern), Text("g")});
        if (*c.exception)
            Call(Member("Object", "freeze"), nullptr, {regexp});
        else
            regexp.obj->AddObject("lastIndex",
                                  JS_MakeBuiltinAccessor(StringTestAnswersZero, StringTestKeepsNothing),
                                  JS_PROP_WRITABLE);
        EXPECT_EQ(Pieces(On(c.self, "match", {regexp})), c.expected) << c.what;
        EXPECT_EQ(TakeException(), c.exception) << c.what;
    }
}

TEST_F(StringObjects, TrimCompareAndCase)
{
    EXPECT_EQ(TextFrom("  a b  ", "trim"), "a b");
    EXPECT_EQ(TextFrom(" \t\n ", "trim"), "");
    EXPECT_EQ(TextFrom("\va ", "trim"), "\va");
    EXPECT_EQ(TextFrom("\xC2\xA0" "a\xE2\x80\xA8", "trim"), "a"); // no-break space, line separator
    // Form feed, carriage return and the paragraph separator, on either side.
    for (const char* spaced : {"\fa", "a\f", "\ra", "a\r", "\xE2\x80\xA9" "a", "a\xE2\x80\xA9"})
        EXPECT_EQ(TextFrom(spaced, "trim"), "a") << spaced;
    EXPECT_EQ(On("Ab", "localeCompare", {Text("a")}).real, -1.0);
    EXPECT_EQ(On("a", "localeCompare", {Text("a")}).real, 0.0);
    EXPECT_EQ(On("b", "localeCompare", {Text("a")}).real, 1.0);
    EXPECT_EQ(TextFrom("\xC3\x89" "A", "toLowerCase"), "\xC3\xA9" "a");
    EXPECT_EQ(TextFrom("\xC3\xA9z", "toUpperCase"), "\xC3\x89Z");
    On("a", "toLocaleLowerCase");
    EXPECT_EQ(TakeException(), "ReferenceError: unimplemented function");
}

TEST_F(StringObjects, InvalidUtf8StopsAtTheTerminator)
{
    // A three-byte lead with one continuation byte before the end.
    const ScriptValue s = Str("a\xE2\x82");
    EXPECT_EQ(Get(s, "length").real, 2.0);
    EXPECT_EQ(On("a\xE2\x82", "charCodeAt", {Real(2)}).real, 0.0);
    EXPECT_EQ(TextFrom("\xF0", "toUpperCase"), ""); // the cut sequence ends the text
}

TEST_F(StringObjects, MethodsReadTheTextThatTheConversionGives)
{
    const ScriptValue s = Str("abc");
    ScriptValue replacement;
    JS_NewBuiltinFunction(&replacement, StringTestReturnsZz, 0);
    JS_Put(JS_StringPrototype, &replacement, "toString", false);
    EXPECT_EQ(TextOf(CallOn(s, "charAt", {Real(0)})), "z");
    EXPECT_EQ(CallOn(s, "charCodeAt", {Real(1)}).real, 'z');
    EXPECT_EQ(CallOn(s, "charCodeAt", {Real(2)}).real, 0.0);
    EXPECT_EQ(TextOf(CallOn(s, "slice", {Real(0)})), "zz");
    EXPECT_EQ(CallOn(s, "indexOf", {Text("z"), Real(1)}).real, 1.0);
}

// An index of a String object reads what charAt gives there: the unit of the text that the
// object's conversion gives, up to the object's own length.
TEST_F(StringObjects, IndexPropertiesReadTheTextThatTheConversionGives)
{
    const ScriptValue s = Str("abc");
    ScriptValue replacement;
    JS_NewBuiltinFunction(&replacement, StringTestReturnsZz, 0);
    JS_Put(JS_StringPrototype, &replacement, "toString", false);
    EXPECT_EQ(TextOf(Get(s, "0")), "z");
    EXPECT_EQ(TextOf(Get(s, "1")), "z");
    EXPECT_EQ(TextOf(Get(s, "2")), ""); // within its own length, past the converted text
    EXPECT_TRUE(Get(s, "3").Is(ValueKind::Undefined));
    EXPECT_EQ(Get(s, "length").real, 3.0);
    EXPECT_EQ(TakeException(), "");
}

TEST_F(StringObjects, ALargeTextBuildsWithEveryIndexReadable)
{
    // Each unit's index is a name of its own, registered as the object is built: a text of
    // tens of thousands of units builds as quickly as the names can be stored.
    std::string text;
    for (int i = 0; text.size() < 50000; ++i)
        text += static_cast<char>('a' + i % 26);
    const ScriptValue s = Str(text.c_str());
    ASSERT_EQ(Get(s, "length").real, static_cast<double>(text.size()));
    for (size_t i : {size_t{0}, size_t{1}, size_t{25}, text.size() / 2, text.size() - 1})
        EXPECT_EQ(TextOf(Get(s, std::to_string(i).c_str())), std::string(1, text[i])) << i;
    EXPECT_TRUE(Get(s, std::to_string(text.size()).c_str()).Is(ValueKind::Undefined));
}

TEST_F(StringObjects, BytecodeReadsAPropertyAndACharacterOfAStringValueThroughItsWrapper)
{
    bytecode.reset(); // the fixture's empty load gives way to one with the bodies
    TestScriptObjects_FreeAll();
    Load(R"(
.code length
    push.s "abc"
    conv.s.v
    push.v $length$ -9
    ret.v
.code character
    push.e 1
    conv.i.v
    push.s "abc"
    conv.s.v
    push.v $k$ -10
    ret.v
.code array
    push.e 4
    conv.i.v
    push.i 0
    pop.v.v $list$ global []
    push.v $list$ global
    push.v $length$ -9
    ret.v
.code flag
    push.b true
    conv.b.v
    push.v $toString$ -9
    ret.v
)");
    RuntimeErrorTrap trap;
    ScriptValue length = bytecode->Run("length");
    ScriptValue character = bytecode->Run("character");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_TRUE(length.Is(ValueKind::Real) && length.real == 3.0) << static_cast<int>(length.kind);
    EXPECT_EQ(TextOf(character), "b");
    ScriptValue_Release(&length);
    ScriptValue_Release(&character);
    // A bool is read through its wrapper too: its prototype's method.
    ScriptValue method = bytecode->Run("flag");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    EXPECT_TRUE(method.Is(ValueKind::Object)) << static_cast<int>(method.kind);
    ScriptValue_Release(&method);
    // A script array has no wrapper: its read is refused with the one message.
    ScriptValue refused = bytecode->Run("array");
    ScriptValue_Release(&refused);
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("unable to convert to object"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(trap.LastReport().find("F_JS_ToObject"), std::string::npos) << trap.LastReport();
}

namespace
{
// A method that gives a new plain object: as toString and valueOf it leaves no primitive.
void StringTestGivesObject(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    JS_NewPlainObject(r);
}
} // namespace

TEST_F(StringObjects, StringCalledAsAFunctionGivesTheTextOfEachKind)
{
    ScriptValue int32, int64, pointer, unset;
    ScriptValue_SetInt32(&int32, -7);
    ScriptValue_SetInt64(&int64, (int64_t{1} << 53) + 1); // a double would round it
    ScriptValue_SetKind(&pointer, ValueKind::Pointer);
    ScriptValue_InitUnset(&unset);
    const struct
    {
        const char* what;
        std::vector<ScriptValue> args;
        const char* text;
    } rows[] = {
        {"no argument", {}, ""},
        {"an unset value", {unset}, ""},
        {"undefined", {Undefined()}, "undefined"},
        {"null", {Null()}, "null"},
        {"true", {Bool(true)}, "true"},
        {"false", {Bool(false)}, "false"},
        {"a real", {Real(1.5)}, "1.5"},
        {"an int32", {int32}, "-7"},
        {"an int64", {int64}, "9007199254740993"},
        {"a text", {Text("t")}, "t"},
        {"a String object", {Str("wrapped")}, "wrapped"},
        {"a pointer", {pointer}, "[[unknown]]"},
    };
    for (const auto& row : rows)
    {
        const ScriptValue r = Call(Global("String"), nullptr, row.args);
        EXPECT_EQ(TakeException(), "") << row.what;
        EXPECT_TRUE(r.Is(ValueKind::String)) << row.what;
        EXPECT_EQ(TextOf(r), row.text) << row.what;
    }
    // An argument without a primitive: TypeError, and no result.
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    const ScriptValue failed = Call(Global("String"), nullptr, {noText});
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    EXPECT_TRUE(failed.Is(ValueKind::Undefined)) << failed.kind;
}

TEST_F(StringObjects, NewStringWithoutAnArgumentIsEmptyAndWithoutATextThrows)
{
    const ScriptValue empty = New(Global("String"));
    ASSERT_TRUE(empty.Is(ValueKind::Object));
    EXPECT_STREQ(empty.obj->className, "String");
    EXPECT_EQ(Get(empty, "length").real, 0.0);
    EXPECT_EQ(TextOf(CallOn(empty, "toString")), "");
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    const ScriptValue failed = New(Global("String"), {noText});
    EXPECT_EQ(TakeException(), "TypeError: Could not convert argument to a string in new String");
    EXPECT_TRUE(failed.Is(ValueKind::Undefined)) << failed.kind;
}

TEST_F(StringObjects, AnArgumentWithoutATextThrowsNoMessageAndLeavesNoResult)
{
    const ScriptValue noText = Call(Member("Object", "create"), nullptr, {Null()});
    const struct
    {
        const char* method;
        std::vector<ScriptValue> args;
    } rows[] = {
        {"localeCompare", {noText}},
        {"replace", {noText, Text("x")}},
        {"replace", {Text("b"), noText}},
        {"split", {noText}},
        {"concat", {Text("x"), noText}},
    };
    for (const auto& row : rows)
    {
        const ScriptValue r = On("abc", row.method, row.args);
        EXPECT_EQ(TakeException(), "TypeError: NoMessage") << row.method;
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << row.method << " gave kind " << r.kind;
    }
}

TEST_F(StringObjects, AnIndexOfAStringObjectWhoseConversionFailsIsUndefined)
{
    // Its own toString and valueOf give objects: the object has no text to read a unit from.
    const ScriptValue s = Str("abc");
    ScriptValue givesObject;
    JS_NewBuiltinFunction(&givesObject, StringTestGivesObject, 0);
    JS_Put(s.obj, &givesObject, "toString", false);
    JS_Put(s.obj, &givesObject, "valueOf", false);
    ScriptValue unit;
    JS_GetProperty(s.obj, &unit, "1");
    EXPECT_TRUE(unit.Is(ValueKind::Undefined)) << unit.kind;
    EXPECT_EQ(TakeException(), "TypeError: NoMessage");
    // The length stays the object's own.
    EXPECT_EQ(Get(s, "length").real, 3.0);
}

TEST_F(StringObjects, ASplittingGroupThatTookNoPartGivesTheEmptyText)
{
    // 'ax1b' split by /x(y)?(1)/: the first group did not take part, the second did.
    const ScriptValue separator = New(Global("RegExp"), {Text("x(y)?(1)")});
    EXPECT_EQ(Pieces(On("ax1b", "split", {separator})), (std::vector<std::string>{"a", "", "1", "b"}));
    const ScriptValue taking = New(Global("RegExp"), {Text("x(y)?(1)")});
    EXPECT_EQ(Pieces(On("axy1b", "split", {taking})), (std::vector<std::string>{"a", "y", "1", "b"}));
}
