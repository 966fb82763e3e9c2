#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>

// HTTP Basic and Digest authentication of the sharing server. Nonces check themselves: eight hex
// digits of the moment they were made, then MD5 of those digits and a secret the server draws at
// start-up and keeps in memory only. The legacy flag selects Latin-1 text and lower-case hex;
// otherwise texts are UTF-8 and hex is upper case.
inline constexpr const char* kShDigestRealm = "daap";
// A nonce is good this long after it was made, and this far ahead of the server's clock.
inline constexpr uint32_t kShDigestNonceLifetime = 300;
inline constexpr uint32_t kShDigestNonceLead = 60;

// A dictionary of strings: "Scheme", then "username" and "password" for Basic, or every Digest
// parameter under its lower-cased name. Null only when the value cannot become text.
pf::Value ShAuthorizationParse(const pf::Value& header, bool legacy);

pf::Value ShDigestMakeNonce(bool legacy);
// 40 characters and a zero byte; -50 below 41 bytes.
OSStatus ShDigestMakeNonceText(char* buffer, size_t capacity, bool legacy);
// Made by this server in this hex case and not stale; `stale` tells a genuine nonce that has
// aged (or lies too far ahead) from one that is not ours.
bool ShDigestCheckNonce(const pf::Value& nonce, bool legacy, bool* stale = nullptr);
pf::Value ShDigestHA1(const pf::Value& user, const pf::Value& realm, const pf::Value& password, bool legacy);
pf::Value ShDigestResponse(const pf::Value& ha1, const pf::Value& nonce, const pf::Value& method, const pf::Value& uri,
                           bool legacy);
// MD5(text ":" secret) in hex; -50 below 33 bytes.
OSStatus ShDigestHashHex(const char* text, char* output, size_t capacity, bool legacy);

// The verdict on a request's Digest credentials.
enum class ShDigestVerdict { Accepted, Refused, StaleNonce };

// Checks a parsed "Authorization" record against the share's password for a request of this
// method. The expected response is computed with upper- and with lower-case digests (clients
// following RFC 2617 hash in lower case), with nc, cnonce and qop when the record carries qop,
// and compared case-blind in constant time. With qop each nonce count must exceed the last one
// accepted for that nonce. A nonce of ours that has aged gives StaleNonce only when the response
// is right for it; with a wrong one the request is Refused, as with any wrong password.
ShDigestVerdict ShDigestVerify(const pf::Value& authorization, const pf::Value& method, const pf::Value& password,
                               bool legacy);
