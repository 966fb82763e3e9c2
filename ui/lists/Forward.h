#pragma once

class GXControlFactory;
class GXInvocationSelectionHandler;
class GXMediatorProvider;
class GXMenuItem;
class GXMenuItemMediator;
class GXProvider;
