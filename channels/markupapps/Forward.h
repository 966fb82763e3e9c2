/*
 * Declares class names so that headers can use pointers and references without including the
 * definitions.
 */
#pragma once

class KRXAppBackgroundPlayer;
class KRXAppControlFactory;
class KRXAppController;
class KRXAppDocumentController;
class KRXAppEventDelegate;
class KRXAppInfo;
class KRXAppJSLumoraConnect;
class KRXAppJSLumoraStore;
class KRXAppMerchant;
class KRXAppViewController;
class KRXStackItemAttributes;
class KRXWeakEventDelegate;
