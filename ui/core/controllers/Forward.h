/*
 * Forward declarations of the controller-side types, so that a header can name them in pointers
 * and references without including their definitions.
 */
#pragma once

class GXApplicationStackManager;
class GXAsynchronousControllerViewLoading;
class GXContentController;
class GXController;
class GXControllerStack;
class GXDialog;
class GXMediaMenuController;
class GXModalDialog;
class GXModalDisplayable;
class GXPopPanelControl;
class GXPopUpManager;
class GXPopupDialogControl;
class GXViewController;
class GXViewHosting;
class KRXAutoDismissable;
