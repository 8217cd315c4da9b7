// Common: the engine's random generator (WELL512), the clock, the precise sleep and environment reads.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Random numbers: one WELL512 generator shared by every random built-in, particles and game code.

uint32_t Random_SetSeed(uint32_t seed); // returns the seed
uint32_t Random_GetSeed();              // the seed last set
void Random_UseOldVersion(bool flag);   // tempering mask 0xDA442D20 when set, 0xDA442D24 when clear
uint32_t Random_Next();
int Random_Int(int n);        // next modulo |n|, in 0 .. |n| - 1 (0 for n = 0)
double Random_Real(double x); // next * 2^-32 * x, in [0, x) for positive x
void Random_Reset();          // back to the start-up state (seeded with 0, mask 0xDA442D24)

// Read-only view of the generator for checks: the 16 state words and the index (0..15).
const uint32_t* Random_State();
int Random_StateIndex();

// ---------------------------------------------------------------------------------------------
// Timing: microseconds since Timing_Init from the performance counter.

// The raw performance count. A frequency of 0 means there is no performance counter; the
// source's count is then the tick count in milliseconds.
using Timing_CounterFunction = int64_t (*)();
// Waits on the timer for the given whole milliseconds (relative).
using Timing_SleeperFunction = void (*)(int64_t milliseconds);
// Handles pending window messages during the spin of the precise sleep.
using Timing_MessagePumpFunction = void (*)();

void Timing_Init();
int64_t Timing_Time();
// The raw count the clock was started from (0 before Timing_Init).
int64_t Timing_StartCount();
int64_t Timing_SleepPrecise(int64_t microseconds); // the clock at return, 0 when it did not wait
int64_t Timing_Sleep(int64_t microseconds);
void Timing_Reset(); // frequency and start count 0, sleep margin 10; the hooks stay

// Replace the clock and the timer wait; null restores the system ones (CLOCK_MONOTONIC in
// nanoseconds, clock_nanosleep). Set them before other threads read the clock.
void Timing_SetClock(Timing_CounterFunction counter, int64_t frequency);
void Timing_SetSleeper(Timing_SleeperFunction sleeper);
// Null (the start-up value) means there are no messages to pump; the window layer sets it.
void Timing_SetMessagePump(Timing_MessagePumpFunction pump);

// Milliseconds of the wait left to the spin rather than the timer (10 at start).
extern int32_t g_SleepMargin;
int32_t Timing_GetSleepMargin();
void Timing_SetSleepMargin(int32_t milliseconds);

// ---------------------------------------------------------------------------------------------
// Environment

// A new zeroed MemoryManager block holding the variable's UTF-8 value, or null when unset.
char* Env_GetVariable(const char* name);
// Whether the processor runs the 32-byte vector instructions (AVX2) that the wide loops
// compiled for them use; asked once. False off x86-64.
bool Cpu_HasWideVectors();

// ---------------------------------------------------------------------------------------------
// Small helpers

// The smallest power of two >= n; 0 for n = 0 and for n above 2^31.
uint32_t NextPowerOfTwo(uint32_t n);
// A new cleared memory-manager text of the low byte of every unit of the UTF-16 text (up to
// its zero unit); null for a null text.
char* Text_WideToNarrow(const uint16_t* text);
