#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <vector>

// One model per element of the array that is a dictionary and makes one, in order; anything else
// (another kind of element, or an array that is not one) is skipped.
template <typename T, typename Make> std::vector<pf::Ref<T>> qmk_modelsWithDictionaries(const pf::Value& array, Make make) {
    std::vector<pf::Ref<T>> models;
    for (size_t i = 0; array.isArray() && i < array.count(); ++i) {
        if (!array[i].isDictionary()) continue;
        if (pf::Ref<T> model = make(array[i])) models.push_back(std::move(model));
    }
    return models;
}
