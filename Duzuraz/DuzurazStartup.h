#pragma once

#include <optional>
#include <string>

class KRXPreferences;

// Keys of the main preferences domain that point the client at a ZADO stand-in on this machine
// when the channel starts it: an https URL on a loopback address and a readable CA file, both
// needed; they override the channel's own server.
inline constexpr const char* kDuzurazDeveloperZadoServerUrlKey = "DuzurazDeveloperZadoServerUrl";
inline constexpr const char* kDuzurazDeveloperZadoCAFileKey = "DuzurazDeveloperZadoCAFile";
// Optional: the configuration service's host and port on this machine ("127.0.0.1:PORT"), which
// the same CA file vouches for.
inline constexpr const char* kDuzurazDeveloperApiServerHostnameKey = "DuzurazDeveloperApiServerHostname";

struct DuzurazDeveloperStart {
    std::string zadoServerUrl;
    std::string caFile;
    std::optional<std::string> apiServerHostname;
};

// Installs the facade as the client library's host and its services (DuzurazServices), and shuts
// it down when the program ends. Nothing starts the client here: the channel does, when opened.
void DuzurazInstallStartupService();
// What the program's end does to the client (on its will-terminate notification): it stops at
// once, also with a title open.
void DuzurazProgramWillTerminate();

// Why the URL may not point the client at a service (an https URL on a loopback address); none
// when it may.
std::optional<std::string> DuzurazLoopbackServiceURLRefusal(const std::string& url);
// Why "host:port" may not name the configuration service (a loopback host and a port, nothing
// more); none when it may.
std::optional<std::string> DuzurazLoopbackHostRefusal(const std::string& hostAndPort);

// The developer start the preferences ask for; none without both keys right, with `warning` set
// when a key is there but the pair is not usable (nothing set: no warning).
std::optional<DuzurazDeveloperStart> DuzurazDeveloperStartFromPreferences(const KRXPreferences& preferences,
                                                                          std::string* warning);
// From now on the name of every facade notification is logged (once per process, whatever the
// number of calls): what a developer run against stand-ins shows of the client.
void DuzurazLogNotificationNames();
// Starts the facade against that service with the box's identifier and a feed storage in the
// box's preferences folder; every facade notification is logged by name (the developer tools).
void DuzurazRunDeveloperStart(const DuzurazDeveloperStart& start);
