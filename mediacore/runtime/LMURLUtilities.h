#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <sys/socket.h>

#include <cstdint>

// Query strings and URL texts as the store client and the HTTP layer build and read them. A
// "mutable URL string" is a string Value changed in place.

// Appends "?" or "&", the escaped key, "=" and the escaped value; -50 for a missing argument.
OSStatus LMURLAppendQueryParameter(pf::Value* url, const pf::Value& key, const pf::Value& value);
OSStatus LMURLAppendQueryParameterUStr(pf::Value* url, const pf::Value& key, const UniChar* value);
OSStatus LMURLAppendQueryParameterSInt64(pf::Value* url, const pf::Value& key, int64_t value);
// Every string-keyed entry whose value is a string, number or boolean, in the dictionary's order.
void LMURLAppendQueryDictionary(const pf::Value& dictionary, pf::Value* url);
// Sorts the parameters after the first '?' by key (a key that is a prefix of another first).
void LMURLSortQueryParameters(pf::Value* url);

// Splits at '&', percent-decodes keys and values; a later duplicate key wins.
void LMURLQueryAddToDictionary(pf::Value* dictionary, const pf::Value& query);
pf::Value LMURLQueryCreateDictionary(const pf::Value& query);
// The dictionary of the URL's query (empty without one); null when the text is not a URL.
pf::Value LMURLCreateQueryDictionary(const pf::Value& url);

// "scheme://[user[:password]@]host:port" with user and password percent-encoded, so neither
// can change where the URL points; null without scheme or host.
pf::Value LMURLCreateWithComponents(const void* allocator, const pf::Value& scheme, const pf::Value& host,
                                    int32_t port, const pf::Value& user, const pf::Value& password);

// The absolute form of `url` taken relative to `base` (or alone without one); null when either
// does not parse.
pf::Value LMURLCreateAbsoluteString(const pf::Value& url, const pf::Value& base);

// File URLs of references and back (paths of at most 1023 bytes).
struct LMFileRef;
pf::URL LMPFURLCreateWithFileRef(const void* allocator, const LMFileRef* ref);
bool LMPFURLGetFileRef(const pf::URL& url, LMFileRef* ref);

// The peer address of a connected socket, whatever its family, in a buffer large enough for it.
bool LMPFStreamGetPeerAddress(int nativeSocket, sockaddr_storage* address);
