// TestPaths: the checkout's paths, given to this file alone by tests/CMakeLists.txt.
#include "tests/support/TestPaths.h"

const char* TestPaths_SourceDir() { return PONDREL_TEST_PATH_SOURCE_DIR; }
const char* TestPaths_StandinDir() { return PONDREL_TEST_PATH_STANDIN_DIR; }
const char* TestPaths_ExtLib() { return PONDREL_TEST_PATH_EXTLIB; }
const char* TestPaths_StoreLibDir() { return PONDREL_TEST_PATH_STORELIB_DIR; }
const char* TestPaths_StoreLibLackingDir() { return PONDREL_TEST_PATH_STORELIB_LACKING_DIR; }
