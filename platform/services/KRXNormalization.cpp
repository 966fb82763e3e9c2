/*
 * Converts lengths to fractions of a reference resolution and back to lengths on the current
 * screen. Each compound overload splits its value into horizontal and vertical parts and passes
 * them to the width and height functions. The way back takes no reference code, since the fraction
 * no longer depends on where it came from.
 */
#include "platform/services/KRXNormalization.h"

#include "platform/services/ResolutionNormalization.h"

namespace {

namespace RN = pf::ResolutionNormalization;

// Any code other than the two design spaces, unknown ones included, falls through to the current
// screen's width.
double referenceWidth(int32_t reference) {
    switch (reference) {
        case kKRXReferenceResolution720: return 1280;
        case kKRXReferenceResolution1080: return 1920;
        default: return RN::screenWidth();
    }
}

double referenceHeight(int32_t reference) {
    switch (reference) {
        case kKRXReferenceResolution720: return 720;
        case kKRXReferenceResolution1080: return 1080;
        default: return RN::screenHeight();
    }
}

// An unknown screen size normalises to 0 rather than to an infinity.
double fraction(double length, double of) { return of > 0 ? length / of : 0; }

}  // namespace

// For example, 640 in the 1280-wide space gives 640 / 1280 = 0.5, which KRXNormToWidth turns into
// 960 on a screen 1920 wide.
double KRXNormFromWidth(double width, int32_t reference) {
    return fraction(width, referenceWidth(reference));
}
double KRXNormFromHeight(double height, int32_t reference) {
    return fraction(height, referenceHeight(reference));
}
pf::Size KRXNormFromSize(pf::Size size, int32_t reference) {
    return {KRXNormFromWidth(size.width, reference), KRXNormFromHeight(size.height, reference)};
}
pf::Point KRXNormFromPoint(pf::Point point, int32_t reference) {
    return {KRXNormFromWidth(point.x, reference), KRXNormFromHeight(point.y, reference)};
}
pf::Rect KRXNormFromRect(const pf::Rect& rect, int32_t reference) {
    return {KRXNormFromPoint(rect.origin, reference), KRXNormFromSize(rect.size, reference)};
}
// Top and bottom are fractions of the height, left and right of the width, so KRXNormToInsets must
// pair them the same way.
pf::EdgeInsets KRXNormFromInsets(const pf::EdgeInsets& insets, int32_t reference) {
    return {KRXNormFromHeight(insets.top, reference), KRXNormFromWidth(insets.left, reference),
            KRXNormFromHeight(insets.bottom, reference), KRXNormFromWidth(insets.right, reference)};
}

double KRXNormToWidth(double normalized) { return normalized * RN::screenWidth(); }
double KRXNormToHeight(double normalized) { return normalized * RN::screenHeight(); }
pf::Size KRXNormToSize(pf::Size n) { return {KRXNormToWidth(n.width), KRXNormToHeight(n.height)}; }
pf::Point KRXNormToPoint(pf::Point n) { return {KRXNormToWidth(n.x), KRXNormToHeight(n.y)}; }
pf::Rect KRXNormToRect(const pf::Rect& n) { return {KRXNormToPoint(n.origin), KRXNormToSize(n.size)}; }
pf::EdgeInsets KRXNormToInsets(const pf::EdgeInsets& n) {
    return {KRXNormToHeight(n.top), KRXNormToWidth(n.left), KRXNormToHeight(n.bottom),
            KRXNormToWidth(n.right)};
}
