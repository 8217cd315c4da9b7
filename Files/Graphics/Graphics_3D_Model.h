// Graphics_3D_Model: 3D models as lists of drawing commands, drawn through recorded batches
// (one per texture), and their text format in files and byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RecorderBatch;

// One appended command: its type (0 begin, 1 end, 2..9 vertices, 10..15 shapes) and ten value
// slots, each a float unless the type keeps an integer there.
struct ModelCommand
{
    int32_t type;
    union
    {
        float f;
        int32_t i;
    } values[10];
};

class CModel3D
{
  public:
    CModel3D() = default;
    ~CModel3D();
    CModel3D(const CModel3D&) = delete;
    CModel3D& operator=(const CModel3D&) = delete;

    // Drops every command and every batch.
    void Clear();
    // Appends a command of the type with the ten slot values (integer slots as numbers).
    ModelCommand* AddCommand(int32_t type, const double values[10]);
    void Draw(float x, float y, float z, int64_t texture);
    // The text format; a load clears first and is true when the version line was "100".
    bool LoadFromFile(const char* path);
    bool LoadFromBuffer(int32_t buffer);
    bool LoadFromText(const uint8_t* data, size_t size);
    bool SaveToFile(const char* path) const;
    bool SaveToBuffer(int32_t buffer) const;

    int32_t CommandCount() const { return static_cast<int32_t>(commands.size()); }
    const ModelCommand& Command(int32_t i) const { return commands[static_cast<size_t>(i)]; }
    int32_t BatchCount() const { return batchCount; }
    RecorderBatch* FirstBatch() const { return head; }

  private:
    void Replay(int64_t texture) const;
    void Unlink(RecorderBatch* batch);
    std::vector<ModelCommand> commands;
    RecorderBatch* head = nullptr;
    RecorderBatch* tail = nullptr;
    int32_t batchCount = 0;
};

// Whether slot `slot` of a command of the type holds an integer.
bool ModelCommand_IsIntegerSlot(int32_t type, int slot);

// The model table: ids are slot indices; a freed slot is reused first.
int32_t Model3D_Create();
void Model3D_Destroy(int32_t id);
// The model with that id; null for a negative id, one beyond the table or a freed slot.
CModel3D* Model3D_Get(int32_t id);
// Frees every model (game end, tests).
void Model3D_DestroyAll();
