/*
 * Draws interface pictures from a role name and its key=value arguments, and encodes surfaces as
 * PNG bytes. A table lists what each role accepts; check tests a role against it, and draw runs
 * check first, so the drawing helpers can look up parts without testing them again. Draw then
 * scales the context to the picture's own points and branches on the role to a helper or to inline
 * cairo calls. Problems come back as text: check returns it, while draw fills its error argument
 * and gives a null surface. Colours come from the theme palette or from hex values.
 */
#include "tools/drawpictures/PictureDrawer.h"

#include "ui/core/theme/GXPalette.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace pictures {

namespace {

// The theme's corner radius at 720 lines (floor(0.02 * 720)); pictures are drawn in 720-line
// points and scaled, so it is the same at 1080.
constexpr double kCornerRadius = 14;
constexpr const char* kFont = "Nimbus Sans";

// Components run from 0 to 1 and are not multiplied by alpha. The default value is opaque black,
// not transparent.
struct Colour {
    double red = 0, green = 0, blue = 0, alpha = 1;
};

Colour fromPalette(GXPaletteColor c) { return {c.red, c.green, c.blue, 1}; }

// Reads a palette name or #RRGGBB, with an optional @alpha from 0 to 1 behind it. Gives nothing
// for an unknown name, a malformed hex value or an alpha out of range, which is how check finds a
// bad colour.
std::optional<Colour> parseColour(std::string text) {
    double alpha = 1;
    if (auto at = text.find('@'); at != std::string::npos) {
        try {
            // stod throws both when there is no number and when it overflows; either way the text
            // is not a colour.
            alpha = std::stod(text.substr(at + 1));
        } catch (...) {
            return std::nullopt;
        }
        if (alpha < 0 || alpha > 1) return std::nullopt;
        text = text.substr(0, at);
    }
    static const std::map<std::string, Colour> named = {
        {"background", fromPalette(gxpalette::kBackground)},
        {"panel", fromPalette(gxpalette::kPanel)},
        {"text", fromPalette(gxpalette::kText)},
        {"secondary", fromPalette(gxpalette::kSecondaryText)},
        {"highlight", fromPalette(gxpalette::kHighlight)},
        {"glow", fromPalette(gxpalette::kFocusGlow)},
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    Colour colour;
    if (auto found = named.find(text); found != named.end()) {
        colour = found->second;
    } else if (text.size() == 7 && text[0] == '#' &&
               text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        // The length and digit tests above leave exactly six hex digits, so the conversion cannot
        // throw. For example #336699 gives 51, 102 and 153, that is 0.2, 0.4 and 0.6.
        unsigned value = std::stoul(text.substr(1), nullptr, 16);
        colour = {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, 1};
    } else {
        return std::nullopt;
    }
    colour.alpha *= alpha;
    return colour;
}

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// Only adds the path; the caller fills or strokes it. The radius is cut to half the shorter side,
// so 14 on a box 20 high becomes 10, and a negative one becomes 0. The new sub-path keeps cairo
// from joining the first arc to an earlier point.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A part's cell in the grid of cells the whole shape is cut into.
struct Cell {
    // The first two count from 0 and say which cell it is; the last two say how many cells the
    // shape has each way.
    int column, row, columns, rows;
};

// The short names and c cut the shape three by three; left, center and right cut it into columns,
// top, middle and bottom into rows, and upper and lower into halves. A picture shows one cell, so
// the whole shape is larger than the picture unless the part is whole.
const std::map<std::string, Cell>& cells() {
    static const std::map<std::string, Cell> table = {
        {"ul", {0, 0, 3, 3}},   {"t", {1, 0, 3, 3}},      {"ur", {2, 0, 3, 3}},    {"l", {0, 1, 3, 3}},
        {"c", {1, 1, 3, 3}},    {"r", {2, 1, 3, 3}},      {"ll", {0, 2, 3, 3}},    {"b", {1, 2, 3, 3}},
        {"lr", {2, 2, 3, 3}},   {"left", {0, 0, 3, 1}},   {"center", {1, 0, 3, 1}}, {"right", {2, 0, 3, 1}},
        {"top", {0, 0, 1, 3}},  {"middle", {0, 1, 1, 3}}, {"bottom", {0, 2, 1, 3}}, {"upper", {0, 0, 1, 2}},
        {"lower", {0, 1, 1, 2}}, {"whole", {0, 0, 1, 1}},
    };
    return table;
}

// The parts a shadow can be drawn for: drawShadow works out its direction from a three by three
// grid, so the strips and halves are not accepted.
const std::set<std::string>& nineParts() {
    static const std::set<std::string> parts = {"ul", "t", "ur", "l", "c", "r", "ll", "b", "lr"};
    return parts;
}

// What each role may be given: keys and, for colours, that they parse.
struct RoleSpec {
    // Keys holds what the role accepts; the other two sets name keys out of it, those whose values
    // must parse as colours and those that must be present.
    std::set<std::string> keys;
    std::set<std::string> colours;
    std::set<std::string> required;
};

// The single list of roles: both roles() and check read it. A new role needs an entry here and a
// branch in draw, and an argument missing from its keys is refused before anything is drawn.
const std::map<std::string, RoleSpec>& specs() {
    static const std::map<std::string, RoleSpec> table = {
        {"glyph", {{"icon", "color", "plate", "inset", "flip", "margin"}, {"color"}, {"icon"}}},
        {"slice", {{"part", "fill", "stroke", "line", "radius", "inset", "glow"}, {"fill", "stroke"}, {"part"}}},
        {"shadow", {{"part", "alpha"}, {}, {"part"}}},
        {"gradient", {{"from", "to", "direction", "radius"}, {"from", "to"}, {"from", "to"}}},
        {"fade", {{"color", "direction"}, {"color"}, {"color"}}},
        {"badge", {{"text", "fill", "color", "stroke"}, {"fill", "color", "stroke"}, {"text"}}},
        {"text", {{"text", "color", "scale", "bold"}, {"color"}, {"text"}}},
        {"dot", {{"fill", "stroke"}, {"fill", "stroke"}, {}}},
        {"line", {{"direction", "color"}, {"color"}, {}}},
        {"stars", {{"value", "of"}, {}, {"value"}}},
        {"bars", {{"value", "of"}, {}, {"value"}}},
        {"ring", {{"part", "shadow"}, {}, {"part"}}},
        {"clear", {{}, {}, {}}},
    };
    return table;
}

Colour colourArgument(const PictureRole& role, const std::string& key, const std::string& fallback) {
    return parseColour(role.argument(key, fallback)).value_or(Colour{});
}

// The glyph as a mask, fitted into the box and centred.
bool maskGlyph(cairo_t* cr, const std::string& path, double x, double y, double w, double h, const Colour& colour,
               bool flip, std::string& error) {
    // GLib expects the error pointer to be null before the call and hands over ownership of the
    // error, so each failure path frees it after copying the message.
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &failure);
    if (!handle) {
        error = "the glyph " + path + " cannot be read: " + (failure ? failure->message : "no reason");
        if (failure) g_error_free(failure);
        return false;
    }
    // The glyph is drawn into a square on the shorter side, with four pixels to a point so that it
    // stays sharp when the context is scaled up. A box of 40 by 20 gives a side of 20 and 80
    // pixels.
    const double side = std::min(w, h);
    const int pixels = std::max(1, int(std::ceil(side * 4)));
    // Rendered apart, then used as the alpha of the colour: a symbolic glyph's own colour is
    // only its shape.
    cairo_surface_t* glyph = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* g = cairo_create(glyph);
    RsvgRectangle viewport{0, 0, double(pixels), double(pixels)};
    bool drawn = rsvg_handle_render_document(handle, g, &viewport, &failure);
    // The context and the handle are released before the result is looked at, so the failure path
    // has only the surface and the error left to free.
    cairo_destroy(g);
    g_object_unref(handle);
    if (!drawn) {
        error = "the glyph " + path + " cannot be drawn: " + (failure ? failure->message : "no reason");
        if (failure) g_error_free(failure);
        cairo_surface_destroy(glyph);
        return false;
    }
    cairo_save(cr);
    // Centres the square in the box: for 40 by 20 it moves 10 to the right and 0 down.
    cairo_translate(cr, x + (w - side) / 2, y + (h - side) / 2);
    // Mirroring alone would throw the glyph to the left of its box, so the origin first moves to
    // the square's right edge; x = 0 then lands on side and x = side on 0.
    if (flip) {
        cairo_translate(cr, side, 0);
        cairo_scale(cr, -1, 1);
    }
    // From here one unit is one pixel of the glyph surface, which brings the mask back to the size
    // of the square.
    cairo_scale(cr, side / pixels, side / pixels);
    setColour(cr, colour);
    cairo_mask_surface(cr, glyph, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(glyph);
    return true;
}

// The text centred in the box, as large as its height allows (scale of it) and narrowed to fit.
void centredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double scale,
                 bool bold, const Colour& colour) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // The extents measure the ink of this text at this size. If it is wider than 86% of the box,
    // the font shrinks in proportion: 120 wide in a box of 100 gives a factor of about 0.72. The
    // text is then measured again, because the centring below needs the extents of the final size.
    double size = h * scale;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    if (extents.width > w * 0.86 && extents.width > 0) {
        size *= w * 0.86 / extents.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    setColour(cr, colour);
    // Cairo places text by its origin on the baseline, not by a corner of the ink. Taking off the
    // bearings puts the middle of the ink at the middle of the box, so a word without descenders
    // is centred by what is visible.
    cairo_move_to(cr, x + (w - extents.width) / 2 - extents.x_bearing, y + (h - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// Only sets the source. The caller's path is left alone, so it may be built before this call and
// filled after it.
void linearGradient(cairo_t* cr, double w, double h, const std::string& direction, const Colour& from, const Colour& to) {
    if (direction == "radial") {
        // From the centre out to the edges of the picture's ellipse: a soft glow behind a label.
        cairo_matrix_t ellipse;
        // A pattern matrix leads from the drawing to the pattern, and the translation, though
        // added last, applies first. The centre (w/2, h/2) goes to (0, 0) and the edge point (w,
        // h/2) to (1, 0), so a unit circle covers the ellipse. Beyond it, in the corners, the
        // gradient continues with its end colour.
        cairo_matrix_init_scale(&ellipse, 2 / w, 2 / h);
        cairo_matrix_translate(&ellipse, -w / 2, -h / 2);
        cairo_pattern_t* pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_set_matrix(pattern, &ellipse);
        cairo_pattern_add_color_stop_rgba(pattern, 0, from.red, from.green, from.blue, from.alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 1, to.red, to.green, to.blue, to.alpha);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return;
    }
    // The line runs from top to bottom unless one of the tests below changes it, so a direction
    // they do not know also gives down. Right runs from (0, 0) to (w, 0), left from (w, 0) to (0,
    // 0).
    double x0 = 0, y0 = 0, x1 = 0, y1 = h;
    if (direction == "up") std::swap(y0, y1);
    if (direction == "right") x1 = w, y1 = 0;
    if (direction == "left") x0 = w, y1 = 0;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, from.red, from.green, from.blue, from.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, to.red, to.green, to.blue, to.alpha);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// Draws the whole shape at its full size and shows only the cell asked for, so that the parts of
// one shape meet when laid side by side. They must share the same size, radius, inset, line and
// glow for that.
void drawSlice(cairo_t* cr, const PictureRole& role, double w, double h) {
    // at throws for an unknown part; check has refused those before this runs.
    const Cell cell = cells().at(role.argument("part"));
    // For part t at 20 by 10 the whole is 60 by 30. The limit is then the smallest of 15, 20 and
    // 10, so the usual radius of 14 is cut to 10.
    const double W = w * cell.columns, H = h * cell.rows;
    // The corners fit inside their cells, so the stretched parts stay straight.
    double limit = std::min(W, H) / 2;
    if (cell.columns > 1) limit = std::min(limit, w);
    if (cell.rows > 1) limit = std::min(limit, h);
    const std::string radiusText = role.argument("radius", "");
    // The word pill takes the largest radius the cells allow; a number is held to the same limit.
    double radius = radiusText == "pill" ? limit : std::min(role.number("radius", kCornerRadius), limit);
    const double inset = role.number("inset", 0), line = role.number("line", 0), glow = role.number("glow", 0);
    cairo_save(cr);
    // The clip is set before the shift because it is the picture's own rectangle. After the shift
    // the origin is the whole shape's corner, and the cell lies under the clip.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_translate(cr, -w * cell.column, -h * cell.row);
    const Colour stroke = colourArgument(role, "stroke", "clear");
    // Draws one-point outlines from the outermost inwards, in the stroke colour, so without a
    // stroke the halo is invisible. With a glow of 4 the factor rises from 0.07 at the outside to
    // 0.28 next to the rim. The rings grow into the inset, so an inset smaller than the glow
    // pushes the outer ones past the shape's edge.
    for (int i = int(glow); i > 0; --i) {
        // A halo outside the rim, fading outward.
        roundedRect(cr, inset - i, inset - i, W - 2 * (inset - i), H - 2 * (inset - i), radius + i);
        Colour halo = stroke;
        halo.alpha *= 0.35 * (1 - double(i) / (glow + 1));
        setColour(cr, halo);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    roundedRect(cr, inset + line / 2, inset + line / 2, W - 2 * inset - line, H - 2 * inset - line,
                std::max(0.0, radius - inset - line / 2));
    setColour(cr, colourArgument(role, "fill", "clear"));
    cairo_fill_preserve(cr);
    if (line > 0) {
        setColour(cr, stroke);
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    }
    // Filling kept the path for the stroke, and cairo_restore does not bring back an earlier path.
    // Clearing it keeps the shape out of whatever is drawn next.
    cairo_new_path(cr);
    cairo_restore(cr);
}

// Paints one cell of a soft frame around a centre cell, as black with a varying alpha.
void drawShadow(cairo_t* cr, const PictureRole& role, double w, double h) {
    const Cell cell = cells().at(role.argument("part"));
    const double alpha = role.number("alpha", 0.55);
    // Dark at the inner edge (toward the centre cell), clear at the outer one.
    const double ix = cell.column == 0 ? w : cell.column == 2 ? 0 : -1;
    // A value of -1 means the cell lies in the middle along that axis and has no fade there. Part
    // ul gets (w, h), its corner nearest the centre; part t gets -1 and h, so it fades upwards
    // only; part c gets -1 twice and is painted evenly.
    const double iy = cell.row == 0 ? h : cell.row == 2 ? 0 : -1;
    cairo_pattern_t* pattern;
    if (ix >= 0 && iy >= 0) {
        pattern = cairo_pattern_create_radial(ix, iy, 0, ix, iy, std::min(w, h));
    } else if (ix >= 0) {
        // Runs from the inner edge to the opposite one: w to 0 in the left column, 0 to w in the
        // right one.
        pattern = cairo_pattern_create_linear(ix, 0, w - ix, 0);
    } else if (iy >= 0) {
        pattern = cairo_pattern_create_linear(0, iy, 0, h - iy);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, alpha);
        cairo_paint(cr);
        return;
    }
    // Past its last stop the gradient stays clear, so a corner cell that is not square is empty
    // beyond its shorter side.
    cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, 0);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
}

// Draws one layer of a round progress indicator. The layers share the same centre, radius and line
// width, so they fit when stacked at one size.
void drawRing(cairo_t* cr, const PictureRole& role, double w, double h) {
    const std::string part = role.argument("part");
    const double side = std::min(w, h), cx = w / 2, cy = h / 2;
    // A thin rim near the edge, so the disc inside is one colour wherever a pie is cut from it.
    double r = side / 2 - side * 0.07;
    // For a side of 100 the radius is 43, and the shadow has radius 48 with its centre 2 lower, so
    // it just reaches the bottom edge. It must come before the disc, which covers all but its rim.
    if (role.argument("shadow") == "1") {
        cairo_arc(cr, cx, cy + side * 0.02, r + side * 0.05, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
    }
    // For a side of 100 the line is 7 wide and the rim covers radii 39.5 to 46.5; on small
    // pictures it keeps at least 1.5 points.
    const double line = std::max(1.5, side * 0.07);
    cairo_set_line_width(cr, line);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (part == "solid") {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        setColour(cr, fromPalette(gxpalette::kPanel));
        cairo_fill_preserve(cr);
        setColour(cr, fromPalette(gxpalette::kSecondaryText));
        cairo_stroke(cr);
    } else if (part == "fill") {
        // A full disc that stops at the rim's inner edge, 39.5 for a side of 100, so it does not
        // paint over the rim.
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r - line / 2, -M_PI / 2, 3 * M_PI / 2);
        setColour(cr, fromPalette(gxpalette::kHighlight));
        cairo_fill(cr);
    } else if (part == "spin") {
        // An open arc from the top clockwise through 150 degrees; the round caps add half a line
        // width at each end.
        cairo_arc(cr, cx, cy, r, -M_PI / 2, M_PI / 3);
        setColour(cr, fromPalette(gxpalette::kFocusGlow));
        cairo_stroke(cr);
    } else {
        // Check lets only overlay reach this branch: a highlight of 60 degrees, clockwise from the
        // top.
        cairo_arc(cr, cx, cy, r, -M_PI / 2, -M_PI / 6);
        setColour(cr, fromPalette(gxpalette::kText));
        cairo_stroke(cr);
    }
}

}  // namespace

PictureDrawer::PictureDrawer(std::string iconFolder) : _iconFolder(std::move(iconFolder)) {}

// The names come out in alphabetical order because the table is a sorted map, and the list is
// built once, on the first call.
const std::vector<std::string>& PictureDrawer::roles() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, spec] : specs()) out.push_back(name);
        return out;
    }();
    return names;
}

