#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {
class HTTPAuthentication;
class HTTPMessage;
class URL;
class URLCredentialStorage;
struct URLCredential;
struct URLProtectionSpace;
}  // namespace pf

// The media core's memory of authentication: which realm protects which part of a server,
// which authentication answers which protection space, and the credentials stored for them.

OSStatus LMCredentialManagerCreate();
void LMCredentialManagerDispose();
// The manager's storage (null without a manager), where the store client puts credentials.
pf::URLCredentialStorage* LMCredentialStorage();

pf::URLProtectionSpace LMCredentialServerSpace(const pf::URL& url, const std::string& realm);
pf::URLProtectionSpace LMCredentialProxySpace(const pf::URL& proxy);

// Applies the stored server credential and, with a proxy URL, the stored proxy credential.
void LMCredentialApplyStored(pf::HTTPMessage* request, const pf::Value& proxyURL);
// Records a 401 or 407 challenge; true when a usable authentication was recorded.
bool LMCredentialRecordChallenge(const pf::HTTPMessage* response, const pf::URL& url, const pf::Value& proxyURL);
// The client never retries with other credentials: the caller sees the 401 or 407.
bool LMCredentialShouldRetry(const pf::HTTPMessage* request, const pf::HTTPMessage* response, const pf::Value& proxyURL,
                             int attempts, bool mayAskServer, bool mayAskProxy);
// Basic goes only over https or to the loopback host, never in clear across the network.
bool LMCredentialApply(const pf::URLCredential& credential, pf::HTTPMessage* request,
                       pf::HTTPAuthentication* authentication);

std::string LMCredentialCopyRealmForURL(const pf::URL& url);
void LMCredentialRememberRealm(const std::string& realm, const pf::URL& url);
