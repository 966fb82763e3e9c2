/*
 * Packs section, column and flat indexes into index paths and reads them back by position.
 */
#include "ui/lists/IndexPathGXAdditions.h"

pf::Ref<pf::IndexPath> indexPathForColumnInSection(int32_t column, int32_t section) {
    // The arguments swap: column 3 in section 1 becomes the path (1, 3).
    return pf::IndexPath::make(section, column);
}

int32_t column(const pf::IndexPath& path) { return path.indexAtPosition(1); }

pf::Ref<pf::IndexPath> indexPathForIndex(int32_t index) { return pf::IndexPath::make({index}); }

int32_t index(const pf::IndexPath& path) { return path.length() == 0 ? 0 : path.indexAtPosition(0); }
