// Runner_Form: the game-data image and the values of its general information that other modules read.
#include "Files/Runner/Runner_Form.h"

uint64_t GameInfoOptionMask = ~0ull;
