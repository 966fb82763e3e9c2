/*
 * Declares control and controller classes by name, so that headers can use pointers to them
 * without including their definitions.
 */
#pragma once

class GXAlertControl;
class GXAlertController;
class GXBackdropGradientControl;
class GXContextMenuControl;
class GXContextMenuControlDelegate;
class GXCrossfadeTransitionControl;
class GXFadeThroughBlackTransitionControl;
class GXMessagePopupOptionContentControl;
class GXNetworkAlertController;
class GXStatusAlertControl;
class GXTransitionControl;
class GXZoomTransitionControl;
