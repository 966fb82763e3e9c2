#pragma once

#include "platform/base/Object.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pf {

// A path of indexes into nested collections (section, then row, then deeper levels). Immutable,
// so one path can be shared by every holder; equal paths compare and hash equal.
class IndexPath final : public Object {
public:
    static Ref<IndexPath> make(std::vector<int32_t> indexes);
    static Ref<IndexPath> make(int32_t section, int32_t row) { return make({section, row}); }

    explicit IndexPath(std::vector<int32_t> indexes) : _indexes(std::move(indexes)) {}

    size_t length() const { return _indexes.size(); }
    // The index at a position; -1 past the end, so a short path never reads outside its storage.
    int32_t indexAtPosition(size_t position) const {
        return position < _indexes.size() ? _indexes[position] : -1;
    }
    int32_t section() const { return indexAtPosition(0); }
    int32_t row() const { return indexAtPosition(1); }
    const std::vector<int32_t>& indexes() const { return _indexes; }

    bool isEqual(const Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    const std::vector<int32_t> _indexes;
};

}  // namespace pf
