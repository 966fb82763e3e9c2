/*
 * Finds fonts through fontconfig and loads and measures them through Pango. One lazily built
 * configuration and font map serve both, so the check that a family exists and Pango's own loading
 * follow the same rules. A request passes the size limits, then the remembered existence check,
 * and only then becomes a Font, which measures itself on construction. Lookups by name share
 * cached objects, while lookups by family and style build a new one each time.
 */
#include "platform/graphics/Font.h"

#include "VimmeraBuildPaths.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace pf {

namespace {

// Filled in once and never released or replaced, so callers can use the contexts without holding a
// reference.
struct FontSystem {
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoContext* smoothedContext = nullptr;
};

// Grey-scale edges without hinting: what a scaled television picture wants. Smoothed text takes
// the display's sub-pixel order and light hinting. Metrics are never hinted, so both lay out alike.
PangoContext* makeContext(PangoFontMap* fontMap, bool smoothed) {
    PangoContext* context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, smoothed ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, smoothed ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
    if (smoothed) cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Glyphs keep fractional positions; rounding would snap each advance and make text width scale
    // unevenly with size.
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

// Concurrent first callers wait until all four pointers are set. The font map gets the
// alias-extended configuration before any context or font is made from it.
FontSystem& fontSystem() {
    static FontSystem system;
    static std::once_flag once;
    std::call_once(once, [] {
        system.config = FcInitLoadConfigAndFonts();
        std::string aliases = Font::aliasFilePath();
        // A missing alias file leaves the system's own matching: text still draws.
        (void)FcConfigParseAndLoad(system.config, reinterpret_cast<const FcChar8*>(aliases.c_str()), FcFalse);
        system.fontMap = pango_cairo_font_map_new();
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(system.fontMap), system.config);
        system.context = makeContext(system.fontMap, false);
        system.smoothedContext = makeContext(system.fontMap, true);
    });
    return system;
}

// Copies the first value, since the string dies with its pattern; a missing property gives an
// empty string.
std::string fcString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// Reads the face's bounding box from its 'head' table: yMin and yMax in font units.
double faceBoundingBoxHeight(PangoFont* font, double pointSize) {
    hb_font_t* hb = pango_font_get_hb_font(font);
    if (!hb) return 0;
    hb_blob_t* head = hb_face_reference_table(hb_font_get_face(hb), HB_TAG('h', 'e', 'a', 'd'));
    unsigned length = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(head, &length));
    double height = 0;
    // Fields are big-endian: bytes FE 0C read as 65036, or -500 once signed. With yMax 1900, yMin
    // -500, 1000 units per em and size 20, the height is 2400 * 20 / 1000 = 48. A missing or short
    // table leaves it 0.
    if (data && length >= 54) {
        auto u16 = [&](unsigned at) { return unsigned(data[at]) << 8 | data[at + 1]; };
        auto s16 = [&](unsigned at) { return int16_t(u16(at)); };
        unsigned unitsPerEm = u16(18);
        if (unitsPerEm) height = double(s16(42) - s16(38)) * pointSize / unitsPerEm;
    }
    hb_blob_destroy(head);
    return height;
}

}  // namespace

// A variable set to nothing counts as unset. The font system reads this path once, so later
// changes don't alter the loaded aliases.
std::string Font::aliasFilePath() {
    const char* resources = std::getenv("VIMMERA_RESOURCES");
    std::string base = resources && *resources ? resources : VIMMERA_BUILT_RESOURCES;
    return base + "/fonts/fonts.conf";
}

PangoContext* Font::sharedPangoContext() { return fontSystem().context; }

PangoContext* Font::smoothedPangoContext() { return fontSystem().smoothedContext; }

