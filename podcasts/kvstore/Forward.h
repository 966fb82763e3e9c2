#pragma once

class KRXKeyValueStore;
class KRXLumoraKeyValueStoreAPI;
class KRXLumoraKeyValueStoreGetItem;
class KRXLumoraKeyValueStorePutItem;
