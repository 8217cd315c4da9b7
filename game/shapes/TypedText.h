// Typed-out text: a text shown character by character. Its count of typed characters grows
// by a rate a step that the language sets, 0.5 for English, French and German (`language` 1,
// 4 and 5) and 0.25 for the others, until it reaches the text's length; the part shown is the
// first whole number of characters of the count. A sound counter trails the count: it moves
// on by one whenever the count is more than one past it, so a text of n characters typed
// without a skip moves it n - 1 times.
//
// The item window and the shop type a name and a description on self in the variables
// `skillname_count`, `skilldesc_count` (the counts), `skillname_text`, `skilldesc_text` (the
// shown parts) and `skillname_sound`, `skilldesc_sound` (the sound counters). Per step:
//   Game_TypeNameThenDescription(self, other, nameLength, descLength, start);   the counts grow
//   ... (a skip may set the counts here) ...
//   Game_ShowTypedNameAndDescription(self, other, name, description);           the shown parts
//   Game_TypingSounds(self, other, sound);        the counters, with the sound or GAME_TYPING_SILENT
// The single pieces (Game_TypingRate, Game_TypeOn, Game_TypedPart, Game_TypingSoundDue) serve
// any other typed text.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The characters a typed text grows by in a step in the current `language`.
GameValue Game_TypingRate();
// The count grows by the rate while it is below the length; whether it grew.
bool Game_TypeOn(GameValue& count, const GameValue& length, const GameValue& rate);
// The first whole number of characters of `count` of the text (psl_Script_string_left: none
// below 1, the whole text past its length).
GameValue Game_TypedPart(CInstance* self, CInstance* other, const GameValue& text, const GameValue& count);
// The sound counter moves on by one when the count is more than one past it; whether it did,
// that is whether a typing sound is due.
bool Game_TypingSoundDue(const GameValue& count, GameValue& sound);

// When the description starts: in the step after the one in which the name was complete
// (the item window), or already in the step in which the name completes (the shop).
enum class GameTypingStart
{
    AfterName,
    WithName,
};
// One step of growth of `skillname_count` toward the name's length, then of `skilldesc_count`
// toward the description's, which waits for the whole name.
void Game_TypeNameThenDescription(CInstance* self, CInstance* other, const GameValue& nameLength,
                                  const GameValue& descLength, GameTypingStart start);
// `skillname_text` and `skilldesc_text` from the counts.
void Game_ShowTypedNameAndDescription(CInstance* self, CInstance* other, const GameValue& name,
                                      const GameValue& description);
// No typing sound: the sound counters still follow the counts.
constexpr int GAME_TYPING_SILENT = -1;
// `skillname_sound` and then `skilldesc_sound` follow their counts; each move plays the sound
// once (priority 10, not looped) unless it is GAME_TYPING_SILENT.
void Game_TypingSounds(CInstance* self, CInstance* other, int sound);
