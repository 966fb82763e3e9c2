#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pf {
class URL;
class URLLoader;
class URLRequest;
}

// The catalogue server of each asset type, kept in the preference domain "com.zelto.assets". An
// unset type answers "" with kASErrorNoServerURL.
std::string ASServerURLForAssetType(std::string_view assetType, pf::Ref<pf::Error>* error);
// An empty URL removes the type's server.
void ASSetAssetServerURLForAssetType(std::string_view url, std::string_view assetType);

// A catalogue is the XML property list {"Assets": [attribute dictionaries]} at the server URL,
// with its Ed25519 signature (raw, 64 bytes) at the same URL plus ".sig". It counts only when the
// signature verifies under the key built in at configure time (or the root's own update-signing
// key, when the root has one); payloads are fetched over https only, trusting the root's own
// trust anchors beside the system's, and count only when their SHA-256 matches the entry.
namespace as {

bool hasSigningKey();
// Test hooks: a PEM public key in place of the built-in one (nullopt goes back to it), and the
// PEM file of the test CA trusted for catalogue and payload loads.
void setSigningKeyForTesting(std::optional<std::string> pem);
void setExtraTrustAnchorFileForTesting(std::string path);

// The loader of catalogues and payloads: no cookies, and no cache, so that a catalogue and its
// signature always come from the server together.
pf::Ref<pf::URLLoader> loader();
// A request for a catalogue or payload URL, with the test trust anchor when one is set.
pf::URLRequest requestForURL(const pf::URL& url);

// The entries of a signed catalogue document: each entry's payload URL is made absolute against
// `base` and must be https, its digest 64 hex digits, its sizes non-negative integers; entries
// that break these are left out and logged. A document that is not signed by the key, not a
// property list or not of the catalogue's shape answers nullopt and an error, its reason logged.
[[nodiscard]] std::optional<pf::Value::Array> catalogueEntries(std::string_view document, std::string_view signature,
                                                               const pf::URL& base, pf::Ref<pf::Error>* error);
// The same without the signature check, for the fuzzer.
[[nodiscard]] std::optional<pf::Value::Array> parseCatalogue(std::string_view document, const pf::URL& base,
                                                             pf::Ref<pf::Error>* error);
// Loads and checks the catalogue of the type; blocks, so only off the network thread.
[[nodiscard]] std::optional<pf::Value::Array> fetchCatalogue(std::string_view assetType, pf::Ref<pf::Error>* error);

}  // namespace as
