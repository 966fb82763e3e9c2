#pragma once

#include "platform/base/Object.h"

#include <string>

class KRXImage;

// The picture of the primary resource bundle by name and type, read anew; null when missing.
pf::Ref<KRXImage> imageFromPrimaryBundle(const std::string& name, const std::string& type);

// The store merchant's text for the key when it has one of its own (not the key itself, and a
// string), else the framework's localised string.
std::string localizedStoreString(const std::string& key);
