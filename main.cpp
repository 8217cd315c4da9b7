// The runner executable: the engine with the game library's compiled code installed.
#include "Pondrel.h"
#include "game/Game_Table.h"

int main(int argc, char** argv)
{
    Game_Install();
    return Pondrel_Main(argc, argv);
}
