#pragma once

class GXControl;
class GXControlLayer;
class GXEventDelegate;
class GXFocusContainer;
class GXFocusEngine;
class GXResponder;
class GXSelectionHandler;
class GXBlockSelectionHandler;
struct GXFocusEdge;
