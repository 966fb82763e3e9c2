/*
 * Names the key-value store classes for code that needs only pointers or references.
 */
#pragma once

class KRXKeyValueStore;
class KRXLumoraKeyValueStoreAPI;
class KRXLumoraKeyValueStoreGetItem;
class KRXLumoraKeyValueStorePutItem;
class KRXKeyValueStoreCleanupTask;
class KRXKeyValueStoreMigrator;
class KRXKeyValueStoreUtilities;
