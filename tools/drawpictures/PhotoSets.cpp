/*
 * Paints nine landscape scenes with cairo, three for each of three sets, and returns them in
 * memory paired with their file paths. A table ties each set to a scene function, and a loop calls
 * it with photo indexes 0 to 2. The scene functions paint back to front, sky first, and turn the
 * index into shifts of colour and position, so the result is the same on each run.
 */
#include "tools/drawpictures/PhotoSets.h"

#include <cmath>

namespace pictures {

namespace {

// The scenes place their shapes in absolute pixels, so a change of size here would not rescale
// them.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPerSet = 3;

struct RGB {
    double r, g, b;
};

// cairo_set_source takes its own reference to the gradient, so it can be dropped after painting.
void sky(cairo_t* cr, RGB top, RGB bottom) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
}

void disc(cairo_t* cr, double x, double y, double radius, RGB colour, double alpha = 1) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Rolling hills from the given height down, one layer darker than the one behind it.
void hills(cairo_t* cr, double base, double amplitude, double phase, RGB colour) {
    // The two sines add up to at most 1.5 times the amplitude: base 640 with amplitude 60 keeps
    // the ridge between 550 and 730. Steps of 20 land exactly on the right edge.
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, 0, kHeight);
    for (int x = 0; x <= kWidth; x += 20)
        cairo_line_to(cr, x, base + amplitude * std::sin(x / 260.0 + phase) + amplitude * 0.5 * std::sin(x / 97.0 + 2 * phase));
    cairo_line_to(cr, kWidth, kHeight);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The sun moves left and down with the index: x is 1400, 1100, 800 and y is 260, 320, 380.
void nature(cairo_t* cr, int n) {
    sky(cr, {0.25 + 0.1 * n, 0.5, 0.85}, {0.95, 0.8 - 0.1 * n, 0.6});
    disc(cr, 1400 - 300 * n, 260 + 60 * n, 90, {1, 0.95, 0.7});
    hills(cr, 640, 60, n, {0.35, 0.55, 0.35});
    hills(cr, 760, 45, n + 1.7, {0.2, 0.42, 0.25});
    hills(cr, 900, 30, n + 3.1, {0.1, 0.28, 0.15});
}

// A sitting cat's silhouette against a dusk sky, in a different place in each photo.
void animals(cairo_t* cr, int n) {
    sky(cr, {0.2, 0.15 + 0.05 * n, 0.4}, {0.9, 0.55, 0.35});
    hills(cr, 860, 15, n, {0.12, 0.1, 0.1});
    const double x = 500 + 450 * n, y = 860;
    const RGB dark{0.08, 0.06, 0.06};
    cairo_set_source_rgb(cr, dark.r, dark.g, dark.b);
    // Only the path is built under the stretch, giving a body 110 by 154 in half-axes. Cairo keeps
    // the finished path across the restore, so the fill afterwards still covers the ellipse.
    cairo_save(cr);
    cairo_translate(cr, x, y - 150);
    cairo_scale(cr, 1, 1.4);
    cairo_arc(cr, 0, 0, 110, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    disc(cr, x, y - 360, 75, dark);
    cairo_move_to(cr, x - 70, y - 390);
    cairo_line_to(cr, x - 55, y - 470);
    cairo_line_to(cr, x - 15, y - 420);
    cairo_close_path(cr);
    cairo_move_to(cr, x + 70, y - 390);
    cairo_line_to(cr, x + 55, y - 470);
    cairo_line_to(cr, x + 15, y - 420);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 22);
    cairo_move_to(cr, x + 100, y - 40);
    cairo_curve_to(cr, x + 260, y - 20, x + 260, y - 220, x + 200, y - 260);
    cairo_stroke(cr);
}

// The stem goes first so that the petals and the centre cover its top end.
void flower(cairo_t* cr, double x, double y, double size, RGB petals) {
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.2);
    cairo_set_line_width(cr, size * 0.12);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, kHeight);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        disc(cr, x + std::cos(angle) * size * 0.55, y + std::sin(angle) * size * 0.55, size * 0.38, petals);
    }
    disc(cr, x, y, size * 0.35, {0.95, 0.8, 0.2});
}

void flowers(cairo_t* cr, int n) {
    sky(cr, {0.6, 0.8, 0.95}, {0.85, 0.95, 0.85});
    hills(cr, 930, 20, n, {0.3, 0.6, 0.3});
    const RGB colours[] = {{0.9, 0.3, 0.45}, {0.95, 0.6, 0.2}, {0.6, 0.4, 0.85}};
    for (int i = 0; i < 5; ++i)
        flower(cr, 220 + i * 370 + 40 * n, 520 + ((i + n) % 3) * 90, 90 + 20 * ((i * 7 + n) % 3), colours[(i + n) % 3]);
}

}  // namespace

std::vector<std::pair<std::string, Surface>> drawPhotoSets() {
    struct Set {
        const char* folder;
        const char* name;
        void (*draw)(cairo_t*, int);
    } sets[] = {{"DefaultNaturePhotos", "Nature", nature}, {"DefaultAnimalPhotos", "Animal", animals},
                {"DefaultFlowerPhotos", "Flower", flowers}};
    std::vector<std::pair<std::string, Surface>> photos;
    for (const Set& set : sets)
        for (int n = 0; n < kPerSet; ++n) {
            // File numbers start at 1 while the scene index starts at 0, so index 0 becomes
            // Nature1.png.
            Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
            cairo_t* cr = cairo_create(surface.get());
            set.draw(cr, n);
            cairo_destroy(cr);
            cairo_surface_flush(surface.get());
            photos.emplace_back(std::string(set.folder) + "/" + set.name + std::to_string(n + 1) + ".png", std::move(surface));
        }
    return photos;
}

}  // namespace pictures
