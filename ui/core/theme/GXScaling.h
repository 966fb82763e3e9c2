#pragma once

#include "platform/base/Geometry.h"

// Layouts are written for a 1280 x 720 design space; these carry design values to the main
// screen's drawing bounds and back, rounding up, in single precision.
pf::Rect GXScaleRectToScreen(const pf::Rect& rect);
pf::Size GXScaleSizeToScreen(pf::Size size);
pf::Point GXScalePointToScreen(pf::Point point);
float GXScaleWidthToScreen(float x);
float GXScaleHeightToScreen(float y);
pf::Rect GXUnscaleRectFromScreen(const pf::Rect& rect);
pf::Size GXUnscaleSizeFromScreen(pf::Size size);

// The largest rectangle of the aspect ratio (width over height) centred in a width x height box.
pf::Rect GXCenteredRectWithAspectRatio(double aspect, double width, double height);
pf::Size GXSizeScaledRounded(double factor, double width, double height);
pf::Size GXAspectFillSizeForCrop(double imageWidth, double imageHeight, double targetWidth,
                                 double targetHeight, double aspect);
// The position that puts the layer's frame origin on whole points.
pf::Point GXPixelAlignedPosition(pf::Point position, const pf::Rect& bounds, pf::Point anchor);
pf::Rect GXCenteredRectForSizeInRect(const pf::Rect& inner, const pf::Rect& outer);
double GXCenteredOriginXInRect(const pf::Rect& inner, const pf::Rect& outer);
double GXCenteredOriginYInRect(const pf::Rect& inner, const pf::Rect& outer);
