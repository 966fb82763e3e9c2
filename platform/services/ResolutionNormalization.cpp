#include "platform/services/ResolutionNormalization.h"

#include <atomic>
#include <cmath>

namespace pf::ResolutionNormalization {

namespace {
constexpr double kDesignWidth = 1280;
constexpr double kDesignHeight = 720;

// Read from any thread (text measuring runs on workers); written by the window on the main thread.
std::atomic<double> s_width{kDesignWidth};
std::atomic<double> s_height{kDesignHeight};

double rounded(double points, Rounding rounding) {
    return rounding == Rounding::Down ? std::floor(points) : std::round(points);
}
}  // namespace

void setScreenSize(double width, double height) {
    // A zero or nonsensical size would turn every length into zero or infinity.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
    s_width.store(width);
    s_height.store(height);
}

double screenWidth() { return s_width.load(); }
double screenHeight() { return s_height.load(); }

double normalizedFromWidth(double designWidth) { return designWidth / kDesignWidth; }
double normalizedFromHeight(double designHeight) { return designHeight / kDesignHeight; }

double widthInPoints(double normalized, Rounding rounding) {
    return rounded(normalized * s_width.load(), rounding);
}

double heightInPoints(double normalized, Rounding rounding) {
    return rounded(normalized * s_height.load(), rounding);
}

double screenWidthForDesignWidth(double designWidth, Rounding rounding) {
    return widthInPoints(normalizedFromWidth(designWidth), rounding);
}

double screenHeightForDesignHeight(double designHeight, Rounding rounding) {
    return heightInPoints(normalizedFromHeight(designHeight), rounding);
}

}  // namespace pf::ResolutionNormalization
