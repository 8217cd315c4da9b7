// A script's text: the stored source text, the scrambled text stream, or an empty text;
// each call hands out a new text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Script/Script_Class.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace
{
// A stream holding the text as the loader would keep it: length-prefixed, then scrambled
// with the inverse of the substitution that reading applies.
CStream* ScrambledTextStream(const char* text)
{
    auto* stream = new CStream();
    stream->WriteString(text);
    uint8_t forward[256], inverse[256];
    CStream_BuildSubstitution(STREAM_TEXT_SEED, forward);
    for (int i = 0; i < 256; ++i)
        inverse[forward[i]] = static_cast<uint8_t>(i);
    for (uint32_t i = 0; i < stream->GetPosition(); ++i)
        stream->GetBuffer()[i] = inverse[stream->GetBuffer()[i]];
    return stream;
}

// Takes the text: compares and frees it.
std::string Take(char* text)
{
    EXPECT_NE(text, nullptr);
    std::string s = text ? text : "";
    MemoryManager::Free(text);
    return s;
}
} // namespace

TEST(ScriptText, EachCallGivesANewTextOfTheStreamOrEmpty)
{
    CScript plain("plain");
    char* first = plain.GetText();
    char* second = plain.GetText();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second); // the caller owns each text
    EXPECT_STREQ(first, "");
    first[0] = 'x'; // writing into one text leaves the next untouched
    EXPECT_EQ(Take(plain.GetText()), "");
    Take(first);
    Take(second);

    CScript scrambled("scrambled");
    scrambled.textStream = ScrambledTextStream("show_debug_message(\"hi\");");
    std::vector<uint8_t> before(scrambled.textStream->GetBuffer(),
                                scrambled.textStream->GetBuffer() + scrambled.textStream->GetSize());
    uint32_t position = scrambled.textStream->GetPosition();
    EXPECT_EQ(Take(scrambled.GetText()), "show_debug_message(\"hi\");");
    // The stream is read from a copy: a second call reads the same text.
    EXPECT_EQ(Take(scrambled.GetText()), "show_debug_message(\"hi\");");
    EXPECT_EQ(std::vector<uint8_t>(scrambled.textStream->GetBuffer(),
                                   scrambled.textStream->GetBuffer() + scrambled.textStream->GetSize()),
              before);
    EXPECT_EQ(scrambled.textStream->GetPosition(), position);

    CScript emptyStream("empty");
    emptyStream.textStream = ScrambledTextStream("");
    EXPECT_EQ(Take(emptyStream.GetText()), "");
}

TEST(ScriptText, DataWithoutCodeKeepsTheSourceText)
{
    // An image of old data: the record {name offset, source text offset} at 0, then the two
    // texts, each after its length.
    std::vector<uint8_t> image(8);
    auto text = [&image](const char* t) {
        uint32_t length = static_cast<uint32_t>(std::strlen(t));
        image.resize(image.size() + 4);
        std::memcpy(image.data() + image.size() - 4, &length, 4);
        uint32_t at = static_cast<uint32_t>(image.size());
        image.insert(image.end(), t, t + length + 1);
        return at;
    };
    uint32_t name = text("scr_old"), source = text("x = 1;");
    std::memcpy(image.data(), &name, 4);
    std::memcpy(image.data() + 4, &source, 4);
    GameDataReader reader(static_cast<const uint8_t*>(image.data()), image.size());

    CompiledCodeFlag = false; // data without compiled code or bytecode
    CScript script(nullptr);
    script.textStream = ScrambledTextStream("dropped by the load");
    ASSERT_TRUE(script.Load(reader, 0));
    EXPECT_STREQ(script.name, "scr_old");
    EXPECT_EQ(script.textStream, nullptr);
    char* a = script.GetText();
    char* b = script.GetText();
    EXPECT_NE(a, b);
    EXPECT_EQ(Take(a), "x = 1;");
    EXPECT_EQ(Take(b), "x = 1;");

    // Data with a code chunk, even one without entries, gives a code index instead.
    const bool codePresent = CodePresent;
    CodePresent = true;
    CScript indexed(nullptr);
    ASSERT_TRUE(indexed.Load(reader, 0));
    EXPECT_EQ(indexed.codeIndex, static_cast<int32_t>(source));
    EXPECT_EQ(Take(indexed.GetText()), "");
    CodePresent = codePresent;
    CompiledCodeFlag = true;
}
