// The file family of built-ins called through the built-in table: text, binary and legacy
// files, the file system, file names, programs, the command line, ini files and unzipping.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "PondrelM.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
class FileBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Function_File_Register(); }
    void TearDown() override
    {
        Function_File_Reset();
        Function_Clear();
        CommandLine_Reset();
    }

    // Calls a built-in by name as the call by index does; the caller releases the result.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return testbuiltins::CallBuiltinReleasingArgs(nullptr, name, std::move(args));
    }
    static double Number(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name << " gave " << ScriptValue_KindName(&r);
        double d = r.Is(ValueKind::Real) ? r.real : -12345.0;
        ScriptValue_Release(&r);
        return d;
    }
    static std::string Text(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.Is(ValueKind::String)) << name << " gave " << ScriptValue_KindName(&r);
        const char* t = r.Is(ValueKind::String) ? ScriptValue_GetStringText(&r) : nullptr;
        std::string s = t ? t : "";
        ScriptValue_Release(&r);
        return s;
    }
    static bool IsUndefined(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue r = Call(name, std::move(args));
        bool undefined = r.Is(ValueKind::Undefined);
        ScriptValue_Release(&r);
        return undefined;
    }

    std::string Save(const std::string& name) const { return game.prefix + name; }
    std::string Bundle(const std::string& name) const { return game.folder.Game() + "/" + name; }
    bool Reported(const char* text) const { return trap.LastReport().find(text) != std::string::npos; }

    GameFolder game{"FileGame"};
    RuntimeErrorTrap trap;
};

// ---- Text files ------------------------------------------------------------------------------

TEST_F(FileBuiltins, TextReadingSplitsLinesAndSkipsTheByteOrderMarkWhileBinaryReadsEveryByte)
{
    TempFolder::Write(Bundle("bom.txt"), "\xEF\xBB\xBF" "first\r\nsecond");
    double text = Number("file_text_open_read", {Str("bom.txt")});
    ASSERT_EQ(text, 1.0);
    EXPECT_EQ(Text("file_text_read_string", {Real(text)}), "first");
    EXPECT_EQ(Number("file_text_eoln", {Real(text)}), 1.0);
    EXPECT_EQ(Text("file_text_readln", {Real(text)}), "\r\n");
    EXPECT_EQ(Text("file_text_read_string", {Real(text)}), "second");
    EXPECT_EQ(Number("file_text_eof", {Real(text)}), 1.0);

    double bin = Number("file_bin_open", {Str("bom.txt"), Real(0)});
    ASSERT_EQ(bin, 1.0);
    EXPECT_EQ(Number("file_bin_read_byte", {Real(bin)}), 239.0);
    EXPECT_EQ(Number("file_bin_size", {Real(bin)}), 16.0);
    EXPECT_EQ(Number("file_bin_position", {Real(bin)}), 1.0); // the size left the position alone
    EXPECT_FALSE(trap.Reported());

    // a, LF, b: the line end stays for readln; then the end, where readln gives "".
    double s = Number("file_text_open_from_string", {Str("a\nb")});
    EXPECT_EQ(Text("file_text_read_string", {Real(s)}), "a");
    EXPECT_EQ(Text("file_text_readln", {Real(s)}), "\n");
    EXPECT_EQ(Text("file_text_read_string", {Real(s)}), "b");
    EXPECT_EQ(Number("file_text_eof", {Real(s)}), 1.0);
    EXPECT_EQ(Text("file_text_readln", {Real(s)}), "");

    // A 255 byte is passed over by read_string.
    double skip = Number("file_text_open_from_string", {Str("a\xFF" "b")});
    EXPECT_EQ(Text("file_text_read_string", {Real(skip)}), "ab");
}

// At the end of a text file readln gives the empty text, and the built-ins it is passed to
// take it as they take "" (before, it gave a string holding no text at all, which
// filename_dir and filename_path took for a missing name, a fatal error, and
// filename_change_ext for no name, giving "" without the new extension).
TEST_F(FileBuiltins, ReadlnAtTheEndGivesTheEmptyTextToTheBuiltinsItIsPassedTo)
{
    struct Case
    {
        const char* builtin;
        std::vector<const char*> more; // the arguments after the line
    };
    for (const Case& c :
         {Case{"filename_dir", {}}, Case{"filename_path", {}}, Case{"filename_change_ext", {".txt"}}})
    {
        SCOPED_TRACE(c.builtin);
        const double file = Number("file_text_open_from_string", {Str("x")});
        EXPECT_EQ(Text("file_text_readln", {Real(file)}), "x");
        std::vector<ScriptValue> atEnd = {Call("file_text_readln", {Real(file)})};
        std::vector<ScriptValue> empty = {Str("")};
        Call("file_text_close", {Real(file)});
        for (const char* a : c.more)
        {
            atEnd.push_back(Str(a));
            empty.push_back(Str(a));
        }
        EXPECT_EQ(Text(c.builtin, std::move(atEnd)), Text(c.builtin, std::move(empty)));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        trap.Next();
    }
}

// readln gives every byte up to and including the next LF wherever the lines fall in the file:
// line feeds just before, on and after 4 KB boundaries, a line longer than two such blocks
// (read first up to its end by read_string), empty lines, CR LF and a lone CR kept in the
// line, a NUL byte kept, and a last line without an LF; then "" at the end. The same for a
// file and for a string (without the NUL).
TEST_F(FileBuiltins, TextLinesComeWholeWhereverTheyFallInTheFile)
{
    for (bool fromFile : {true, false})
    {
        std::vector<std::string> lines;
        size_t length = 0;
        auto add = [&](std::string line)
        {
            length += line.size();
            lines.push_back(std::move(line));
        };
        add(std::string(4095, 'a') + "\n"); // LF on the block's last byte
        add("\n");                          // the next block's first byte
        add("b\n");                         // ... and second
        add(std::string(100, 'c') + "\r\n");
        add(std::string(9000, 'd') + "\n"); // over two more boundaries
        add("cr\ralone\n");
        if (fromFile) add(std::string("nul") + '\0' + "inside\n");
        while (length % 4096 < 4085)
            add("e\n");
        add("last without a line feed"); // across the next boundary
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line;

        double file = -1;
        if (fromFile)
        {
            TempFolder::Write(Bundle("lines.txt"), bytes);
            file = Number("file_text_open_read", {Str("lines.txt")});
        }
        else
        {
            file = Number("file_text_open_from_string", {Str(bytes.c_str())});
        }
        ASSERT_GE(file, 1.0);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(Number("file_text_eof", {Real(file)}), 0.0);
            if (lines[i].size() == 9001)
            {
                EXPECT_EQ(Text("file_text_read_string", {Real(file)}), lines[i].substr(0, 9000));
                EXPECT_EQ(Text("file_text_readln", {Real(file)}), "\n");
                continue;
            }
            ScriptValue line = Call("file_text_readln", {Real(file)});
            ASSERT_TRUE(line.Is(ValueKind::String));
            EXPECT_EQ(std::string(line.str->text, static_cast<size_t>(line.str->length)), lines[i])
                << (fromFile ? "file" : "string") << " line " << i;
            ScriptValue_Release(&line);
        }
        EXPECT_EQ(Number("file_text_eof", {Real(file)}), 1.0);
        EXPECT_EQ(Text("file_text_readln", {Real(file)}), "");
        Call("file_text_close", {Real(file)});
    }
    EXPECT_FALSE(trap.Reported());
}

// A file of more than 8 MB (its block asks for large pages) reads every line in order, short ones
// and ones longer than a 4 KB block, and the id works the same as a real, a fractional real
// (truncated) and a 32-bit integer: after every line the end test agrees with what is left.
TEST_F(FileBuiltins, TextLinesOfALargeFileComeInOrderWhateverKindTheIdIs)
{
    std::vector<std::string> lines;
    std::string bytes;
    for (size_t i = 0; bytes.size() < (8u << 20) + 5000; ++i)
    {
        // Mostly short lines, every fourth one longer than a 4 KB block.
        const size_t length = i % 4 == 0 ? 3000 + (i * 577) % 2000 : 10 + (i * 13) % 400;
        std::string line = std::to_string(i) + ":" + std::string(length, static_cast<char>('a' + i % 26));
        line += i % 3 == 0 ? "\r\n" : "\n";
        bytes += line;
        lines.push_back(std::move(line));
    }
    lines.back().pop_back(); // the last line ends the file without its LF
    bytes.pop_back();
    TempFolder::Write(Bundle("large.txt"), bytes);
    const double file = Number("file_text_open_read", {Str("large.txt")});
    ASSERT_GE(file, 1.0);
    const int32_t id = static_cast<int32_t>(file);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        auto idValue = [&]
        {
            switch (i % 3)
            {
            case 0: return Real(file);
            case 1: return Real(file + 0.75);
            default: return Int32(id);
            }
        };
        EXPECT_EQ(Number("file_text_eof", {idValue()}), 0.0) << i;
        ScriptValue line = Call("file_text_readln", {idValue()});
        ASSERT_TRUE(line.Is(ValueKind::String)) << i;
        ASSERT_EQ(std::string(line.str->text, static_cast<size_t>(line.str->length)), lines[i]) << "line " << i;
        ScriptValue_Release(&line);
    }
    EXPECT_EQ(Number("file_text_eof", {Int32(id)}), 1.0);
    EXPECT_EQ(Number("file_text_eof", {Real(file)}), 1.0);
    EXPECT_EQ(Text("file_text_readln", {Real(file)}), "");
    EXPECT_EQ(Text("file_text_readln", {Int32(id)}), "");
    Call("file_text_close", {Real(file)});
    EXPECT_FALSE(trap.Reported());
}

