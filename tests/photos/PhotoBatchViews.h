#pragma once

#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchView.h"
#include "platform/foundation/KeyValueObserving.h"

#include <string>
#include <vector>

// Batches of stand-in photos for the batch view tests: each item knows its pixel size, each
// control is a focusable plain control standing for its item.
namespace photobatch {

inline constexpr double kEps = 1e-6;
inline constexpr pf::Size kLandscape{1500, 1000}, kPortrait{1000, 1500}, kSquare{1000, 1000};

class Photo final : public pf::Object {
public:
    explicit Photo(pf::Size size) : size(size) {}
    const pf::Size size;
};

class Score final : public pf::Object, public pf::KeyValueObserving {
public:
    pf::Value valueForKey(const std::string& key) const override { return key == "value" ? _value : pf::Value(); }
    void setValueForKey(const pf::Value& value, const std::string& key) override {
        if (key == "value") changeValueForKey("value", [&] { _value = value; });
    }

private:
    pf::Value _value;
};

inline std::vector<pf::Ref<pf::Object>> photos(const std::vector<pf::Size>& sizes) {
    std::vector<pf::Ref<pf::Object>> items;
    for (auto size : sizes) items.push_back(pf::make<Photo>(size));
    return items;
}

inline std::vector<pf::Ref<pf::Object>> photos(size_t count, pf::Size size = kLandscape) {
    return photos(std::vector<pf::Size>(count, size));
}

// A batch view whose photo controls are counted as they are made.
inline pf::Ref<KRXPhotoBatchView> batchView(std::vector<pf::Ref<pf::Object>> items, bool caption, int* made = nullptr) {
    auto view = pf::make<KRXPhotoBatchView>();
    view->setPhotoSizeHandler([](pf::Object& item) { return static_cast<Photo&>(item).size; });
    view->setPhotoControlHandler([made](pf::Object& item) {
        if (made) ++*made;
        auto control = GXControl::control();
        control->setAcceptsFocus(true);
        control->setObject(pf::Ref<pf::Object>(&item));
        return control;
    });
    if (caption) view->setDescriptionView(pf::make<KRXPhotoBatchDescriptionView>());
    view->setItems(std::move(items));
    return view;
}


}  // namespace photobatch
