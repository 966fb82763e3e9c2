/*
 * Declares type names without their definitions, so that headers can hold pointers and references
 * to them without including the full class headers. Code that creates one, calls its methods or
 * derives from it still needs the complete definition.
 */
#pragma once

struct KRXLogComponentConfiguration;
struct KRXLogLine;
class KRXBindingAdaptor;
class KRXFamilyDetailsResponse;
class KRXImage;
class KRXJSCallback;
class KRXJSObject;
class KRXJSValueCopying;
class KRXJavaScriptContext;
namespace pf {
/* These two are declared inside pf, the other names at global scope. Declaring a name in the wrong
   scope would compile but introduce a separate type that is never completed. */
class IdleSleepInhibitor;
class JSProtectedValue;
}

class KRXAcquisitionProperties;
class KRXBookmark;
class KRXBookmarkKey;
class KRXBookmarkService;
class KRXCloudDataClient;
class KRXDMAPBuffer;
class KRXDMAPResponse;
class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;
class KRXDataLibrary;
class KRXDataObject;
class KRXDataQuery;
class KRXDataQueryCompoundFilter;
class KRXDataQueryFilter;
class KRXDataServer;
class KRXDataType;
class KRXLNSDataClient;
class KRXLNSDataServer;
class KRXLNSDataServerConfiguration;
class KRXLNSDataServerID;
class KRXLNSDataServerManager;
class KRXLNSDataServerManagerDelegate;
class KRXLNSDiscovery;
class KRXLNSFakeDiscovery;
class KRXLNSLibraryDirectory;
class KRXLNSStandaloneDataClient;
class KRXLibraryDataClient;

class KRXCloudMediaClientInterface;
class KRXParvelAccountManager;
class KRXPreferences;
class KRXStoreAccountManager;
class KRXStoreFront;
class KRXStoreFrontLocale;
class KRXStoreMediaToken;
class KRXStoreMediaTokenService;
class KRXStoreURLBag;
class KRXDocumentLoader;
class KRXDocumentPostProcessor;
class KRXDocumentPlistDeserializationPostProcessor;
class KRXLumoraKeyValueStoreAPIUtils;
