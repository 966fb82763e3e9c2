/*
 * Answers a grid's questions from a vector of ready controls; item and height lookups share one
 * bounds check, so an index outside the vector gives null instead of a read past its end.
 */
#include "channels/screens/KRXMusicStoreScrollerDataSource.h"

GXControl* KRXMusicStoreScrollerDataSource::controlAt(int32_t index) const {
    if (index < 0 || size_t(index) >= _controls.size()) return nullptr;
    return _controls[size_t(index)].get();
}

std::optional<int32_t> KRXMusicStoreScrollerDataSource::numberOfItemsInGrid(GXGridView&) {
    return int32_t(_controls.size());
}

std::optional<pf::Ref<GXControl>> KRXMusicStoreScrollerDataSource::gridItemAtIndex(GXGridView&, int32_t index) {
    return pf::Ref<GXControl>(controlAt(index));
}

std::optional<float> KRXMusicStoreScrollerDataSource::gridHeightForItemAtIndex(GXGridView&, int32_t index) {
    GXControl* control = controlAt(index);
    // With three controls, index 3 or -1 ends here and gets no height.
    if (!control) return std::nullopt;
    const double height = control->frame().size.height;
    return float(height > 0 ? height : control->sizeThatFits({0, 0}).height);
}
