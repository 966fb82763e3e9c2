#pragma once

class GXEvent;
class GXHIDEvent;
class GXGlobalGestureRecognizerManager;
class GXKeyCommandControl;
