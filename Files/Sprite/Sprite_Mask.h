// Sprite_Mask: sprite collision masks and the per-pixel collision tests (the CSprite members
// are declared with the sprite record in Sprite_Class.h).
#pragma once

// Gives the instance collision tests their pixel tests (sprite against sprite, shapes and
// points) and the sprite record its mask rebuild after a change of the precise setting.
void SpriteMask_InstallHooks();
