/*
 * Declares the platform's core types by name, so headers can refer to them without including their
 * full definitions.
 */
#pragma once

namespace pf {
class Object;
template <typename T> class Ref;
template <typename T> class Weak;
template <typename I> class IRef;
template <typename I> class IWeak;
class Value;
class Error;
class Date;
struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct AffineTransform;
struct Transform3D;
class UUID;
class Digest;
struct FormatArg;
}  // namespace pf
