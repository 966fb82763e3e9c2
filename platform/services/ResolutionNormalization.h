#pragma once

namespace pf {

// Turns lengths of the 1280 x 720 design space into resolution-independent values and back into
// points of the screen the interface is drawn on, so that a length chosen once looks the same at
// 720 and 1080 lines. The window tells it the drawing size whenever that changes.
namespace ResolutionNormalization {

enum class Rounding {
    Down = 1,     // whole points, rounded down
    Nearest = 2,  // whole points, rounded to the nearest
};

void setScreenSize(double width, double height);
double screenWidth();
double screenHeight();

// A design width (height) as a fraction of the design space's width (height).
double normalizedFromWidth(double designWidth);
double normalizedFromHeight(double designHeight);
// A normalised value back in points of the current screen.
double widthInPoints(double normalized, Rounding rounding);
double heightInPoints(double normalized, Rounding rounding);

// The two steps at once: a design length in points of the current screen.
double screenWidthForDesignWidth(double designWidth, Rounding rounding);
double screenHeightForDesignHeight(double designHeight, Rounding rounding);

}  // namespace ResolutionNormalization
}  // namespace pf
