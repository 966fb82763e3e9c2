#pragma once

#include "platform/base/IndexPath.h"

#include <cstdint>

// Index paths of rows of columns, as the shelves and the paged view count them: a column in a
// section is (section, column); a flat index is a path of one.
pf::Ref<pf::IndexPath> indexPathForColumnInSection(int32_t column, int32_t section);
int32_t column(const pf::IndexPath& path);
pf::Ref<pf::IndexPath> indexPathForIndex(int32_t index);
// The first index; 0 for an empty path.
int32_t index(const pf::IndexPath& path);
