// The instance creation code that rooms attach to the instances they place: each piece is a
// compiled function `psl_RoomCC_<room>_<n>_Create` that runs once, right after the placed
// instance's Create event (with the instance as self and other), and sets design values on it.
// A piece is a list of statements, each a constant assignment to one of the instance's
// variables; pieces with identical statements share one list.
#pragma once

#include <cstdint>
#include <span>

#include "game/runtime/Game_Runtime.h"

struct RoomCodeStatement
{
    enum class Op : uint8_t
    {
        Real,        // a game variable takes a constant real
        Array,       // a game variable takes a new array of constant reals
        Builtin,     // a built-in variable takes a constant real through its setter
        FromBuiltin, // a game variable takes a built-in variable's value plus a whole number
    };

    int32_t line = 0; // the statement's line in the piece, recorded in the frame before it runs
    Op op = Op::Real;
    int32_t target = 0; // a GameVariable, or a GameBuiltinVariable for Builtin
    double value = 0;   // the real written, or the whole number FromBuiltin adds (negative: subtracts)
    int32_t source = 0; // FromBuiltin: the GameBuiltinVariable read
    std::span<const double> elements{};

    static constexpr RoomCodeStatement Real(int32_t line, GameVariable var, double value)
    {
        return {line, Op::Real, var, value, 0, {}};
    }
    static constexpr RoomCodeStatement Array(int32_t line, GameVariable var, std::span<const double> elements)
    {
        return {line, Op::Array, var, 0, 0, elements};
    }
    static constexpr RoomCodeStatement Builtin(int32_t line, GameBuiltinVariable var, double value)
    {
        return {line, Op::Builtin, var, value, 0, {}};
    }
    static constexpr RoomCodeStatement FromBuiltin(int32_t line, GameVariable var, GameBuiltinVariable source,
                                                   int32_t addend)
    {
        return {line, Op::FromBuiltin, var, static_cast<double>(addend), source, {}};
    }
};

// Runs one piece on self under a frame of the piece's own name (the statements' lines in it).
void Game_RunRoomCode(CInstance* self, CInstance* other, const char* name,
                      std::span<const RoomCodeStatement> body);

// Defines the piece `psl_RoomCC_<room>_<n>_Create` over a statement list; an empty piece returns
// at once and pushes no frame.
#define GAME_ROOM_CODE(room, n, body)                                                                        \
    void psl_RoomCC_##room##_##n##_Create(CInstance* self, CInstance* other)                                 \
    {                                                                                                        \
        Game_RunRoomCode(self, other, "psl_RoomCC_" #room "_" #n "_Create", body);                           \
    }
#define GAME_ROOM_CODE_EMPTY(room, n)                                                                        \
    void psl_RoomCC_##room##_##n##_Create(CInstance*, CInstance*) {}
