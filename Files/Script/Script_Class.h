// Script_Class: one script resource: its name and the code it runs.
#pragma once

#include <cstdint>

class CCode;
class CStream;
struct GameDataReader;
struct CompiledCodeEntry;

class CScript
{
  public:
    // The name is not copied (it lives in the game data or with the script manager).
    explicit CScript(const char* scriptName);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reads a script record {name offset, code index} at offset of the image. Data without
    // code keeps a copy of the source text the second word names instead. False when the
    // record lies outside the image.
    bool Load(const GameDataReader& image, uint64_t offset);

    // Compiled code: binds entry codeIndex of the compiled-code table. Bytecode: a new code
    // body for the index. False when the index names neither.
    bool BindCode();
    CCode* GetCode() const { return code; }
    // A new memory-manager text that the caller frees: a copy of the stored source text; else,
    // with a text stream, the text it holds unscrambled; else an empty text.
    char* GetText() const;

    CStream* textStream;               // the scrambled source text (owned), or null
    CCode* code;                       // the bytecode body
    const CompiledCodeEntry* compiled; // the compiled function
    int32_t codeIndex;                 // -1 before the script is loaded
    char* sourceText;                  // old data without code bodies: the script's text (owned)
    const char* name;
    int32_t reserved;
};

// Deletes a script; null is allowed.
void CScript_Delete(CScript* script);
