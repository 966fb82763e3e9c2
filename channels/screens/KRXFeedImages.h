#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

class GXAsyncImageControl;
class GXImageProxy;
class GXURLImageProxy;
class KRXImage;

// Pictures as pages name them. An image spec is a URL string or a dictionary {"image": url} with
// optional per-display-height dictionaries ({"1080": {"image": url}}). Image assets (and their
// owners) are page elements held as object values, or dictionaries.

pf::Ref<GXURLImageProxy> imageProxyForURLString(const pf::Value& string);
pf::Ref<GXURLImageProxy> imageProxyForImageSpec(const pf::Value& spec);
// The same proxy as the controls take it; none for a null or unusable spec.
pf::IRef<GXImageProxy> imageProxyOfImageSpec(const pf::Value& spec);
// A control that loads the picture of a URL string once it is on screen; without a usable URL it
// stays empty, so a layout that places it never has to ask.
pf::Ref<GXAsyncImageControl> KRXFeedImageControlForURLString(const pf::Value& string);
// Only what is on the box already: a permitted file, or a picture in the image cache. Nothing is
// fetched, so that building a page never waits; pages mark the others required.
pf::Ref<KRXImage> imageForImageSpec(const pf::Value& spec, bool useThemeForFiles = false);
pf::Ref<KRXImage> imageForImageURLString(const pf::Value& string, bool useThemeForFiles = false);

pf::Value KRXFeedLargestImageAsset(const pf::Value& assets);
pf::Value KRXFeedBestFitImageAsset(const pf::Value& assets, double width, double height, bool scaledToFill);
pf::Size KRXFeedImageAssetSize(const pf::Value& asset);
// The "src" of an asset, if any.
std::optional<std::string> KRXFeedImageAssetSource(const pf::Value& asset);
// A page element's identifier or a dictionary's "id"; none for anything else.
std::optional<std::string> KRXFeedImageOwnerIdentifier(const pf::Value& owner);
// "merchant_owner_name", the name being the image cache's name of the URL with "." made "_";
// "(null)" stands for what is missing.
std::string KRXFeedImageIDForAsset(const std::optional<std::string>& merchantIdentifier, const pf::Value& owner,
                                   const std::optional<std::string>& url);
