#pragma once

#include <cstdint>
#include <optional>

// Whether the store's asset host (the host that serves the store's URL bag) can be reached: 1
// when it can, 0 when it cannot or nobody can tell. Asked once per process and remembered, so
// that callers deciding whether a network refresh is worth it do not look the name up each time.
int32_t MusicStoreIsAssetHostReachable();
// Tests fix the remembered answer (nullopt: ask again on the next call).
void MusicStoreSetAssetHostReachableForTesting(std::optional<int32_t> answer);
