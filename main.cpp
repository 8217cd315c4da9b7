// The runner executable.
#include "Pondrel.h"

int main(int argc, char** argv) { return Pondrel_Main(argc, argv); }
