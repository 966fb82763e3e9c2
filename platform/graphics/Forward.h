/*
 * Declares the graphics types by name only, so that a header can hold pointers and references to
 * them without including their definitions. Code that calls a member or needs a size includes the
 * type's own header.
 */
#pragma once

class PFColor;
class PFLayer;
class PFBasicAnimation;
class PFDisplay;
class PFDisplayMode;
class PFScreenMode;

namespace pf {
struct LayerState;
class LayerFilter;
class GradientLayer;
class LayerDelegate;
class LayerAction;
class Animation;
class AnimationDelegate;
class PropertyAnimation;
class KeyframeAnimation;
class AnimationGroup;
class TransitionAnimation;
class TimingFunction;
class Transaction;
class AnimationScheduler;
class DisplayLink;
class GeometryValue;
class Image;
class Path;
class GraphicsContext;
class Compositor;
class Font;
class AttributedString;
class TextLine;
class Typesetter;
class ParagraphLayout;
class WindowOutput;
struct KeyEvent;
}  // namespace pf
