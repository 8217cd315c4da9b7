// The game-data writer: builds a game-data image from a description.
#pragma once
