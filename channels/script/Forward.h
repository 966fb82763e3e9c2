/*
 * Declares the script and merchant classes by name, so that headers can refer to them without
 * including their definitions.
 */
#pragma once

class KRXFeedMerchant;
class KRXJSContext;
class KRXJSContextFactory;
class KRXJSDocument;
class KRXJSParvelAuthContext;
class KRXJSRoot;
class KRXJSStorage;
class KRXJSURLRequest;
class KRXJSURLRequestProperties;
class KRXJSXMLHttpRequest;
class KRXNativeMerchant;
class KRXHalvernMerchant;