// Takes ownership of the description, which the destructor frees. If Pango loads no font, the
// measurements and resolved face keep their initial values.
Font::Font(std::string name, double pointSize, PangoFontDescription* description)
    : _name(std::move(name)), _pointSize(pointSize), _description(description) {
    FontSystem& system = fontSystem();
    PangoFont* font = pango_font_map_load_font(system.fontMap, system.context, description);
    if (!font) return;
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    _ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    _descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    double height = double(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    // Height is the distance between baselines, so the remainder is the line gap: 26 - 19 - 5 = 2.
    // The clamp covers a height below the sum.
    _leading = std::max(0.0, height - _ascent - _descent);
    pango_font_metrics_unref(metrics);
    _boundingBoxHeight = faceBoundingBoxHeight(font, pointSize);
    PangoFontDescription* used = pango_font_describe(font);
    char* text = pango_font_description_to_string(used);
    _resolvedFace = text;
    g_free(text);
    pango_font_description_free(used);
    g_object_unref(font);
}

Font::~Font() { pango_font_description_free(_description); }

// Fonts are immutable, so one object per name and size serves every caller; matching a face
// through fontconfig is far dearer than the lookup.
static std::mutex fontCacheMutex;
// Touched only with fontCacheMutex held, as is the map below. Neither is deleted, so both outlast
// other statics at exit.
static std::map<std::pair<std::string, double>, Ref<Font>>& fontCache() {
    static auto* cache = new std::map<std::pair<std::string, double>, Ref<Font>>;
    return *cache;
}
static std::map<std::string, bool>& faceFound() {
    static auto* found = new std::map<std::string, bool>;
    return *found;
}
static constexpr size_t kFontCacheLimit = 512;

// The negated comparison also rejects NaN, which would break the map's ordering. The lock is held
// through the build, so threads asking for the same font don't build it twice; faceExists and the
// constructor must therefore never take this mutex.
Ref<Font> Font::fontWithName(std::string_view name, double pointSize) {
    if (name.empty() || !(pointSize > 0) || pointSize > 4096) return nullptr;
    std::string family(name);
    std::lock_guard lock(fontCacheMutex);
    auto key = std::make_pair(family, pointSize);
    if (auto hit = fontCache().find(key); hit != fontCache().end()) return hit->second;
    auto known = faceFound().find(family);
    if (known != faceFound().end() && !known->second) return nullptr;
    if (known == faceFound().end()) faceFound()[family] = faceExists(family);
    if (!faceFound()[family]) return nullptr;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    // Absolute sizes are device units times PANGO_SCALE: 20 becomes 20 * 1024 = 20480, with no
    // resolution scaling applied.
    pango_font_description_set_absolute_size(description, pointSize * PANGO_SCALE);
    auto font = make<Font>(family, pointSize, description);
    // A full cache is emptied whole. Fonts that callers still hold live on, and a later request
    // builds another object that isEqual treats as the same.
    if (fontCache().size() >= kFontCacheLimit) fontCache().clear();
    fontCache()[key] = font;
    return font;
}

// Shares the remembered face check but releases the lock before building. The stored name carries
// the style, as in "Sans Bold Italic", while Pango gets the bare family.
Ref<Font> Font::fontWithFamily(std::string_view family, double pointSize, bool bold, bool italic) {
    if (family.empty() || !(pointSize > 0) || pointSize > 4096) return nullptr;
    std::string name(family);
    {
        std::lock_guard lock(fontCacheMutex);
        auto known = faceFound().find(name);
        if (known == faceFound().end()) known = faceFound().emplace(name, faceExists(name)).first;
        if (!known->second) return nullptr;
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, name.c_str());
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, pointSize * PANGO_SCALE);
    return make<Font>(name + (bold ? " Bold" : "") + (italic ? " Italic" : ""), pointSize, description);
}

bool Font::faceExists(const std::string& family) {
    FontSystem& system = fontSystem();
    // Asks fontconfig the way pango will, to tell a real answer from a mere fallback.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(system.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // Read after substitution, so when an alias rule puts another family first, that one becomes
    // the target. Comparing with the requested name would make an aliased family look like a
    // fallback.
    std::string wanted = fcString(pattern, FC_FAMILY);
    FcResult result;
    FcPattern* match = FcFontMatch(system.config, pattern, &result);
    bool found = false;
    if (match) {
        // A face can carry several family names, so the loop compares them until the index runs
        // out.
        for (int i = 0;; ++i) {
            FcChar8* value = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, i, &value) != FcResultMatch) break;
            if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0) found = true;
        }
        // A PostScript name also counts, but against the name as requested, not the substituted
        // one.
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(fcString(match, FC_POSTSCRIPT_NAME).c_str()),
                               reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
            found = true;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Unlike faceExists, this accepts the closest face even if it is a fallback. Weight and slant
// steer the match without filtering it.
Font::Face Font::regularFaceForGenericFamily(std::string_view generic) {
    if (generic.empty()) return {};
    FontSystem& system = fontSystem();
    std::string family(generic);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(system.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(system.config, pattern, &result);
    Face face;
    if (match) {
        face.family = fcString(match, FC_FAMILY);
        face.postScriptName = fcString(match, FC_POSTSCRIPT_NAME);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // A face without one of the two names is of no use to a caller that shows one and matches by the other.
    if (face.family.empty() || face.postScriptName.empty()) return {};
    return face;
}

// Another class fails the cast and compares unequal. Sizes must match exactly; the resolved face
// plays no part.
bool Font::isEqual(const Object& other) const {
    auto* font = dynamic_cast<const Font*>(&other);
    return font && font->_name == _name && font->_pointSize == _pointSize;
}

std::string Font::description() const {
    return "<Font " + _name + " " + std::to_string(_pointSize) + " (" + _resolvedFace + ")>";
}

}  // namespace pf
