#include "game/rooms/RoomCode.h"

#include <array>

namespace
{
// The most elements an array literal of the rooms holds.
constexpr size_t MAX_LIST = 8;

// A constant real into a game variable, in place: what the variable held is released, the
// kind becomes real and the flags stay.
void WriteReal(ScriptValue* variable, double value)
{
    if (variable->IsOwningKind()) ScriptValue::Free(variable);
    variable->kind = static_cast<uint32_t>(ValueKind::Real);
    variable->real = value;
}
} // namespace

void Game_RunRoomCode(CInstance* self, CInstance* other, const char* name,
                      std::span<const RoomCodeStatement> body)
{
    if (body.empty()) return;
    GameFrame frame(body.front().line, name);
    // The array literal's result, kept until the next literal or the end as the compiled code
    // keeps its temporary: the variable is then the array's only holder.
    GameValue literal;
    for (const RoomCodeStatement& s : body)
    {
        frame.Line(s.line);
        switch (s.op)
        {
        case RoomCodeStatement::Op::Real:
            WriteReal(self->GetVarRef(s.target), s.value);
            break;
        case RoomCodeStatement::Op::Array:
        {
            literal = GameValue();
            ScriptValue* variable = self->GetVarRef(s.target);
            std::array<GameValue, MAX_LIST> values;
            std::array<ScriptValue*, MAX_LIST + 1> pointers{};
            const size_t count = s.elements.size() < MAX_LIST ? s.elements.size() : MAX_LIST;
            for (size_t i = 0; i < count; ++i)
            {
                values[i] = GameValue(s.elements[i]);
                pointers[i] = &values[i].v;
            }
            VM_CallBuiltin(self, other, &literal.v, static_cast<int>(count),
                           Game_BuiltinSlots[FN_NewPSLArray].index, pointers.data());
            ScriptValue::Assign(variable, &literal.v);
            break;
        }
        case RoomCodeStatement::Op::Builtin:
            Game_SetBuiltin(self, static_cast<GameBuiltinVariable>(s.target), GameValue(s.value));
            break;
        case RoomCodeStatement::Op::FromBuiltin:
        {
            ScriptValue* variable = self->GetVarRef(s.target);
            const GameValue read = Game_Builtin(self, static_cast<GameBuiltinVariable>(s.source));
            const int32_t addend = static_cast<int32_t>(s.value);
            if (addend == 0)
            {
                ScriptValue::Assign(variable, &read.v);
                break;
            }
            GameValue result;
            if (addend > 0)
                ScriptValue_Add_ValueInt(&result.v, &read.v, addend);
            else
                ScriptValue_Sub_ValueInt(&result.v, &read.v, -addend);
            ScriptValue::Assign(variable, &result.v);
            break;
        }
        }
    }
}
