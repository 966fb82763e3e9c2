/*
 * Passes the end of a tile's animation to its plane, holding the plane strongly for the length of
 * the call, and drops the event once the plane is gone or detached.
 */
#include "system/screensaver/WQUWendralPlaneDelegate.h"

#include "system/screensaver/WQUWendralPlane.h"

WQUWendralPlaneDelegate::WQUWendralPlaneDelegate(WQUWendralPlane* plane) : _plane(plane) {}

WQUWendralPlaneDelegate::~WQUWendralPlaneDelegate() = default;

void WQUWendralPlaneDelegate::setPlane(WQUWendralPlane* plane) { _plane = pf::Weak<WQUWendralPlane>(plane); }

void WQUWendralPlaneDelegate::animationDidStopFinished(pf::Animation& animation, bool finished) {
    if (auto plane = _plane.strongRef()) plane->animationDidStopFinished(animation, finished);
}
