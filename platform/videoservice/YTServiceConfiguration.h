#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <string>

// Which video service the channel talks to, read from the deployment file "YouTubeService.plist"
// of the resource bundle ("serviceURL", "clientID", "scope", "deviceEndpoint", "tokenEndpoint",
// optional "clientSecret"). The repository's copy holds empty values: without a deployment every
// request fails at once.
class YTServiceConfiguration {
public:
    static constexpr const char* kDeploymentFileName = "YouTubeService";

    // The deployment in use: the one installed, else the bundle's file (read once).
    static pf::Value deployment();
    // Replaces the deployment (tests, the probe); a null value reads the bundle's file again.
    static void installDeployment(pf::Value deployment);

    // The https base URL of the service; null when none is deployed or the deployed one is not
    // https (refused with a log line, so that tokens never travel in the clear).
    static pf::URL serviceURL();
    static std::string clientID();
    static std::string scope();
    static std::string deviceEndpoint();
    static std::string tokenEndpoint();
    // Never logged; the device client is public, so nothing relies on it being secret.
    static std::string clientSecret();

    // A PEM file of certificates trusted beside the system's; only tests and the probe set it.
    static std::string extraTrustAnchorFile();
    static void setExtraTrustAnchorFile(std::string path);

    // The bearer token sent with each request ("" for none): the installed source's (the channel's
    // device sign-in accounts), else the service sign-in's.
    static std::string accessToken();
    static void setAccessTokenSource(std::function<std::string()> source);
};