// The icon may name a subfolder: status/starred becomes status/starred-symbolic.svg under the icon
// folder.
std::string PictureDrawer::glyphPath(const std::string& icon) const {
    return _iconFolder + "/" + icon + "-symbolic.svg";
}

// Returns the first problem found, or an empty string when the role can be drawn. Numbers are not
// tested here, only keys, colours, parts, plates and the glyph's file.
std::string PictureDrawer::check(const PictureRole& role) const {
    auto spec = specs().find(role.role);
    if (spec == specs().end()) return "no role \"" + role.role + "\"";
    for (const auto& [key, value] : role.arguments) {
        if (!spec->second.keys.count(key)) return "the role " + role.role + " takes no " + key + "=";
        if (spec->second.colours.count(key) && !parseColour(value))
            return key + "=" + value + " is not a colour of the palette nor #RRGGBB";
    }
    // Required keys are tested before the part, plate and icon below, so a missing icon is
    // reported as a missing key and not as a missing file.
    for (const std::string& key : spec->second.required)
        if (!role.arguments.count(key)) return "the role " + role.role + " needs " + key + "=";
    if (role.arguments.count("part")) {
        const std::string& part = role.arguments.at("part");
        if (role.role == "slice" && !cells().count(part)) return "no slice part \"" + part + "\"";
        if (role.role == "shadow" && !nineParts().count(part)) return "no shadow part \"" + part + "\"";
        // Drawing treats anything but the first three names as the overlay, so a misspelt ring
        // part has to be caught here.
        if (role.role == "ring" && part != "solid" && part != "fill" && part != "spin" && part != "overlay")
            return "no ring part \"" + part + "\"";
    }
    if (role.role == "glyph") {
        const std::string plate = role.argument("plate", "none");
        static const std::set<std::string> plates = {"none", "panel", "highlight", "gradient", "artwork", "circle"};
        if (!plates.count(plate)) return "no plate \"" + plate + "\"";
        if (!std::filesystem::exists(glyphPath(role.argument("icon"))))
            return "the icon theme has no " + glyphPath(role.argument("icon"));
    }
    return "";
}

