#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Small functions the network layer shares: the Accept-Language value, HTTP dates both ways,
// base64, printable addresses, the box's hardware address and host reachability.

inline constexpr OSStatus kLMHostNotReachableErr = -3264;

// "fr-fr, fr;q=0.75, en;q=0.50, en-us;q=0.25" from the preferred languages; "en-us, en;q=0.9"
// when nothing can be made.
std::string LMHTTPCopyAcceptLanguage();
// The HTTP language tag of a language identifier ("fr_FR" -> "fr-fr"); the box's current
// language for an empty identifier; "" when it cannot be mapped.
std::string LMLanguageCopyHTTPTag(const std::string& identifier);

// RFC 1123 text of seconds since 1904, taken as GMT as they stand.
std::string LMHTTPDateCreateString(int64_t seconds1904);
// HTTP, mail and ISO 8601 date texts to seconds since 2001 GMT; -50 and 0 when it cannot.
OSStatus LMDateParse(const char* text, double* absoluteTime);
OSStatus LMDateParsePFString(const pf::Value& text, double* absoluteTime);

// ((length + 3) / 4) x 3; 0xffffffff for lengths that would overflow.
uint32_t LMBase64DecodedMaxLength(uint32_t length);
// Bytes written, 0 when an argument is missing or the output is too small. Characters outside
// the alphabet (padding, line breaks) are skipped; `percentAlphabet` uses "%" in place of "/".
uint32_t LMBase64Decode(const char* text, uint32_t length, uint8_t* output, uint32_t outputSize,
                        bool percentAlphabet);

// Dotted text of an address in host order; 0 without writing for size 0, -50 when it does not fit.
OSStatus LMNetIPv4AddressToString(uint32_t address, char* buffer, size_t size);
// IPv4-mapped and IPv4-compatible addresses are written dotted.
OSStatus LMNetIPv6AddressToString(const uint8_t address[16], char* buffer, size_t size);

// The box's network hardware address and the anonymous substitute derived from it (either may
// be null). Both are zero while no interface is found.
void LMNetCopyMACAddress(uint8_t address[6], uint8_t substitute[6]);
// The substitute for a given address: the first six bytes of MD5("Ethernet", 3 x address, "Ethernet").
void LMNetMakeSubstituteMACAddress(const uint8_t address[6], uint8_t substitute[6]);
// Installs the hardware address as the runtime's network facts.
void LMNetInstallNetworkFacts();

// True unless the reachability service says otherwise; a service that cannot answer counts as
// reachable. On a cooperative worker the check runs on a thread of its own while the worker
// waits cooperatively.
bool LMNetIsHostReachable(const char* host, bool allowConnectionOnDemand);
