/*
 * Names network types so headers can point at them without definitions.
 */
#pragma once

struct LMStream;
struct LMStreamCommand;
struct LMStreamIORequest;
struct LMURLComponents;
struct LMHTTPClient;
struct LMHTTPConnection;
struct LMHTTPStatusRecord;
struct LMURLCacheEntry;
struct LMLegacyCookie;
class LMStreamBackend;
