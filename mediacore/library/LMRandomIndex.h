#pragma once

#include <cstdint>

// A pseudo-random index below `count`: the low 32 bits of the up-time in microseconds plus a
// random number, modulo the count. 0 for a count of 0 (there is no index to give).
uint32_t LMRandomIndex(uint32_t count);

// Replaces the random number source (null restores LMRandom); for tests.
using LMRandomSource = uint32_t (*)();
void LMSetRandomIndexSource(LMRandomSource source);
// A random number from the same source (LMRandom unless a test replaced it).
uint32_t LMRandomIndexNextRandom();
