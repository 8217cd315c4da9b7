// Small jobs that a stage controller's story scenes share: the player's input locked and
// released, a music request, a message opened and its end, a variable of the input object, the camera or the
// HUD read as 0 when the object is missing and set on its instances, a scene flag's test, the player's map
// cell, a dialogue line looked for in every language of the dialogue text, and every instance of an object
// taken away.
#pragma once

#include "game/runtime/Game_Runtime.h"

// One phrase per language of the dialogue text, in the text's order: Japanese, English,
// Chinese, Korean, French, German.
constexpr int STORY_LANGUAGES = 6;
using StoryPhrases = const char* const[STORY_LANGUAGES];

// Locks the player's input (the game reads the virtual buttons instead), or releases it.
void StoryScene_Lock(bool locked);
// Asks the music manager for a track, or for a fade-out ("0", "1", "3").
void StoryScene_Music(const char* track);
// A variable of the object's first instance: 0 when none exists (or it has not set it).
GameValue StoryScene_Read(GameObject object, GameVariable var);
// The variable set on every live instance of the object; nothing happens when there is none.
void StoryScene_Set(GameObject object, GameVariable var, const GameValue& value);
// Whether the scene's own variable (a flag or a count of the controller) equals the number.
bool StoryScene_Is(CInstance* self, GameVariable var, int value);
// Whether the player is in the camera's map cell (column, row).
bool StoryScene_InCell(int column, int row);
// Whether the open box shows the message at a line that begins with the phrase of one of the
// languages.
bool StoryScene_LineFound(CInstance* self, CInstance* other, const StoryPhrases& phrases,
                          const char* message);
// Opens the dialogue box with the message (unless a box is open already), and whether the open
// box shows the message and has reached its end.
void StoryScene_Message(CInstance* self, CInstance* other, const char* message);
bool StoryScene_Ended(CInstance* self, CInstance* other, const char* message);
// Every instance of the object goes, without its destroy event.
void StoryScene_DestroyAll(CInstance* self, CInstance* other, GameObject object);
