// Feeds arbitrary bytes to the readers of text and binary files, through the built-ins the game
// calls: the first byte gives how many of the next bytes are the order of reads, the rest is
// the file. It is written into the save area and read with file_text_open_read (the reads in
// turn until the end, with the end and end-of-line tests), read byte by byte and by seeks with
// file_bin_open, read in the same order with the single legacy file (file_open_read), and its
// text up to the first zero byte is read with file_text_open_from_string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "fuzz/FuzzBuiltins.h"
#include "fuzz/FuzzSaveArea.h"

namespace
{
const char* const FILE_NAME = "fuzz.txt";

void Quiet(const char*, size_t) {}

// Calls the named built-in with the arguments; the result's real, or 0.
double Call(const char* name, std::vector<ScriptValue> args)
{
    return FuzzBuiltin_Call(name, std::move(args));
}

// Reads the open text file in the order of reads until its end. A line is read at least every
// other round (a string or a number read may stop on a line end, or take nothing), and each
// takes at least one byte, so the rounds reach the end of any file.
void ReadText(double file, const uint8_t* order, size_t orderSize, size_t fileSize)
{
    static const char* const READS[] = {"file_text_read_string", "file_text_readln", "file_text_read_real",
                                        "file_text_eoln"};
    for (size_t round = 0; round < 2 * fileSize + 4; ++round)
    {
        if (Call("file_text_eof", {FuzzValue_Real(file)}) != 0.0) break;
        const uint8_t pick = orderSize > 0 ? order[round % orderSize] : static_cast<uint8_t>(round);
        Call(READS[pick % 4], {FuzzValue_Real(file)});
        if (pick % 4 != 1 && round % 2 == 1) Call("file_text_readln", {FuzzValue_Real(file)});
    }
    Call("file_text_close", {FuzzValue_Real(file)});
}

// The same with the legacy file's reads (its end is known only once a read has met it).
void ReadLegacy(const uint8_t* order, size_t orderSize, size_t fileSize)
{
    static const char* const READS[] = {"file_read_string", "file_readln", "file_read_real"};
    Call("file_open_read", {FuzzValue_Text(FILE_NAME)});
    for (size_t round = 0; round < 2 * fileSize + 4; ++round)
    {
        if (Call("file_eof", {}) != 0.0) break;
        const uint8_t pick = orderSize > 0 ? order[round % orderSize] : static_cast<uint8_t>(round);
        Call(READS[pick % 3], {});
        if (pick % 3 != 1 && round % 2 == 1) Call("file_readln", {});
    }
    Call("file_close", {});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        FuzzSaveArea_Make("/tmp/pondrel_fuzz_text_XXXXXX", "fuzztext");
        Function_File_Register();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > (12u << 10)) return 0;
    const size_t orderSize = std::min<size_t>(data[0] % 16, size - 1);
    const uint8_t* order = data + 1;
    const uint8_t* bytes = order + orderSize;
    const size_t fileSize = size - 1 - orderSize;
    if (!LoadSave_WriteSaveFile(FILE_NAME, bytes, static_cast<int>(fileSize))) return 0;

    const double text = Call("file_text_open_read", {FuzzValue_Text(FILE_NAME)});
    if (text > 0.0) ReadText(text, order, orderSize, fileSize);

    // The binary reader: every byte in turn, then seeks taken from the order of reads.
    const double binary = Call("file_bin_open", {FuzzValue_Text(FILE_NAME), FuzzValue_Real(0)});
    if (binary > 0.0)
    {
        const double length = Call("file_bin_size", {FuzzValue_Real(binary)});
        for (double i = 0; i <= length; ++i)
            Call("file_bin_read_byte", {FuzzValue_Real(binary)});
        for (size_t i = 0; i < orderSize; ++i)
        {
            Call("file_bin_seek", {FuzzValue_Real(binary), FuzzValue_Real(static_cast<int8_t>(order[i]))});
            Call("file_bin_read_byte", {FuzzValue_Real(binary)});
        }
        Call("file_bin_close", {FuzzValue_Real(binary)});
    }

    ReadLegacy(order, orderSize, fileSize);

    // The same text made into a file from a string (it ends at the first zero byte).
    std::string fromString(reinterpret_cast<const char*>(bytes), fileSize);
    fromString.resize(std::strlen(fromString.c_str()));
    const double made = Call("file_text_open_from_string", {FuzzValue_Text(fromString)});
    if (made > 0.0) ReadText(made, order, orderSize, fromString.size());

    LoadSave_DeleteSaveFile(FILE_NAME);
    Function_File_Reset();
    return 0;
}
