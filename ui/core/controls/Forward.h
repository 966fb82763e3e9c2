/*
 * Declares the control-side class names and one struct, so that headers can refer to them without
 * their definitions.
 */
#pragma once

class GXBlockSelectionHandler;
class GXControl;
class GXControlLayer;
class GXEventDelegate;
class GXFocusContainer;
class GXFocusEngine;
class GXInvocationAnimationDelegate;
class GXListControlMonitor;
class GXOverlayPanelControl;
class GXResponder;
class GXRoundCursorLayer;
class GXSelectionHandler;
class KRXBlockAnimationDelegate;
struct GXFocusEdge;
