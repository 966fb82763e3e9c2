#pragma once

struct KRXLogComponentConfiguration;
struct KRXLogLine;
class KRXImage;

class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;
class KRXDataObject;
class KRXDataQuery;
class KRXDataQueryCompoundFilter;
class KRXDataQueryFilter;
class KRXDataServer;
class KRXDataType;

class KRXCloudMediaClientInterface;
class KRXPreferences;
class KRXStoreAccountManager;
class KRXStoreFront;
