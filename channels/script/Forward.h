#pragma once

class KRXFeedMerchant;
class KRXJSContext;
class KRXJSContextFactory;
class KRXJSDocument;
class KRXJSParvelAuthContext;
class KRXJSRoot;
class KRXJSStorage;
class KRXNativeMerchant;
class KRXHalvernMerchant;
