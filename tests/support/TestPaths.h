// TestPaths: the folders and libraries the test program reads at run time (the source folder,
// the stand-in profiles, the test libraries). Test code names them through the macros
// PONDREL_SOURCE_DIR, PONDREL_STANDIN_DIR, PONDREL_TEST_EXTLIB, PONDREL_TEST_STORELIB_DIR and
// PONDREL_TEST_STORELIB_LACKING_DIR (tests/CMakeLists.txt), which call these functions: only
// TestPaths.cpp holds the checkout's paths, so every other test object is the same in any
// checkout and the compiler cache finds it from another one.
#pragma once

const char* TestPaths_SourceDir();
const char* TestPaths_StandinDir();
const char* TestPaths_ExtLib();
const char* TestPaths_StoreLibDir();
const char* TestPaths_StoreLibLackingDir();