// Returns the picture at the pixel size for the given number of lines, or null with the reason in
// error. The role is checked again on each call, so a caller need not have called check before.
Surface PictureDrawer::draw(const Picture& picture, int lines, std::string& error) const {
    if (!picture.role) {
        error = picture.name.name + " has no role";
        return nullptr;
    }
    const PictureRole& role = *picture.role;
    if (std::string problem = check(role); !problem.empty()) {
        error = problem;
        return nullptr;
    }
    const int pw = picture.pixelWidth(lines), ph = picture.pixelHeight(lines);
    // A new ARGB32 surface is fully transparent. That is all the clear role needs, and why it has
    // no branch below.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    cairo_t* cr = cairo_create(surface.get());
    // Drawn in 720-line points, so both sizes have the same shapes.
    cairo_scale(cr, double(pw) / picture.width, double(ph) / picture.height);
    const double w = picture.width, h = picture.height;
    bool good = true;

    if (role.role == "glyph") {
        // A clear margin around the whole: previews that a screen scales up to a large box.
        const double margin = std::clamp(role.number("margin", 0), 0.0, 0.4);
        // The margin is a fraction of each side, at most 0.4, so at least a fifth of the picture
        // remains. On 100 by 50 a margin of 0.1 moves the origin to (10, 5) and scales by 0.8,
        // plate and glyph together.
        cairo_translate(cr, w * margin, h * margin);
        cairo_scale(cr, 1 - 2 * margin, 1 - 2 * margin);
        const std::string plate = role.argument("plate", "none");
        // Small plates get a smaller radius so that they do not turn into circles: a shorter side
        // of 32 gives 8.
        const double radius = std::min(kCornerRadius, std::min(w, h) / 4);
        Colour glyphColour = colourArgument(role, "color", "text");
        if (plate == "panel" || plate == "highlight") {
            roundedRect(cr, 0, 0, w, h, radius);
            setColour(cr, fromPalette(plate == "panel" ? gxpalette::kPanel : gxpalette::kHighlight));
            cairo_fill(cr);
        } else if (plate == "gradient") {
            // The appliances' tiles: the highlight melting into the panel.
            roundedRect(cr, 0, 0, w, h, radius);
            Colour top = fromPalette(gxpalette::kHighlight), bottom = fromPalette(gxpalette::kPanel);
            linearGradient(cr, w, h, "down", top, bottom);
            cairo_fill(cr);
        } else if (plate == "artwork") {
            // Artwork still to come: a quiet gradient with the kind of item faint on it.
            cairo_rectangle(cr, 0, 0, w, h);
            linearGradient(cr, w, h, "down", fromPalette(gxpalette::kPanel), fromPalette(gxpalette::kBackground));
            cairo_fill(cr);
            // A colour given in the arguments wins; only the default changes from plain text to a
            // faint secondary on this plate.
            if (!role.arguments.count("color")) glyphColour = colourArgument(role, "color", "secondary@0.6");
        } else if (plate == "circle") {
            cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
            setColour(cr, fromPalette(gxpalette::kHighlight));
            cairo_fill(cr);
        }
        // The inset here is a fraction of the shorter side, unlike the slice's, which is in
        // points. A plate of 100 by 60 uses 0.2 by default, so 12 points on each side, leaving 76
        // by 36 for the glyph. Without a plate the glyph nearly fills the picture.
        const double inset = role.number("inset", plate == "none" ? 0.06 : 0.2) * std::min(w, h);
        good = maskGlyph(cr, glyphPath(role.argument("icon")), inset, inset, w - 2 * inset, h - 2 * inset,
                         glyphColour, role.argument("flip") == "1", error);
    } else if (role.role == "slice") {
        drawSlice(cr, role, w, h);
    } else if (role.role == "shadow") {
        drawShadow(cr, role, w, h);
    } else if (role.role == "gradient") {
        roundedRect(cr, 0, 0, w, h, role.number("radius", 0));
        linearGradient(cr, w, h, role.argument("direction", "down"), colourArgument(role, "from", "background"),
                       colourArgument(role, "to", "panel"));
        cairo_fill(cr);
    } else if (role.role == "fade") {
        Colour from = colourArgument(role, "color", "background"), to = from;
        // The clear end keeps the same red, green and blue, so only the opacity changes across the
        // picture.
        to.alpha = 0;
        cairo_rectangle(cr, 0, 0, w, h);
        linearGradient(cr, w, h, role.argument("direction", "right"), from, to);
        cairo_fill(cr);
    } else if (role.role == "badge") {
        // The rim is a fourteenth of the height, at least one point, and its path is moved in by
        // half of that so the stroke is not cut at the picture's edge.
        const double line = std::max(1.0, h / 14);
        roundedRect(cr, line / 2, line / 2, w - line, h - line, std::min(h / 4, kCornerRadius / 2));
        setColour(cr, colourArgument(role, "fill", "panel"));
        cairo_fill_preserve(cr);
        setColour(cr, colourArgument(role, "stroke", "secondary"));
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
        centredText(cr, role.argument("text"), 0, 0, w, h, 0.62, true, colourArgument(role, "color", "text"));
    } else if (role.role == "text") {
        centredText(cr, role.argument("text"), 0, 0, w, h, role.number("scale", 0.6), role.argument("bold") == "1",
                    colourArgument(role, "color", "text"));
    } else if (role.role == "dot") {
        // The rim is 0.2 of r wide around a circle at 0.8, so it reaches 0.9 of r and stays inside
        // the picture.
        const double r = std::min(w, h) / 2;
        cairo_arc(cr, w / 2, h / 2, r * 0.8, 0, 2 * M_PI);
        setColour(cr, colourArgument(role, "fill", "text"));
        cairo_fill_preserve(cr);
        if (role.arguments.count("stroke")) {
            setColour(cr, colourArgument(role, "stroke", "text"));
            cairo_set_line_width(cr, r * 0.2);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
    } else if (role.role == "line") {
        // Any direction other than vertical gives a horizontal line.
        const bool vertical = role.argument("direction", "vertical") == "vertical";
        Colour colour = colourArgument(role, "color", "secondary@0.5"), clear = colour;
        clear.alpha = 0;
        cairo_pattern_t* pattern = vertical ? cairo_pattern_create_linear(0, 0, 0, h) : cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(pattern, 0, clear.red, clear.green, clear.blue, 0);
        // The ends fade in and out over the first and last fifth, and the middle has the full
        // colour.
        cairo_pattern_add_color_stop_rgba(pattern, 0.2, colour.red, colour.green, colour.blue, colour.alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 0.8, colour.red, colour.green, colour.blue, colour.alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 1, clear.red, clear.green, clear.blue, 0);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        // The line is at most 2 points thick and centred: in a picture 10 wide it starts at x = 4.
        // A thinner picture is filled across.
        if (vertical)
            cairo_rectangle(cr, (w - std::min(w, 2.0)) / 2, 0, std::min(w, 2.0), h);
        else
            cairo_rectangle(cr, 0, (h - std::min(h, 2.0)) / 2, w, std::min(h, 2.0));
        cairo_fill(cr);
    } else if (role.role == "stars") {
        // At least one star, since the picture's width is divided by this number.
        const int of = std::max(1, int(role.number("of", 5)));
        const double value = std::clamp(role.number("value", 0), 0.0, double(of));
        const double cell = w / of;
        // Stops at the first star that fails, so error keeps that star's reason.
        for (int i = 0; i < of && good; ++i) {
            // How much of this star the value covers. With 3.5 of 5 the first three get 1, the
            // fourth 0.5 and so the half star, and the last 0.
            const double filled = std::clamp(value - i, 0.0, 1.0);
            const char* icon = filled >= 1 ? "status/starred" : filled >= 0.5 ? "status/semi-starred" : "status/non-starred";
            good = maskGlyph(cr, glyphPath(icon), i * cell + cell * 0.08, 0, cell * 0.84, h,
                             filled > 0 ? fromPalette(gxpalette::kText) : fromPalette(gxpalette::kSecondaryText), false, error);
        }
    } else if (role.role == "bars") {
        const int of = std::max(1, int(role.number("of", 5)));
        // Bars are counted whole: 3.7 lights three of them.
        const int value = std::clamp(int(role.number("value", 0)), 0, of);
        const double cell = w / of;
        for (int i = 0; i < of; ++i) {
            // The bars rise in equal steps from a common base. With 5 bars in a height of 50 they
            // are 10, 20, 30, 40 and 50 high, and the last one fills the picture.
            const double bh = h * (i + 1) / of;
            roundedRect(cr, i * cell + cell * 0.15, h - bh, cell * 0.7, bh, cell * 0.2);
            Colour colour = i < value ? fromPalette(gxpalette::kText) : fromPalette(gxpalette::kSecondaryText);
            if (i >= value) colour.alpha = 0.35;
            setColour(cr, colour);
            cairo_fill(cr);
        }
    } else if (role.role == "ring") {
        drawRing(cr, role, w, h);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    // Only the glyph and the stars can fail this late; error was already filled by maskGlyph. The
    // test waits until the context has been released.
    if (!good) return nullptr;
    return surface;
}

// Cairo hands over the encoded file in pieces, in order, and calls back only while the write call
// is running, so a pointer to the local vector is enough to collect them.
std::vector<unsigned char> encodePNG(cairo_surface_t* surface) {
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

}  // namespace pictures
