#pragma once

#include "tools/drawpictures/PictureTable.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace pictures {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The roles a row may name, with what each draws:
//   glyph    an icon of the icon theme (icon=FOLDER/NAME, its "-symbolic.svg"), in color= (the
//            text colour) on plate= none, panel, highlight, gradient, artwork or circle;
//            margin= (a share of each side) leaves a clear border around it
//   slice    one piece (part=) of a flat rounded shape cut for stretching: ul t ur l c r ll b lr
//            (nine parts), left center right (a bar's caps and middle), top middle bottom, upper
//            lower (halves) or whole; fill=, stroke= and line= (its width), radius=
//   shadow   one piece (part= as slice's nine) of a soft shadow; alpha=
//   gradient from= to= colours, direction= down, up, right, left or radial (from the centre out to the edges); radius= rounds it
//   fade     color= opaque at the start, clear at the end; direction= as gradient's
//   badge    text= on a rounded lozenge: fill=, color=, stroke=
//   text     text= alone, color=, scale= (of the height), bold=1
//   dot      a disc of fill=, with an optional stroke=
//   line     a thin line across the middle: direction= vertical or horizontal, color=
//   stars    value= of of= (5) stars, half stars included
//   bars     value= of of= (5) rising signal bars
//   ring     a round progress indicator: part= solid, fill, spin, overlay; shadow=1 adds one
//   clear    a transparent picture (a mask or sheen the screens tint themselves)
// Colours: background, panel, text, secondary, highlight, glow (the palette), black, white,
// clear, or #RRGGBB; "@ALPHA" after any of them sets its opacity.
class PictureDrawer {
public:
    // The icon theme's folder of scalable glyphs.
    explicit PictureDrawer(std::string iconFolder);

    static const std::vector<std::string>& roles();
    // A row's arguments checked against its role: an empty answer when they are good.
    std::string check(const PictureRole& role) const;
    // The picture at a screen of that many lines; null with the reason in error.
    Surface draw(const Picture& picture, int lines, std::string& error) const;
    const std::string& iconFolder() const { return _iconFolder; }
    std::string glyphPath(const std::string& icon) const;

private:
    std::string _iconFolder;
};

// The surface as PNG bytes (deterministic: the same pixels give the same bytes).
std::vector<unsigned char> encodePNG(cairo_surface_t* surface);

}  // namespace pictures
