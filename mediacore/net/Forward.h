#pragma once

struct LMStream;
struct LMStreamCommand;
struct LMURLComponents;
struct LMHTTPClient;
struct LMHTTPConnection;
struct LMURLCacheEntry;
struct LMHTTPStatusRecord;
