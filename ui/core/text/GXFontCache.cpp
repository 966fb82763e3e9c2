#include "ui/core/text/GXFontCache.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDesignHeight = 720;
constexpr float kSmallestPointSize = 1;
// Far beyond any text the shell draws; stops a search for a face whose box never grows.
constexpr float kLargestPointSize = 2000;

float boxHeight(const pf::Font& font) { return float(font.boundingBoxHeight()); }

}  // namespace

GXFontCache::GXFontCache(SingletonKey) : _displaySize(GXWindow::interfaceFrame().size) {}

GXFontCache::~GXFontCache() = default;

void GXFontCache::setDisplaySize(pf::Size size) {
    if (size == _displaySize) return;
    _displaySize = size;
    _cache = pf::Value();
}

pf::Ref<pf::Font> GXFontCache::createFontForRowHeightFontName(float target,
                                                             const std::string& face) {
    std::string name = face;
    float size = std::max(std::floor(target), kSmallestPointSize);
    pf::Ref<pf::Font> font = pf::Font::fontWithName(name, size);
    if (!font) {
        name = kFallbackFontName;
        font = pf::Font::fontWithName(name, size);
        if (!font) return nullptr;
    }
    float box = boxHeight(*font);
    if (box < target) {
        while (size + 2 <= kLargestPointSize) {
            size += 2;
            pf::Ref<pf::Font> next = pf::Font::fontWithName(name, size);
            if (!next) break;
            font = next;
            if (boxHeight(*font) >= target) break;
        }
    } else if (box > target) {
        while (size - 2 >= kSmallestPointSize) {
            size -= 2;
            pf::Ref<pf::Font> next = pf::Font::fontWithName(name, size);
            if (!next) break;
            font = next;
            if (boxHeight(*font) <= target) break;
        }
    }
    return font;
}

pf::Ref<pf::Font> GXFontCache::_createFontForAttributes(const pf::Value& attributes) {
    const pf::Value& faceValue = attributes[GXFontNameKey];
    const pf::Value& sizeValue = attributes[GXFontPointSizeKey];
    if (!faceValue.isString() || !sizeValue.isNumber()) return nullptr;
    std::string face = faceValue.stringValue();
    float pointSize = float(sizeValue.doubleValue());
    std::string key = pf::lowercase(pf::format("%@-%f", face, pointSize));
    if (auto cached = _cache[key].objectValueAs<pf::Font>()) return cached;

    pf::Ref<pf::Font> font = pf::Font::fontWithName(face, pointSize);
    if (!font) {
        _KRXForceLog(5, "GXLog", "GXFontCache: Could not find font named %@ - falling back to %@",
                     face, kFallbackFontName);
        font = pf::Font::fontWithName(kFallbackFontName, pointSize);
        if (!font) {
            _KRXForceLog(5, "GXLog", "GXFontCache: Unable to find a usable font.");
            return nullptr;
        }
        face = kFallbackFontName;
    }
    if (float(_displaySize.height) != kDesignHeight) {
        float box = boxHeight(*font);
        if (box <= 0) box = 1;
        float target = float(_displaySize.height) * (box / kDesignHeight);
        pf::Ref<pf::Font> scaled;
        if (target > 0) scaled = createFontForRowHeightFontName(target, face);
        if (!scaled) {
            _KRXForceLog(5, "GXLog",
                         "GXFontCache: Unable to find a point size for boxheight %f for font name %@",
                         target, face);
            return font;
        }
        font = scaled;
    }
    if (!_cache.isDictionary()) _cache = pf::Value::dictionary();
    _cache.setObjectForKey(pf::Value(font), key);
    return font;
}

pf::Ref<pf::AttributedString> GXFontCache::addRealFontsToAttributedString(
    const pf::AttributedString& string) {
    pf::Ref<pf::AttributedString> copy = string.copy();
    size_t location = 0;
    for (const auto& run : string.runs()) {
        if (auto font = _createFontForAttributes(run.attributes))
            copy->addAttributeInRange(pf::kTextFontAttribute, pf::Value(font), location, run.length);
        location += run.length;
    }
    return copy;
}
