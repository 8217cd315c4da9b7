// The video driver, EGL and Mesa keep allocations for the life of the process and free them
// nowhere; under the leak checker the calls that make them are marked with a
// LibraryAllocations guard so that they are not reported. Our own allocations stay checked.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
struct LibraryAllocations
{
    LibraryAllocations() { __lsan_disable(); }
    ~LibraryAllocations() { __lsan_enable(); }
};
#else
struct LibraryAllocations
{
};
#endif
