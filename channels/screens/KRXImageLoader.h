#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "platform/services/KRXURLImageLoader.h"

#include <optional>
#include <string>

// How carousels, grids and script data clients fetch the picture of one of their objects: a
// key to remember it by, a load that answers a token (or none), and the cancel of that token.
// The objects are page elements, dictionaries, media assets or requests, passed as values.
class KRXImageLoader {
public:
    virtual ~KRXImageLoader() = default;
    virtual std::optional<std::string> imageKeyForObject(const pf::Value& object) = 0;
    virtual pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size,
                                                                            bool crop,
                                                                            KRXImageLoadCompletion completion) = 0;
    virtual void cancelLoad(const pf::Ref<pf::Object>& token) = 0;
};
