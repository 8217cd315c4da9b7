// Secure maps through the built-in table: files in the save area and byte buffers, tied to
// this machine's identity.
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/Checksum.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;

namespace
{
const char* s_identity = "machine-one";
const char* TestIdentity()
{
    return s_identity;
}

class DsSecureMaps : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Data_Structures_Register();
        Buffer_RegisterBuiltins();
        saved = DsSecure_DeviceIdentity;
        DsSecure_DeviceIdentity = TestIdentity;
        s_identity = "machine-one";
    }
    void TearDown() override
    {
        DsSecure_DeviceIdentity = saved;
        Buffer_FreeAll();
        DS_FreeAll();
        Function_Clear();
    }
    std::string SaveFile(const char* name) { return TempFolder::Read(game.prefix + name); }
    // A map with a text, a number and a nested list.
    double SampleMap()
    {
        const double map = CallReal("ds_map_create", {});
        CallBuiltin("ds_map_add", {Real(map), Str("name"), Str("pondrel")});
        CallBuiltin("ds_map_add", {Real(map), Str("score"), Real(12.5)});
        const double list = CallReal("ds_list_create", {});
        CallBuiltin("ds_list_add", {Real(list), Real(1), Str("two")});
        CallBuiltin("ds_map_add_list", {Real(map), Str("items"), Real(list)});
        return map;
    }
    std::string Json(double map) { return CallText("json_encode", {Real(map)}); }

    GameFolder game{"DsSecureGame"};
    RuntimeErrorTrap trap;
    const char* (*saved)() = nullptr;
};
} // namespace

TEST_F(DsSecureMaps, SavedFilesLoadBackOnlyOnTheMachineThatWroteThem)
{
    Function_File_Register();
    const double map = SampleMap();
    const std::string before = Json(map);
    EXPECT_EQ(CallReal("ds_map_secure_save", {Real(map), Str("secure.dat")}), 0.0);
    const std::string file = SaveFile("secure.dat");
    ASSERT_GT(file.size(), 80u);
    EXPECT_EQ(file.find("pondrel"), std::string::npos); // the text is not stored in the clear
    const double loaded = CallReal("ds_map_secure_load", {Str("secure.dat")});
    ASSERT_GE(loaded, 0.0);
    EXPECT_NE(loaded, map);
    EXPECT_EQ(Json(loaded), before);
    EXPECT_EQ(Json(map), before);

    s_identity = "machine-two";
    EXPECT_EQ(CallReal("ds_map_secure_load", {Str("secure.dat")}), -1.0);
    s_identity = "machine-one";
    TempFolder::Write(game.prefix + "short.dat", file.substr(0, 79));
    EXPECT_EQ(CallReal("ds_map_secure_load", {Str("short.dat")}), -1.0);
    EXPECT_EQ(CallReal("ds_map_secure_load", {Str("absent.dat")}), -1.0);
    // A damaged body that is no JSON.
    TempFolder::Write(game.prefix + "damaged.dat", file.substr(0, 80) + "bm90IGpzb24=");
    EXPECT_EQ(CallReal("ds_map_secure_load", {Str("damaged.dat")}), -1.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsSecureMaps, AnInvalidMapSavesTheEmptyObject)
{
    Function_File_Register();
    EXPECT_EQ(CallReal("ds_map_secure_save", {Real(42), Str("empty.dat")}), 0.0);
    EXPECT_FALSE(trap.Reported());
    const std::string file = SaveFile("empty.dat");
    ASSERT_EQ(file.size(), 88u);
    const std::string body = file.substr(80);
    EXPECT_EQ(body.substr(6), "==");
    char decoded[8] = {};
    EXPECT_EQ(Base64_Decode(body.c_str(), sizeof decoded, decoded, false), 4u);
    EXPECT_EQ(std::string(decoded, 4), std::string("{ }\0", 4));
    const double loaded = CallReal("ds_map_secure_load", {Str("empty.dat")});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(CallReal("ds_map_size", {Real(loaded)}), 0.0);
}

TEST_F(DsSecureMaps, BuffersAreReadFromTheirPosition)
{
    Function_File_Register();
    const double map = SampleMap();
    const double buffer = CallReal("buffer_create", {Real(16), Real(1), Real(1)});
    CallBuiltin("buffer_write", {Real(buffer), Real(1), Real(7)});
    const double written = CallReal("ds_map_secure_save_buffer", {Real(map), Real(buffer)});
    EXPECT_GE(written, 0.0);
    // From the current position (the end of the text) nothing matches.
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {Real(buffer)}), -1.0);
    CallBuiltin("buffer_seek", {Real(buffer), Real(0), Real(1)});
    const double loaded = CallReal("ds_map_secure_load_buffer", {Real(buffer)});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Json(loaded), Json(map));
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {Real(99)}), -1.0);
    // The save's result is the write's: -1 for a buffer that is not there, after the report.
    EXPECT_EQ(CallReal("ds_map_secure_save_buffer", {Real(map), Real(99)}), -1.0);
    EXPECT_TRUE(trap.Reported());
}

// A secure text written into a wrap buffer goes on round its end; loaded from where it begins,
// the body is read on round the end too, as many bytes as the buffer holds past the header.
TEST_F(DsSecureMaps, ATextThatWrapsRoundAWrapBufferLoadsBack)
{
    Function_File_Register();
    const double map = SampleMap();
    const double buffer = CallReal("buffer_create", {Real(256), Real(2), Real(1)});
    // The header ends four bytes before the end of the block: the body runs on at offset 0.
    CallBuiltin("buffer_seek", {Real(buffer), Real(0), Real(256 - 84)});
    EXPECT_EQ(CallReal("ds_map_secure_save_buffer", {Real(map), Real(buffer)}), 0.0);
    CallBuiltin("buffer_seek", {Real(buffer), Real(0), Real(256 - 84)});
    const double loaded = CallReal("ds_map_secure_load_buffer", {Real(buffer)});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Json(loaded), Json(map));
    // The header and the buffer's size less 79 body bytes were read: one byte past the start.
    EXPECT_EQ(CallReal("buffer_tell", {Real(buffer)}), 256 - 83.0);
    EXPECT_FALSE(trap.Reported());
}

// A header of another machine ends the load: the buffer has moved past the header only.
TEST_F(DsSecureMaps, AForeignHeaderLeavesTheBufferJustPastIt)
{
    const double map = SampleMap();
    const double buffer = CallReal("buffer_create", {Real(16), Real(1), Real(1)});
    ASSERT_EQ(CallReal("ds_map_secure_save_buffer", {Real(map), Real(buffer)}), 0.0);
    ASSERT_GT(CallReal("buffer_tell", {Real(buffer)}), 100.0);
    CallBuiltin("buffer_seek", {Real(buffer), Real(0), Real(0)});
    s_identity = "machine-two";
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {Real(buffer)}), -1.0);
    EXPECT_EQ(CallReal("buffer_tell", {Real(buffer)}), 80.0);
}

namespace
{
// The secure map save and load built-ins handed one value fewer than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(DsSecureMaps, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_map_secure_load ds_map_secure_load_buffer ds_map_secure_save ds_map_secure_save_buffer",
        testvalues::Real(0)));
}
} // namespace