// A slot opened again reads the new file's lines, not where the old one had its line feeds.
TEST_F(FileBuiltins, TextSlotOpenedAgainFindsTheNewFilesLines)
{
    TempFolder::Write(Bundle("long.txt"), "a long first line\nsecond\n");
    TempFolder::Write(Bundle("short.txt"), "ab\ncd\nef");
    double first = Number("file_text_open_read", {Str("long.txt")});
    EXPECT_EQ(Text("file_text_readln", {Real(first)}), "a long first line\n");
    Call("file_text_close", {Real(first)});
    double again = Number("file_text_open_read", {Str("short.txt")});
    ASSERT_EQ(again, first);
    EXPECT_EQ(Text("file_text_readln", {Real(again)}), "ab\n");
    EXPECT_EQ(Text("file_text_readln", {Real(again)}), "cd\n");
    EXPECT_EQ(Text("file_text_readln", {Real(again)}), "ef");
    Call("file_text_close", {Real(again)});
    double text = Number("file_text_open_from_string", {Str("x\ny")});
    ASSERT_EQ(text, first);
    EXPECT_EQ(Text("file_text_readln", {Real(text)}), "x\n");
    EXPECT_EQ(Text("file_text_readln", {Real(text)}), "y");
}

// A name held by both the save area and the game folder is read from the save area's copy, by
// every family of files.
TEST_F(FileBuiltins, ANameInBothPlacesIsReadFromTheSaveAreaCopy)
{
    TempFolder::Write(Bundle("both.txt"), "shipped\n");
    TempFolder::Write(Save("both.txt"), "mine\n");
    const double text = Number("file_text_open_read", {Str("both.txt")});
    EXPECT_EQ(Text("file_text_readln", {Real(text)}), "mine\n");
    Call("file_text_close", {Real(text)});
    const double bin = Number("file_bin_open", {Str("both.txt"), Real(0)});
    EXPECT_EQ(Number("file_bin_read_byte", {Real(bin)}), 'm');
    Call("file_bin_close", {Real(bin)});
    Call("file_open_read", {Str("both.txt")});
    EXPECT_EQ(Text("file_read_string"), "mine");
    Call("file_close");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(FileBuiltins, TextReadRealTakesTheLongestNumberAndNeverReadsPastTheText)
{
    struct Case
    {
        const char* text;
        double first;
        double second; // the value of a second read
    };
    const Case cases[] = {
        {"  12.5abc", 12.5, 0.0}, // the letters stop the number and the next read
        {"abc", 0.0, 0.0},        // nothing parses: 0, position unchanged
        {"1e3 -2", 1000.0, -2.0}, // blanks are skipped before each number
        {"\n\t7\n8", 7.0, 8.0},   // line ends are blanks too
        {"", 0.0, 0.0},           // at the end
        {"123", 123.0, 0.0},      // a number that reaches the last byte
        {"-", 0.0, 0.0},          // a sign alone
        {"nan(7) 5", NAN, 5.0},   // a NaN's characters in brackets belong to it
    };
    // Equal, or NaN both.
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const Case& c : cases)
    {
        double f = Number("file_text_open_from_string", {Str(c.text)});
        EXPECT_PRED2(same, Number("file_text_read_real", {Real(f)}), c.first) << c.text;
        EXPECT_PRED2(same, Number("file_text_read_real", {Real(f)}), c.second) << c.text;
        Call("file_text_close", {Real(f)});
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(FileBuiltins, TextWritingTurnsLineFeedsIntoCrLfAndReachesTheDiskOnClose)
{
    double f = Number("file_text_open_write", {Str("out/notes.txt")});
    ASSERT_EQ(f, 1.0);
    Call("file_text_write_string", {Real(f), Str("x\ny")});
    Call("file_text_write_real", {Real(f), Real(1.5)});
    Call("file_text_write_real", {Real(f), Real(1.0 / 3.0)}); // six significant digits
    Call("file_text_writeln", {Real(f)});
    Call("file_text_write_string", {Real(f), Str("already\r\n")});
    EXPECT_FALSE(TempFolder::Exists(Save("out/notes.txt"))); // nothing before the close
    Call("file_text_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("out/notes.txt")), "x\r\ny1.5 0.333333 \r\nalready\r\n");
    EXPECT_FALSE(TempFolder::Exists(Bundle("out/notes.txt")));
    EXPECT_FALSE(trap.Reported());
}

TEST_F(FileBuiltins, AppendingToAShippedFileWritesASaveAreaCopy)
{
    TempFolder::Write(Bundle("log.txt"), "shipped");
    double f = Number("file_text_open_append", {Str("log.txt")});
    Call("file_text_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("log.txt")), "shipped"); // an append and a close change nothing

    f = Number("file_text_open_append", {Str("log.txt")});
    Call("file_text_write_string", {Real(f), Str("+more")});
    Call("file_text_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("log.txt")), "shipped+more");
    EXPECT_EQ(TempFolder::Read(Bundle("log.txt")), "shipped");
}

TEST_F(FileBuiltins, TextAndBinaryTablesHoldThirtyOneFilesEach)
{
    for (const char* opener : {"file_text_open_from_string", "file_bin_open"})
    {
        std::vector<ScriptValue> args;
        TempFolder::Write(Bundle("one.bin"), "1");
        for (int i = 1; i <= 31; ++i)
        {
            double id = std::string(opener) == "file_bin_open" ? Number(opener, {Str("one.bin"), Real(0)})
                                                               : Number(opener, {Str("text")});
            ASSERT_EQ(id, i) << opener;
        }
        double extra = std::string(opener) == "file_bin_open" ? Number(opener, {Str("one.bin"), Real(0)})
                                                              : Number(opener, {Str("text")});
        EXPECT_EQ(extra, -1.0) << opener;
        EXPECT_TRUE(Reported("Cannot open another file (maximum exceeded).")) << opener;
        trap.Next();
    }
    // A closed slot is given out again.
    Call("file_text_close", {Real(7)});
    EXPECT_EQ(Number("file_text_open_from_string", {Str("again")}), 7.0);
    Call("file_bin_close", {Real(7)});
    EXPECT_EQ(Number("file_bin_open", {Str("one.bin"), Real(0)}), 7.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(FileBuiltins, TextFilesReportWrongIdsAndStates)
{
    double reading = Number("file_text_open_from_string", {Str("r")});
    double writing = Number("file_text_open_write", {Str("w.txt")});
    // A file read from and closed: its id names nothing to read any more.
    double closed = Number("file_text_open_from_string", {Str("gone\nlines")});
    EXPECT_EQ(Text("file_text_readln", {Real(closed)}), "gone\n");
    Call("file_text_close", {Real(closed)});
    struct Case
    {
        const char* builtin;
        std::vector<double> args;
        const char* message; // null: nothing reported
    };
    const std::vector<Case> cases = {
        {"file_text_read_string", {writing}, "File is not opened for reading."},
        {"file_text_readln", {0}, "File is not opened for reading."},
        {"file_text_eof", {32}, "File is not opened for reading."},
        // A fraction below 1 is truncated to 0, not rounded to the open file 1.
        {"file_text_readln", {0.75}, "File is not opened for reading."},
        {"file_text_eof", {0.75}, "File is not opened for reading."},
        {"file_text_readln", {closed}, "File is not opened for reading."},
        {"file_text_read_string", {closed}, "File is not opened for reading."},
        {"file_text_eof", {closed}, "File is not opened for reading."},
        {"file_text_write_string", {reading, 1}, "File not opened for writing."},
        {"file_text_writeln", {-1}, "File not opened for writing."},
        {"file_text_close", {0}, "Trying to close text file that has not been opened."},
        {"file_text_close", {32}, "Trying to close text file that has not been opened."},
        {"file_text_close", {9}, nullptr}, // a free slot closes silently
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(Real(a));
        EXPECT_TRUE(IsUndefined(c.builtin, std::move(args))) << c.builtin;
        if (c.message)
            EXPECT_TRUE(Reported(c.message)) << c.builtin << ": " << trap.LastReport();
        else
            EXPECT_FALSE(trap.Reported()) << c.builtin;
        trap.Next();
    }
    // A name that is no string, and a missing file, open nothing.
    EXPECT_EQ(Number("file_text_open_from_string", {Real(3)}), -1.0);
    EXPECT_TRUE(trap.console.Contains("ERROR!!! :: wrong type for filename"));
    EXPECT_EQ(Number("file_text_open_read", {Str("missing.txt")}), -1.0);
    EXPECT_TRUE(trap.console.Contains("ERROR!!! :: Failed to open file: missing.txt"));
    // Names outside the save area are refused for writing.
    std::string outside = game.folder.Root() + "/outside.txt";
    EXPECT_EQ(Number("file_text_open_write", {Str(outside.c_str())}), -1.0);
    EXPECT_EQ(Number("file_bin_open", {Str(outside.c_str()), Real(1)}), -1.0);
    Call("file_open_write", {Str(outside.c_str())});
    Call("file_write_string", {Str("x")});
    File_CloseAll();
    EXPECT_FALSE(TempFolder::Exists(outside));
}

// Shutdown drops the requests still pending: none of them fires afterwards.
TEST_F(FileBuiltins, ClosingEverythingEmptiesThePendingRequests)
{
    AsyncEvent_Queue(-1, 72);
    AsyncEvent_Queue(-1, 72);
    ASSERT_NE(HttpRequests, nullptr);
    File_CloseAll();
    EXPECT_EQ(HttpRequests, nullptr);
}

// ---- Binary files ------------------------------------------------------------------------------

TEST_F(FileBuiltins, BinaryModesReadRewriteAndUpdateInPlace)
{
    TempFolder::Write(Save("data.bin"), "ABCD");
    double f = Number("file_bin_open", {Str("data.bin"), Real(2)});
    Call("file_bin_write_byte", {Real(f), Real(0x17A)}); // the low 8 bits
    EXPECT_EQ(Number("file_bin_read_byte", {Real(f)}), 'B');
    Call("file_bin_seek", {Real(f), Real(1)}); // from the start, not from the position
    EXPECT_EQ(Number("file_bin_read_byte", {Real(f)}), 'B');
    Call("file_bin_seek", {Real(f), Real(4)});
    EXPECT_EQ(Number("file_bin_read_byte", {Real(f)}), 0.0);
    EXPECT_TRUE(Reported("Error reading byte."));
    trap.Next();
    Call("file_bin_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("data.bin")), "zBCD");

    // Mode 1 starts empty; reading from it is an error; mode 0 writes nothing.
    f = Number("file_bin_open", {Str("data.bin"), Real(1)});
    EXPECT_EQ(Number("file_bin_read_byte", {Real(f)}), 0.0);
    EXPECT_TRUE(Reported("Error reading byte."));
    trap.Next();
    Call("file_bin_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("data.bin")), "");
    // Bytes written in mode 1 are not read back either.
    f = Number("file_bin_open", {Str("data.bin"), Real(1)});
    Call("file_bin_write_byte", {Real(f), Real('k')});
    Call("file_bin_seek", {Real(f), Real(0)});
    EXPECT_EQ(Number("file_bin_read_byte", {Real(f)}), 0.0);
    EXPECT_TRUE(Reported("Error reading byte."));
    trap.Next();
    Call("file_bin_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("data.bin")), "k");

    TempFolder::Write(Save("data.bin"), "xy");
    f = Number("file_bin_open", {Str("data.bin"), Real(0)});
    Call("file_bin_write_byte", {Real(f), Real(1)});
    Call("file_bin_seek", {Real(f), Real(0)});
    EXPECT_EQ(Number("file_bin_read_byte", {Real(f)}), 'x'); // the write changed nothing
    Call("file_bin_rewrite", {Real(f)}); // now written from empty
    Call("file_bin_write_byte", {Real(f), Real('q')});
    EXPECT_EQ(Number("file_bin_size", {Real(f)}), 1.0);
    Call("file_bin_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("data.bin")), "q");
    EXPECT_FALSE(trap.Reported());

    struct Case
    {
        const char* builtin;
        const char* message;
    };
    for (const Case& c : {Case{"file_bin_position", "File is not opened."}, Case{"file_bin_size", "File is not opened."},
                          Case{"file_bin_read_byte", "File is not opened."},
                          Case{"file_bin_close", "Trying to close unopened file."},
                          Case{"file_bin_rewrite", "Trying to rewrite unopened file."}})
    {
        EXPECT_TRUE(IsUndefined(c.builtin, {Real(f)})) << c.builtin;
        EXPECT_TRUE(Reported(c.message)) << c.builtin;
        trap.Next();
    }
    // Ids outside the table name no file.
    for (double id : {0.0, 32.0, -1.0})
        for (const char* builtin : {"file_bin_position", "file_bin_size", "file_bin_read_byte"})
        {
            EXPECT_TRUE(IsUndefined(builtin, {Real(id)})) << builtin << " " << id;
            EXPECT_TRUE(Reported("File is not opened.")) << builtin << " " << id;
            trap.Next();
        }
    EXPECT_EQ(Number("file_bin_open", {Str("nowhere.bin"), Real(0)}), -1.0);
    EXPECT_TRUE(trap.console.Contains("Error opening binary file nowhere.bin"));

    // Writing makes the folders of a new file; a byte keeps all of its low 8 bits.
    f = Number("file_bin_open", {Str("new/sub/high.bin"), Real(1)});
    ASSERT_GE(f, 1.0);
    Call("file_bin_write_byte", {Real(f), Real(0x2E9)});
    Call("file_bin_write_byte", {Real(f), Real(0x80)});
    Call("file_bin_close", {Real(f)});
    EXPECT_EQ(TempFolder::Read(Save("new/sub/high.bin")), "\xE9\x80");
}

// A file written by a built-in whose value argument is a script object: the object's
// toString or valueOf, run to convert the value, closes the file first. The built-in finds
// the file closed and reports it as it reports any file not open (before, it wrote through
// the closed file's freed handle).
TEST_F(FileBuiltins, AFileClosedWhileTheValueToWriteIsConvertedIsReportedAndNotWritten)
{
    struct Case
    {
        const char* what;
        const char* open; // the opener and its mode (-1: the opener takes only the name)
        double mode;
        const char* close;  // the closing call the object's method makes (%F% the file id)
        const char* method; // the method the conversion calls, and what it gives
        const char* gives;
        const char* call; // the built-in, with the object as its last argument
        const char* report;
    } cases[] = {
        {"file_text_write_string", "file_text_open_write", -1,
         "push.d %F%\n conv.d.v\n call.i file_text_close 1\n", "toString", "push.s \"late\"\n conv.s.v\n",
         "push.d %F%\n conv.d.v\n call.i file_text_write_string 2\n", "File not opened for writing."},
        {"file_text_write_real", "file_text_open_write", -1,
         "push.d %F%\n conv.d.v\n call.i file_text_close 1\n", "valueOf", "push.d 2\n conv.d.v\n",
         "push.d %F%\n conv.d.v\n call.i file_text_write_real 2\n", "File not opened for writing."},
        {"file_bin_seek", "file_bin_open", 2, "push.d %F%\n conv.d.v\n call.i file_bin_close 1\n", "valueOf",
         "push.d 0\n conv.d.v\n", "push.d %F%\n conv.d.v\n call.i file_bin_seek 2\n", "File is not opened."},
        {"file_bin_write_byte", "file_bin_open", 2, "push.d %F%\n conv.d.v\n call.i file_bin_close 1\n",
         "valueOf", "push.d 65\n conv.d.v\n", "push.d %F%\n conv.d.v\n call.i file_bin_write_byte 2\n",
         "File is not opened."},
        {"file_write_string", "file_open_write", -1, "call.i file_close 0\n", "toString",
         "push.s \"late\"\n conv.s.v\n", "call.i file_write_string 1\n", "File not opened for writing."},
        {"file_write_real", "file_open_write", -1, "call.i file_close 0\n", "valueOf",
         "push.d 2\n conv.d.v\n", "call.i file_write_real 1\n", "File not opened for writing."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("file_text_open_write", &id)) Function_File_Register();
        std::vector<ScriptValue> openArgs = {Str("closed/out.txt")};
        if (c.mode >= 0) openArgs.push_back(Real(c.mode));
        ScriptValue opened = Call(c.open, std::move(openArgs));
        const int32_t file = opened.Is(ValueKind::Real) ? static_cast<int32_t>(opened.real) : 0;
        ScriptValue_Release(&opened);
        const std::string source = ReplaceAll(std::string(R"(
.code convert
.script convert
    )") + c.close + R"(
    popz.v
    )" + c.gives + R"(
    ret.v
.code main
)" + PushObjectWithMethod(c.method) + R"(    )" + c.call +
                                                  R"(
    ret.v
)",
                                              "%F%", std::to_string(file));
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            trap.Next();
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_TRUE(Reported(c.report)) << trap.LastReport();
        }
        TestScriptObjects_FreeAll();
        trap.Next();
    }
}

// A file opened by a built-in whose name argument is a script object: the object's toString,
// run to convert the name, opens another file first. Each keeps a slot of its own: the inner
// file, in the first free slot, is still there to be written when everything is closed, and
// the outer one takes the next slot (before, both were given the slot found before the
// conversion, and the outer open put its handle over the inner one's, which was never written).
TEST_F(FileBuiltins, AFileOpenedWhileTheNameIsConvertedKeepsItsOwnSlot)
{
    struct Case
    {
        const char* opener; // the outer built-in, called with the object as its name
        const char* inner;  // what the object's toString opens first
        const char* innerFile;
        const char* outerAfter; // the outer file once everything is closed
    } cases[] = {
        {"file_text_open_write", "push.s \"inner.txt\"\n conv.s.v\n call.i file_text_open_write 1\n",
         "inner.txt", ""},
        {"file_text_open_append", "push.s \"inner.txt\"\n conv.s.v\n call.i file_text_open_write 1\n",
         "inner.txt", "outer\n"},
        {"file_text_open_read", "push.s \"inner.txt\"\n conv.s.v\n call.i file_text_open_write 1\n",
         "inner.txt", "outer\n"},
        {"file_bin_open", "push.d 1\n conv.d.v\n push.s \"inner.bin\"\n conv.s.v\n call.i file_bin_open 2\n",
         "inner.bin", "outer\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opener);
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("file_text_open_write", &id)) Function_File_Register();
        const bool binary = std::string(c.opener) == "file_bin_open";
        const std::string source = std::string(R"(
.code convert
.script convert
    )") + c.inner + R"(
    popz.v
    push.s "outer.txt"
    conv.s.v
    ret.v
.code main
)" + (binary ? "    push.d 2\n    conv.d.v\n" : "") +
                                   PushObjectWithMethod("toString") + "    call.i " + c.opener +
                                   (binary ? " 2\n" : " 1\n") + "    ret.v\n";
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            const std::string saves = GetSavePrePend(); // the loaded game's save area
            TempFolder::Write(saves + "outer.txt", "outer\n");
            ScriptValue r = bc.Run("main");
            EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == 2.0) << ScriptValue_KindName(&r) << " " << r.real;
            ScriptValue_Release(&r);
            File_CloseAll();
            EXPECT_TRUE(TempFolder::Exists(saves + c.innerFile));
            EXPECT_EQ(TempFolder::Read(saves + "outer.txt"), c.outerAfter);
            std::remove((saves + c.innerFile).c_str());
            std::remove((saves + "outer.txt").c_str());
        }
        TestScriptObjects_FreeAll();
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        trap.Next();
    }
}

// ---- The legacy file ---------------------------------------------------------------------------

TEST_F(FileBuiltins, LegacyFileWritesIntoTheSaveAreaAndReadsBack)
{
    Call("file_open_write", {Str("old/legacy.txt")});
    Call("file_write_real", {Real(1.5)});
    Call("file_writeln");
    Call("file_write_string", {Str("two words\r")});
    Call("file_writeln");
    Call("file_close");
    EXPECT_EQ(TempFolder::Read(Save("old/legacy.txt")), "    1.5000\ntwo words\r\n");
    EXPECT_FALSE(TempFolder::Exists(Bundle("old/legacy.txt")));

    Call("file_open_read", {Str("old/legacy.txt")});
    EXPECT_EQ(Number("file_read_real"), 1.5);
    EXPECT_EQ(Text("file_readln"), "\n");
    EXPECT_EQ(Text("file_read_string"), "two words");
    EXPECT_EQ(Text("file_read_string"), ""); // the LF after the CR
    EXPECT_EQ(Text("file_readln"), "");
    EXPECT_EQ(Number("file_eof"), 1.0);
    EXPECT_FALSE(trap.Reported());
    // Appending keeps what the file holds.
    Call("file_open_append", {Str("old/legacy.txt")});
    Call("file_write_string", {Str("more")});
    Call("file_close");
    EXPECT_EQ(TempFolder::Read(Save("old/legacy.txt")), "    1.5000\ntwo words\r\nmore");

    // Open for writing it is not read; open for reading it is not written.
    Call("file_open_write", {Str("old/other.txt")});
    EXPECT_TRUE(IsUndefined("file_read_string"));
    EXPECT_TRUE(Reported("File not opened for reading."));
    trap.Next();
    EXPECT_TRUE(IsUndefined("file_eof"));
    EXPECT_TRUE(Reported("File is not opened for reading."));
    trap.Next();
    Call("file_open_read", {Str("old/legacy.txt")});
    for (const char* writer : {"file_write_string", "file_write_real"})
    {
        Call(writer, {Real(7)});
        EXPECT_TRUE(Reported("File not opened for writing.")) << writer;
        trap.Next();
    }
    Call("file_writeln");
    EXPECT_TRUE(Reported("File not opened for writing."));
    trap.Next();
    EXPECT_EQ(Text("file_read_string"), "    1.5000"); // still reading from the start
    Call("file_close");
    EXPECT_EQ(TempFolder::Read(Save("old/legacy.txt")), "    1.5000\ntwo words\r\nmore");

    // A missing file opens nothing and says nothing; reading then reports.
    Call("file_open_read", {Str("missing.txt")});
    EXPECT_FALSE(trap.Reported());
    EXPECT_TRUE(IsUndefined("file_read_string"));
    EXPECT_TRUE(Reported("File not opened for reading."));
    trap.Next();
    Call("file_eof");
    EXPECT_TRUE(Reported("File is not opened for reading."));
    trap.Next();
    Call("file_writeln");
    EXPECT_TRUE(Reported("File not opened for writing."));
    trap.Next();
    Call("file_open_write", {Str("")});
    EXPECT_TRUE(Reported("Error opening file for writing."));
}

// The legacy file gives a long line in pieces of at most 1023 characters.
TEST_F(FileBuiltins, LegacyFileReadsLongLinesInPieces)
{
    TempFolder::Write(Save("long.txt"), std::string(1500, 'a') + "\n" + std::string(1500, 'b') + "\n");
    Call("file_open_read", {Str("long.txt")});
    EXPECT_EQ(Text("file_read_string"), std::string(1023, 'a'));
    EXPECT_EQ(Text("file_read_string"), std::string(477, 'a')); // the LF is taken, not kept
    EXPECT_EQ(Text("file_readln"), std::string(1023, 'b'));
    EXPECT_EQ(Text("file_readln"), std::string(477, 'b') + "\n");
    EXPECT_EQ(Text("file_readln"), "");
    Call("file_close");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(FileBuiltins, CloseAllSavesEveryFileWrittenButNotClosed)
{
    double text = Number("file_text_open_write", {Str("t.txt")});
    Call("file_text_write_string", {Real(text), Str("text")});
    double bin = Number("file_bin_open", {Str("b.bin"), Real(1)});
    Call("file_bin_write_byte", {Real(bin), Real('b')});
    Call("file_open_write", {Str("l.txt")});
    Call("file_write_string", {Str("legacy")});
    Call("ini_open", {Str("s.ini")});
    Call("ini_write_string", {Str("s"), Str("k"), Str("v")});

    File_CloseAll();
    EXPECT_EQ(TempFolder::Read(Save("t.txt")), "text");
    EXPECT_EQ(TempFolder::Read(Save("b.bin")), "b");
    EXPECT_EQ(TempFolder::Read(Save("l.txt")), "legacy");
    EXPECT_EQ(TempFolder::Read(Save("s.ini")), "[s]\r\nk=\"v\"\r\n");
    // Everything is closed: the ids are free again.
    EXPECT_EQ(Number("file_text_open_from_string", {Str("")}), 1.0);
}

// The built-ins registered again, as a game load registers them, let go of the files the last
// game left open without writing them, and every id is free again.
TEST_F(FileBuiltins, RegisteringAgainDropsOpenFilesUnwritten)
{
    double text = Number("file_text_open_write", {Str("dropped.txt")});
    Call("file_text_write_string", {Real(text), Str("text")});
    double bin = Number("file_bin_open", {Str("dropped.bin"), Real(1)});
    Call("file_bin_write_byte", {Real(bin), Real('b')});
    Call("file_open_write", {Str("dropped_legacy.txt")});
    Function_File_Register();
    File_CloseAll();
    EXPECT_FALSE(TempFolder::Exists(Save("dropped.txt")));
    EXPECT_FALSE(TempFolder::Exists(Save("dropped.bin")));
    EXPECT_EQ(Number("file_text_open_from_string", {Str("")}), 1.0);
    TempFolder::Write(Save("one.bin"), "1");
    EXPECT_EQ(Number("file_bin_open", {Str("one.bin"), Real(0)}), 1.0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// ---- Files and folders -------------------------------------------------------------------------

TEST_F(FileBuiltins, GameFolderFilesAreReadButNeverChanged)
{
    TempFolder::Write(Bundle("shipped.txt"), "game");
    TempFolder::Write(Save("mine.txt"), "mine");
    EXPECT_EQ(Number("file_exists", {Str("shipped.txt")}), 1.0);
    EXPECT_EQ(Number("file_exists", {Str("mine.txt")}), 1.0);
    EXPECT_EQ(Number("file_exists", {Str("none.txt")}), 0.0);
    EXPECT_EQ(Number("file_delete", {Str("shipped.txt")}), 0.0);
    EXPECT_TRUE(TempFolder::Exists(Bundle("shipped.txt")));
    EXPECT_EQ(Number("file_delete", {Str("mine.txt")}), 1.0);
    EXPECT_FALSE(TempFolder::Exists(Save("mine.txt")));

    // A copy of a shipped file goes into the save area and replaces what was there.
    TempFolder::Write(Save("copies/c.txt"), "old and longer");
    EXPECT_EQ(Number("file_copy", {Str("shipped.txt"), Str("copies/c.txt")}), 0.0);
    EXPECT_EQ(TempFolder::Read(Save("copies/c.txt")), "game");
    EXPECT_EQ(Number("file_copy", {Str("none.txt"), Str("x.txt")}), -1.0);
    EXPECT_TRUE(trap.console.Contains("Unable to open source file none.txt"));
    // A destination that is a folder cannot be opened: -1, said with the destination's name,
    // and the folder is left as it was.
    TempFolder::Write(Save("box/inside.txt"), "kept");
    EXPECT_EQ(Number("file_copy", {Str("shipped.txt"), Str("box")}), -1.0);
    EXPECT_TRUE(trap.console.Contains("Unable to open destination file box\n"));
    EXPECT_EQ(TempFolder::Read(Save("box/inside.txt")), "kept");
    // A destination that opens but takes no bytes (a full device): -1 with the same line.
    ASSERT_EQ(symlink("/dev/full", Save("full.bin").c_str()), 0);
    trap.console.Clear();
    EXPECT_EQ(Number("file_copy", {Str("shipped.txt"), Str("full.bin")}), -1.0);
    EXPECT_TRUE(trap.console.Contains("Unable to open destination file full.bin\n")) << trap.console.Text();
    std::remove(Save("full.bin").c_str());

    EXPECT_EQ(Number("file_rename", {Str("copies/c.txt"), Str("copies/d.txt")}), 1.0);
    EXPECT_EQ(TempFolder::Read(Save("copies/d.txt")), "game");
    EXPECT_TRUE(IsUndefined("file_rename", {Str("shipped.txt"), Str("moved.txt")}));
    EXPECT_TRUE(TempFolder::Exists(Bundle("shipped.txt")));

    EXPECT_EQ(Number("directory_create", {Str("deep/er")}), 1.0);
    EXPECT_EQ(Number("directory_exists", {Str("deep/er")}), 1.0);
    TempFolder::Write(Save("deep/er/f.txt"), "f");
    Call("directory_destroy", {Str("")}); // never the whole save area
    Call("directory_destroy", {Str("./")});
    EXPECT_TRUE(TempFolder::Exists(Save("deep/er/f.txt")));
    Call("directory_destroy", {Str("deep")});
    EXPECT_EQ(Number("directory_exists", {Str("deep")}), 0.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(FileBuiltins, FileSearchListsBothPlacesOnceAndFoldersOnlyWhenAsked)
{
    TempFolder::Write(Save("a.txt"), "");
    TempFolder::Write(Save("both.txt"), "");
    TempFolder::Write(Save("other.dat"), "");
    TempFolder::Write(Bundle("both.txt"), "");
    TempFolder::Write(Bundle("c.txt"), "");
    TempFolder::Write(Save("dir.txt/inner"), "");
    TempFolder::Write(Save("noext"), "");
    TempFolder::Write(Save(".hidden"), "");
    auto search = [&](const char* mask, double attributes)
    {
        std::vector<std::string> names;
        for (std::string n = Text("file_find_first", {Str(mask), Real(attributes)}); !n.empty();
             n = Text("file_find_next"))
            names.push_back(n);
        Call("file_find_close");
        return names;
    };
    EXPECT_EQ(search("*.txt", 0), (std::vector<std::string>{"a.txt", "both.txt", "c.txt"}));
    EXPECT_EQ(search("*.txt", 16), (std::vector<std::string>{"a.txt", "both.txt", "dir.txt", "c.txt"}));
    EXPECT_EQ(search("*.none", 0), std::vector<std::string>{});
    // "*.*" is every name, a dot in it or not; masks ignore case.
    EXPECT_EQ(search("*.*", 0),
              (std::vector<std::string>{".hidden", "a.txt", "both.txt", "noext", "other.dat", "c.txt"}));
    EXPECT_EQ(search("A*.TXT", 0), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(Text("file_find_next"), "");
    EXPECT_EQ(Number("file_attributes", {Str("dir.txt"), Real(0)}), 0.0); // no file of that name
    EXPECT_EQ(Number("file_attributes", {Str("c.txt"), Real(0)}), 0.0);
    ASSERT_EQ(chmod(Save("a.txt").c_str(), 0444), 0);
    EXPECT_EQ(Number("file_attributes", {Str("a.txt"), Real(0)}), 1.0);
    EXPECT_EQ(search("*.txt", 1), (std::vector<std::string>{"a.txt"})); // read-only files only
    EXPECT_EQ(Number("file_attributes", {Str(".hidden"), Real(0)}), 2.0); // a dot file is hidden
    EXPECT_EQ(Number("file_attributes", {Str("none"), Real(0)}), 0.0);
}

// Only '*' and '?' are wildcards of a search mask: a '[' matches itself, so a name holding
// brackets is found by its own name and is not taken for another (before, "[1]" in the mask
// stood for the character 1, so the mask of "slot[1].sav" found "slot1.sav" and missed itself).
TEST_F(FileBuiltins, SearchMasksTakeBracketsAsThemselves)
{
    for (const char* name : {"slot[1].sav", "slot1.sav", "slot[ab].sav", "slota.sav", "slot[.sav"})
        TempFolder::Write(Save(name), "");
    struct Case
    {
        const char* mask;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        {"slot[1].sav", {"slot[1].sav"}},
        {"slot[?].sav", {"slot[1].sav"}},
        {"slot[ab].sav", {"slot[ab].sav"}},
        {"slot[*", {"slot[.sav", "slot[1].sav", "slot[ab].sav"}},
        {"slot?.sav", {"slot1.sav", "slot[.sav", "slota.sav"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        for (std::string n = Text("file_find_first", {Str(c.mask), Real(0)}); !n.empty();
             n = Text("file_find_next"))
            names.push_back(n);
        Call("file_find_close");
        EXPECT_EQ(names, c.found) << c.mask;
    }
}

// A search whose mask is a script object: the object's toString, run to convert the mask,
// starts a search of its own. The outer search lists only what its own mask matches (before,
// the table was emptied before the conversion, so the inner search's names came first and
// hid the outer ones of the same name).
TEST_F(FileBuiltins, ASearchStartedWhileTheMaskIsConvertedDoesNotMixIntoTheOuterOne)
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    TestBytecode bc(R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    push.s "*.txt"
    conv.s.v
    call.i file_find_first 2
    popz.v
    push.s "*.dat"
    conv.s.v
    ret.v
.code main
    push.d 0
    conv.d.v
)" + PushObjectWithMethod("toString") +
                    R"(    call.i file_find_first 2
    push.s "|"
    conv.s.v
    add.v.v
    call.i file_find_next 0
    add.v.v
    ret.v
)");
    ASSERT_TRUE(bc.loaded) << bc.error;
    const std::string saves = GetSavePrePend(); // the loaded game's save area
    TempFolder::Write(saves + "a.txt", "");
    TempFolder::Write(saves + "b.dat", "");
    ScriptValue r = bc.Run("main");
    ASSERT_TRUE(r.Is(ValueKind::String)) << ScriptValue_KindName(&r);
    EXPECT_STREQ(ScriptValue_GetStringText(&r), "b.dat|");
    ScriptValue_Release(&r);
    std::remove((saves + "a.txt").c_str());
    std::remove((saves + "b.dat").c_str());
    TestScriptObjects_FreeAll();
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// ---- File names --------------------------------------------------------------------------------

TEST_F(FileBuiltins, FileNamePiecesAndExtensionChanges)
{
    struct Case
    {
        const char* builtin;
        std::vector<const char*> args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"filename_name", {"a/b\\c.txt"}, "c.txt"},
        {"filename_name", {"plain"}, "plain"},
        {"filename_ext", {"a/b.tar.gz"}, ".gz"},
        {"filename_ext", {"noext"}, ""},
        {"filename_ext", {"saves.old/file"}, ""}, // a dot in a folder name is no extension
        {"filename_drive", {"C:\\games\\x"}, "C:"},
        {"filename_drive", {"/home/x"}, ""},
        {"filename_dir", {"a/b/c.txt"}, "a/b"},
        {"filename_dir", {"/c.txt"}, ""},
        {"filename_path", {"a/b/c.txt"}, "a/b\\"},
        {"filename_path", {"nothing-here.txt"}, ""},
        {"filename_change_ext", {"a/b.txt", ".png"}, "a/b.png"},
        {"filename_change_ext", {"a/b.txt", "png"}, "a/b.png"},
        {"filename_change_ext", {"a/b", "png"}, "a/b.png"},
        {"filename_change_ext", {"a/b", ""}, "a/b"},
        {"filename_change_ext", {"saves.old/file", ".txt"}, "saves.old/file.txt"},
        {"filename_change_ext", {"x.y.z", ".w"}, "x.y.w"},
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptValue> args;
        for (const char* a : c.args)
            args.push_back(Str(a));
        EXPECT_EQ(Text(c.builtin, std::move(args)), c.expected) << c.builtin << "(" << c.args[0] << ")";
    }
    // A bare name of a file in the save area lies in the save area's folder.
    TempFolder::Write(Save("here.txt"), "");
    std::string folder = game.prefix.substr(0, game.prefix.size() - 1);
    EXPECT_EQ(Text("filename_dir", {Str("here.txt")}), folder);
    EXPECT_EQ(Text("filename_path", {Str("here.txt")}), folder + "\\");
    EXPECT_FALSE(trap.Reported());

    // A bare name found only among the game's own files lies in the game's folder.
    TempFolder::Write(Bundle("shipped-here.txt"), "");
    EXPECT_EQ(Text("filename_dir", {Str("shipped-here.txt")}), game.folder.Game());
    EXPECT_EQ(Text("filename_path", {Str("shipped-here.txt")}), game.folder.Game() + "\\");
    EXPECT_FALSE(trap.Reported());

    // Numbers and booleans are names like any other text, never a missing one.
    for (ScriptValue number : {Real(5), Int32(7), Int64(9), Bool(true)})
    {
        EXPECT_EQ(Text("filename_dir", {number}), "");
        EXPECT_EQ(Text("filename_path", {number}), "");
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // No name at all: fatal for the folder built-ins, the empty text for the extension change.
    EXPECT_TRUE(IsUndefined("filename_dir", {Undefined()}));
    EXPECT_TRUE(Reported("null string passed to filename_dir"));
    trap.Next();
    EXPECT_TRUE(IsUndefined("filename_path", {Undefined()}));
    EXPECT_TRUE(Reported("null string passed to filename_path"));
    trap.Next();
    EXPECT_EQ(Text("filename_change_ext", {Undefined(), Str(".png")}), "");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// ---- Programs, command line and environment -----------------------------------------------------

TEST_F(FileBuiltins, ProgramsRunWithTheirArgumentsAndTheCommandLineIsKept)
{
    std::string marker = game.folder.Root() + "/made by touch";
    EXPECT_EQ(Number("execute_program", {Str("touch"), Str(("\"" + marker + "\"").c_str()), Real(1)}), 0.0);
    EXPECT_TRUE(TempFolder::Exists(marker));
    EXPECT_EQ(Number("execute_program", {Str("no-such-program-here"), Str(""), Real(1)}), -1.0);
    EXPECT_TRUE(trap.console.Contains("Cannot execute no-such-program-here"));
    EXPECT_EQ(Number("execute_shell", {Str(""), Str("")}), 0.0);

    ParseCommandLine("pondrel -game \"my game.win\"");
    EXPECT_EQ(Number("parameter_count"), 3.0);
    EXPECT_EQ(Text("parameter_string", {Real(2)}), "my game.win");
    EXPECT_EQ(Text("parameter_string", {Real(-1)}), "");
    EXPECT_EQ(Text("parameter_string", {Real(3)}), "");

    setenv("PONDREL_FILE_TEST", "value 1", 1);
    EXPECT_EQ(Text("environment_get_variable", {Str("PONDREL_FILE_TEST")}), "value 1");
    unsetenv("PONDREL_FILE_TEST");
    EXPECT_EQ(Text("environment_get_variable", {Str("PONDREL_FILE_TEST")}), "");
}

// ---- Ini files ---------------------------------------------------------------------------------

TEST_F(FileBuiltins, IniReadsConvertNumbersAndDefaults)
{
    Call("ini_open_from_string", {Str("[n]\nnum=12abc\nword=abc\nhalf=0.5\n")});
    struct Case
    {
        const char* key;
        double expected;
    };
    for (const Case& c : {Case{"num", 12}, Case{"word", 0}, Case{"half", 0.5}, Case{"missing", 7}})
        EXPECT_EQ(Number("ini_read_real", {Str("n"), Str(c.key), Real(7)}), c.expected) << c.key;
    EXPECT_EQ(Text("ini_read_string", {Str("n"), Str("word"), Str("d")}), "abc");
    EXPECT_EQ(Text("ini_read_string", {Str("n"), Str("missing"), Real(3)}), "3");
    EXPECT_EQ(Number("ini_key_exists", {Str("n"), Str("num")}), 1.0);
    EXPECT_EQ(Number("ini_section_exists", {Str("x")}), 0.0);
    Call("ini_write_real", {Str("n"), Str("w"), Real(0.5)});
    Call("ini_key_delete", {Str("n"), Str("num")});
    EXPECT_EQ(Ini_ReadReal("n", "w", -1), 0.5);
    // The text comes back from the close; an ini made from text is never written.
    // (the ini keeps its keys newest first)
    EXPECT_EQ(Text("ini_close"), "[n]\r\nw=\"0.500000\"\r\nhalf=\"0.5\"\r\nword=\"abc\"\r\n");
    EXPECT_FALSE(trap.Reported());
    EXPECT_FALSE(TempFolder::Exists(game.prefix)); // nothing was written anywhere
    EXPECT_EQ(Text("ini_close"), ""); // none open: no message
    EXPECT_FALSE(trap.Reported());

    struct Missing
    {
        const char* builtin;
        std::vector<const char*> args;
        const char* message;
    };
    const std::vector<Missing> missing = {
        {"ini_read_string", {"s", "k", "d"}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {"s", "k"}, "Trying to read from undefined INI file"},
        {"ini_write_string", {"s", "k", "v"}, "Trying to write to undefined INI file"},
        {"ini_write_real", {"s", "k", "1"}, "Trying to write to undefined INI file"},
        {"ini_section_delete", {"s"}, "Trying to change undefined INI file"},
    };
    for (const Missing& m : missing)
    {
        std::vector<ScriptValue> args;
        for (const char* a : m.args)
            args.push_back(Str(a));
        Call(m.builtin, std::move(args));
        EXPECT_TRUE(Reported(m.message)) << m.builtin;
        trap.Next();
    }
    EXPECT_EQ(Number("ini_read_real", {Str("s"), Str("k"), Real(4)}), 4.0);
    EXPECT_TRUE(Reported("Trying to read from undefined INI file"));
}

// A name with no '=' after it anywhere in the rest of the text is no key, and it ends the
// parse: a section header after it is part of that name, not a section.
TEST_F(FileBuiltins, IniTextEndingInANameWithoutAnEqualsSignEndsThere)
{
    Call("ini_open_from_string", {Str("[s]\nk=1\nlonely\n[t]\n")});
    EXPECT_EQ(Text("ini_read_string", {Str("s"), Str("k"), Str("none")}), "1");
    EXPECT_EQ(Number("ini_section_exists", {Str("s")}), 1.0);
    EXPECT_EQ(Number("ini_section_exists", {Str("t")}), 0.0);
    EXPECT_EQ(Text("ini_close"), "[s]\r\nk=\"1\"\r\n");
    EXPECT_FALSE(trap.Reported());
}

// A real of any size is written with all its digits and reads back the same, through the
// built-in and the engine's own writer (before, the text was cut at 255 characters, so a real
// above about 1e255 read back as a far smaller number).
TEST_F(FileBuiltins, IniRealsOfEverySizeReadBackTheSame)
{
    const double values[] = {0.5, -2.25, 1e255, 1e300, -1.5e299, 1.7976931348623157e308};
    Call("ini_open_from_string", {Str("")});
    for (double v : values)
    {
        Call("ini_write_real", {Str("s"), Str("builtin"), Real(v)});
        EXPECT_EQ(Number("ini_read_real", {Str("s"), Str("builtin"), Real(0)}), v);
        Ini_WriteReal("s", "engine", v);
        EXPECT_EQ(Ini_ReadReal("s", "engine", 0), v);
    }
    ScriptValue closed = Call("ini_close");
    ScriptValue_Release(&closed);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(FileBuiltins, IniWritesThatReadBackAreKeptAndTheRestRefusedWithoutHarmToOtherKeys)
{
    struct Entry
    {
        const char* section;
        const char* key;
        const char* value;
    };
    // Written between apostrophes, bare, or as before: each reads back whole from the file.
    const std::vector<Entry> kept = {
        {"s", "quoted", "say \"hi\""},       {"s", "both", "it's \"x\""},
        {"s", "marks", "a;b#c"},             {"s", "padded", "  two blanks  "},
        {"s", "empty", ""},                  {"s", "a#b;c", "inner marks in the key"},
        {"my [section", "k", "v"},           {"s", "apostrophe", "'lead"},
    };
    // What the text form cannot hold: nothing is stored.
    const std::vector<Entry> refused = {
        {"s", "lines", "one\ntwo"},      {"s", "return", "one\rtwo"},  {"s", "both_lead", "'a\" b"},
        {"s", "k=v", "1"},               {"s", "#hash", "1"},          {"s", ";semi", "1"},
        {"s", " lead", "1"},             {"s", "trail ", "1"},         {"s", "[open", "1"},
        {"s", "line\nkey", "1"},         {"a]b", "k", "1"},            {"s", "quoted", "swallow\nnext=1"},
    };
    Call("ini_open", {Str("round.ini")});
    for (const Entry& e : kept)
        Call("ini_write_string", {Str(e.section), Str(e.key), Str(e.value)});
    for (const Entry& e : refused)
        Call("ini_write_string", {Str(e.section), Str(e.key), Str(e.value)});
    Call("ini_write_string", {Str("s"), Str("after"), Str("still here")});
    Call("ini_close");
    ASSERT_TRUE(TempFolder::Exists(Save("round.ini")));

    Call("ini_open", {Str("round.ini")});
    for (const Entry& e : kept)
        EXPECT_EQ(Text("ini_read_string", {Str(e.section), Str(e.key), Str("<none>")}), e.value)
            << "[" << e.section << "] " << e.key << "\n" << TempFolder::Read(Save("round.ini"));
    for (const Entry& e : refused)
    {
        if (std::string(e.key) == "quoted") continue; // kept its first value, above
        EXPECT_EQ(Number("ini_key_exists", {Str(e.section), Str(e.key)}), 0.0) << e.section << " " << e.key;
    }
    EXPECT_EQ(Number("ini_section_exists", {Str("a]b")}), 0.0);
    EXPECT_EQ(Text("ini_read_string", {Str("s"), Str("after"), Str("<none>")}), "still here");
    EXPECT_EQ(Number("ini_key_exists", {Str("s"), Str("next")}), 0.0);
    Call("ini_close");
    EXPECT_FALSE(trap.Reported());
}

TEST_F(FileBuiltins, IniFilesAreWrittenOnlyWhenClosedAfterAChange)
{
    TempFolder::Write(Bundle("config.ini"), "[a]\nk=1\n");
    Ini_Open("config.ini");
    Ini_Open(""); // an empty name keeps the open ini
    EXPECT_EQ(Ini_ReadReal("a", "k", 0), 1.0);
    Ini_WriteReal("a", "k", 2);
    EXPECT_FALSE(TempFolder::Exists(Save("config.ini")));
    Call("ini_open", {Str("other.ini")}); // closing by opening another writes the change
    EXPECT_EQ(TempFolder::Read(Save("config.ini")), "[a]\r\nk=\"2.000000\"\r\n");
    EXPECT_EQ(TempFolder::Read(Bundle("config.ini")), "[a]\nk=1\n");
    Call("ini_close");
    EXPECT_FALSE(TempFolder::Exists(Save("other.ini"))); // unchanged: not written
    EXPECT_FALSE(trap.Reported());
}

// A full disk while the player's settings are written: the file is written whole or not at
// all, so the old one keeps every key, one line says so, and nothing is left beside it. The
// text files the save slots are written through take the same path.
TEST_F(FileBuiltins, AFullDiskKeepsTheOldIniFileWholeAndSaysSoOnce)
{
    std::string old = "[settings]\r\n";
    for (int i = 0; i < 110; ++i)
        old += "key" + std::to_string(i) + "=\"" + std::string(28, static_cast<char>('a' + i % 26)) + "\"\r\n";
    ASSERT_GT(old.size(), 4000u);
    TempFolder::Write(Save("config.ini"), old);
    {
        CapturedConsole console;
        FullDisk disk(1000);
        Call("ini_open", {Str("config.ini")});
        Call("ini_write_real", {Str("settings"), Str("volume"), Real(3)});
        ScriptValue closed = Call("ini_close");
        ScriptValue_Release(&closed);
        EXPECT_EQ(TempFolder::Read(Save("config.ini")), old);
        EXPECT_EQ(console.Text().find("Could not write " + Save("config.ini") + " ("), 0u) << console.Text();
        EXPECT_EQ(std::count(console.Text().begin(), console.Text().end(), '\n'), 1);

        const double file = Number("file_text_open_write", {Str("game1.sav")});
        const std::string line(2000, 's');
        Call("file_text_write_string", {Real(file), Str(line.c_str())});
        Call("file_text_close", {Real(file)});
        EXPECT_FALSE(TempFolder::Exists(Save("game1.sav")));
        EXPECT_TRUE(console.Contains("Could not write " + Save("game1.sav") + " ("));
    }
    EXPECT_EQ(TestFiles_List(game.prefix), (std::vector<std::string>{"config.ini"}));
    // With room on the disk the change is there, beside every old key.
    Call("ini_open", {Str("config.ini")});
    Call("ini_write_real", {Str("settings"), Str("volume"), Real(3)});
    ScriptValue closed = Call("ini_close");
    ScriptValue_Release(&closed);
    const std::string now = TempFolder::Read(Save("config.ini"));
    EXPECT_NE(now.find("volume=\"3.000000\""), std::string::npos);
    EXPECT_NE(now.find("key109="), std::string::npos);
    EXPECT_EQ(TestFiles_List(game.prefix), (std::vector<std::string>{"config.ini"}));
}

// ---- Data files --------------------------------------------------------------------------------

TEST_F(FileBuiltins, UnzipExtractsEveryEntryIntoTheSaveAreaAndSkipsEscapingNames)
{
    std::string archive = Save("pack.zip");
    TempFolder::Write(archive, "");
    std::string script = "import zipfile\n"
                         "with zipfile.ZipFile('" + archive + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "    z.writestr('a.txt', 'alpha' * 100)\n"
                         "    z.writestr('sub/', '')\n"
                         "    z.writestr('sub/b.txt', 'beta')\n"
                         "    z.writestr(zipfile.ZipInfo('../evil.txt'), 'no')\n"
                         "    z.writestr(zipfile.ZipInfo('sub/../../evil2.txt'), 'no')\n"
                         "    z.writestr(zipfile.ZipInfo('/abs.txt'), 'no')\n"
                         "    z.writestr('empty/', '')\n"
                         "    z.writestr(zipfile.ZipInfo('sub/../up.txt'), 'no')\n"
                         "    z.writestr(zipfile.ZipInfo('C:/drive.txt'), 'no')\n";
    std::string scriptPath = game.folder.Root() + "/make_zip.py";
    TempFolder::Write(scriptPath, script);
    ASSERT_EQ(std::system(("python3 '" + scriptPath + "'").c_str()), 0);

    // The answer counts every entry of the archive, the skipped ones too.
    EXPECT_EQ(Number("zip_unzip", {Str("pack.zip"), Str("out")}), 9.0);
    std::string alpha;
    for (int i = 0; i < 100; ++i)
        alpha += "alpha";
    EXPECT_EQ(TempFolder::Read(Save("out/a.txt")), alpha);
    EXPECT_EQ(TempFolder::Read(Save("out/sub/b.txt")), "beta");
    EXPECT_FALSE(TempFolder::Exists(Save("evil.txt")));
    EXPECT_FALSE(TempFolder::Exists(Save("evil2.txt")));
    EXPECT_FALSE(TempFolder::Exists(game.prefix + "../evil.txt"));
    EXPECT_FALSE(TempFolder::Exists("/abs.txt"));
    EXPECT_TRUE(trap.console.Contains("skipping ../evil.txt"));
    // A folder entry makes the folder, empty as it is, and is no failed write.
    struct stat folder;
    EXPECT_TRUE(::stat(Save("out/empty").c_str(), &folder) == 0 && S_ISDIR(folder.st_mode));
    EXPECT_FALSE(trap.console.Contains("Failed to write")) << trap.console.Text();
    // Any ".." component and a drive are refused, even where the name would stay inside.
    EXPECT_FALSE(TempFolder::Exists(Save("out/up.txt")));
    EXPECT_FALSE(TempFolder::Exists(Save("out/C:")));
    EXPECT_TRUE(trap.console.Contains("skipping sub/../up.txt"));
    EXPECT_TRUE(trap.console.Contains("skipping C:/drive.txt"));

    // An archive shipped with the game is found in the game's folder and unpacked into the
    // save area, the game's folder left alone.
    TempFolder::Write(Bundle("shipped.zip"), TempFolder::Read(archive));
    EXPECT_EQ(Number("zip_unzip", {Str("shipped.zip"), Str("fromgame")}), 9.0);
    EXPECT_EQ(TempFolder::Read(Save("fromgame/sub/b.txt")), "beta");
    EXPECT_FALSE(TempFolder::Exists(Bundle("fromgame/sub/b.txt")));

    EXPECT_EQ(Number("zip_unzip", {Str("missing.zip"), Str("out")}), 0.0);
    EXPECT_TRUE(trap.console.Contains("Unable to open"));
}

namespace
{
// Keeps what is written to it (only through Printf).
struct KeptConsole : tagIConsole
{
    std::string text;
    bool Output(const char*) override { return true; }
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char line[1024];
        va_list list;
        va_start(list, format);
        std::vsnprintf(line, sizeof line, format, list);
        va_end(list);
        text += line;
    }
};
} // namespace

// An archive that cannot be opened is said on the debug console, with its path.
TEST_F(FileBuiltins, UnzipSaysOnTheDebugConsoleThatAnArchiveCannotBeOpened)
{
    KeptConsole kept;
    tagIConsole* const debug = DebugConsole;
    DebugConsole = &kept;
    const double entries = Number("zip_unzip", {Str("missing.zip"), Str("out")});
    DebugConsole = debug;
    EXPECT_EQ(entries, 0.0);
    EXPECT_NE(kept.text.find("Unable to open "), std::string::npos) << kept.text;
    EXPECT_NE(kept.text.find("missing.zip for decompression\n"), std::string::npos) << kept.text;
}

// An entry whose data cannot be read whole (a stored entry whose bytes no longer match its
// checksum), or whose file cannot be written (a folder stands in its place), is said on the
// console; the other entries are still extracted.
TEST_F(FileBuiltins, UnzipSaysWhenAnEntryCannotBeReadOrWritten)
{
    struct Case
    {
        const char* corrupt; // the entry whose stored bytes are altered, or ""
        const char* blocked; // the entry whose target is made a folder first, or ""
        const char* said;
        const char* notSaid;
    } cases[] = {
        {"c.txt", "", "read underflow detected", "UNZIP: Failed to write compressed file entry :o"},
        {"", "c.txt", "UNZIP: Failed to write compressed file entry :o", "read underflow detected"},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.said);
        trap.console.Clear();
        const std::string name = "pack" + std::to_string(k) + ".zip";
        const std::string folder = "out" + std::to_string(k++);
        std::string archive = Save(name);
        TempFolder::Write(archive, "");
        std::string script = "import zipfile\n"
                             "p = '" + archive + "'\n"
                             "with zipfile.ZipFile(p, 'w', zipfile.ZIP_STORED) as z:\n"
                             "    z.writestr('c.txt', 'gamma' * 20)\n"
                             "    z.writestr('d.txt', 'delta')\n"
                             "if '" + std::string(c.corrupt) + "':\n"
                             "    data = open(p, 'rb').read()\n"
                             "    i = data.index(b'gammagamma')\n"
                             "    open(p, 'wb').write(data[:i] + b'X' + data[i + 1:])\n";
        std::string scriptPath = game.folder.Root() + "/make_zip.py";
        TempFolder::Write(scriptPath, script);
        ASSERT_EQ(std::system(("python3 '" + scriptPath + "'").c_str()), 0);
        if (*c.blocked)
        {
            ASSERT_EQ(::mkdir(Save(folder).c_str(), 0700), 0);
            ASSERT_EQ(::mkdir(Save(folder + "/" + c.blocked).c_str(), 0700), 0);
        }
        EXPECT_EQ(Number("zip_unzip", {Str(name.c_str()), Str(folder.c_str())}), 2.0);
        // The text alone, without a line break of its own.
        EXPECT_EQ(trap.console.Text(), c.said);
        EXPECT_FALSE(trap.console.Contains(c.notSaid)) << trap.console.Text();
        EXPECT_EQ(TempFolder::Read(Save(folder + "/d.txt")), "delta");
    }
}

// Entries unpacked onto a disk that fills part way: each file that cannot be written whole is
// said once and keeps its earlier contents, and no part of it is left beside it.
TEST_F(FileBuiltins, UnzipOntoAFullDiskKeepsTheEarlierFiles)
{
    const std::string archive = Save("pack.zip");
    TempFolder::Write(archive, "");
    const std::string script = "import zipfile\n"
                               "with zipfile.ZipFile('" + archive + "', 'w', zipfile.ZIP_STORED) as z:\n"
                               "    z.writestr('a.txt', 'alpha' * 100)\n"
                               "    z.writestr('sub/b.txt', 'beta' * 100)\n";
    const std::string scriptPath = game.folder.Root() + "/make_zip.py";
    TempFolder::Write(scriptPath, script);
    ASSERT_EQ(std::system(("python3 '" + scriptPath + "'").c_str()), 0);
    TempFolder::Write(Save("out/a.txt"), "earlier a");
    TempFolder::Write(Save("out/sub/b.txt"), "earlier b");
    {
        FullDisk disk(100);
        EXPECT_EQ(Number("zip_unzip", {Str("pack.zip"), Str("out")}), 2.0);
    }
    EXPECT_EQ(trap.console.Text(),
              "UNZIP: Failed to write compressed file entry :oUNZIP: Failed to write compressed file entry :o");
    EXPECT_EQ(TempFolder::Read(Save("out/a.txt")), "earlier a");
    EXPECT_EQ(TempFolder::Read(Save("out/sub/b.txt")), "earlier b");
    EXPECT_EQ(TestFiles_List(Save("out")), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(TestFiles_List(Save("out/sub")), (std::vector<std::string>{"b.txt"}));
    // With room on the disk both are replaced.
    EXPECT_EQ(Number("zip_unzip", {Str("pack.zip"), Str("out")}), 2.0);
    std::string alpha;
    for (int i = 0; i < 100; ++i)
        alpha += "alpha";
    EXPECT_EQ(TempFolder::Read(Save("out/a.txt")), alpha);
    EXPECT_EQ(TempFolder::Read(Save("out/sub/b.txt")).size(), 400u);
}

TEST_F(FileBuiltins, BuiltinsWithoutTheirServicesAnswerAsFailures)
{
    EXPECT_EQ(Text("json_encode", {Real(0)}), "");
    EXPECT_EQ(Number("json_decode", {Str("a \"quoted\" word")}), -1.0); // parses neither way
    EXPECT_EQ(Number("load_csv", {Str("table.csv")}), -1.0);
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(Number("load_csv", {Real(1)}), -1.0);
    EXPECT_TRUE(Reported("load_csv - parameter should be a filename"));
}

// A game that ends with its files still open keeps what it wrote: the runner's shutdown
// closes them.
TEST(FileBuiltinsInARun, FilesLeftOpenWhenTheGameEndsAreSaved)
{
    TempFolder folder;
    CapturedConsole console;
    ExitRecorder exits;
    auto call = [](const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = testbuiltins::CallBuiltinReleasingArgs(nullptr, name, std::move(args));
        double d = result.Is(ValueKind::Real) ? result.real : -1.0;
        ScriptValue_Release(&result);
        return d;
    };
    int rc = TestRunner_RunGame(folder, "OpenFiles",
                                [&]
                                {
                                    double text = call("file_text_open_write", {Str("left/open.txt")});
                                    call("file_text_write_string", {Real(text), Str("kept\n")});
                                    double bin = call("file_bin_open", {Str("left/open.bin"), Real(1)});
                                    call("file_bin_write_byte", {Real(bin), Real(42)});
                                    call("ini_open", {Str("left/open.ini")});
                                    call("ini_write_real", {Str("s"), Str("k"), Real(1)});
                                });
    EXPECT_EQ(rc, 0);
    std::string save = folder.Data() + "/OpenFiles/left/";
    EXPECT_EQ(TempFolder::Read(save + "open.txt"), "kept\r\n");
    EXPECT_EQ(TempFolder::Read(save + "open.bin"), "*");
    EXPECT_EQ(TempFolder::Read(save + "open.ini"), "[s]\r\nk=\"1.000000\"\r\n");
}
} // namespace

namespace
{
// The file-system, file-name, program, json, csv and zip built-ins handed one value fewer than they read, in
// a block of exactly that many (as a function value's call hands them over): the call reports the count and
// leaves the result undefined. Before, they read past the block for the last value.
TEST_F(FileBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "directory_create directory_destroy directory_exists environment_get_variable execute_program "
        "execute_shell file_copy file_delete file_exists file_find_first file_rename filename_change_ext "
        "filename_dir filename_drive filename_ext filename_name filename_path json_decode json_encode "
        "load_csv parameter_string zip_unzip",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The text and binary file built-ins handed one value fewer than they read, in a block of exactly that many
// (as a function value's call hands them over): the call reports the count and leaves the result undefined.
// Before, they read past the block for the last value.
TEST_F(FileBuiltins, HandleCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "file_bin_close file_bin_open file_bin_position file_bin_read_byte file_bin_rewrite file_bin_size "
        "file_open_append file_open_read file_open_write file_text_close file_text_eof file_text_eoln "
        "file_text_open_append file_text_open_from_string file_text_open_read file_text_open_write "
        "file_text_read_real file_text_read_string file_text_readln file_text_writeln",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The ini file built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(FileBuiltins, IniCallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ini_key_delete ini_key_exists ini_open ini_open_from_string ini_read_real ini_section_delete "
        "ini_section_exists ini_write_real ini_write_string",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The text, binary, legacy and ini file built-ins that read their later values only for a file that is
// open, handed one value fewer than they read in a block of exactly that many (as a function value's call
// hands them over) while such a file is open: the call reports the count and leaves the result undefined.
// Before, they read past the block for the value to write, the position or the default.
TEST_F(FileBuiltins, CallsOnAnOpenFileWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double text = Number("file_text_open_write", {Str("short.txt")});
    const double bin = Number("file_bin_open", {Str("short.bin"), Real(2)});
    EXPECT_TRUE(IsUndefined("ini_open", {Str("short.ini")}));
    EXPECT_TRUE(IsUndefined("file_open_write", {Str("short_legacy.txt")}));
    EXPECT_TRUE(
        testbuiltins::ShortCallsAreReported(trap, nullptr,
                                            "file_text_write_string file_text_write_real file_write_string "
                                            "file_write_real ini_read_string",
                                            Real(text)));
    EXPECT_TRUE(
        testbuiltins::ShortCallsAreReported(trap, nullptr, "file_bin_seek file_bin_write_byte", Real(bin)));
}
} // namespace

namespace
{
// file_attributes handed no value, in a block of its own (as a function value's call may hand it
// over): the call reports the count and leaves the result undefined. Before, it read the name past
// the block.
TEST_F(FileBuiltins, AttributesWithoutANameReportTheCountAndDoNothing)
{
    EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, nullptr, "file_attributes", {}));
}
} // namespace
