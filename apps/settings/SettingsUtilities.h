#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

class GXController;
class GXIPConfiguration;
class KRXImage;

// What the settings screens show of the network (which interface is in use, the display texts of
// an interface's values) and the two rules every restriction row follows: the text of an access
// mode and the mode one press moves it to. Any thread.
namespace SettingsUtilities {

// Which port a configuration uses.
enum ActivePort : int32_t { kActivePortNone = 0, kActivePortWired = 1, kActivePortWireless = 2 };

// The network values the screens ask for by number.
enum NetworkStringType : int32_t {
    kNetworkStringConnection = 7,
    kNetworkStringNetworkName = 8,
    kNetworkStringWiredAddress = 9,
    kNetworkStringWiredMAC = 10,
    kNetworkStringWiredSubnetMask = 11,
    kNetworkStringWiredRouter = 12,
    kNetworkStringWiredDNS = 13,
    kNetworkStringWirelessAddress = 14,
    kNetworkStringWirelessMAC = 15,
    kNetworkStringWirelessSubnetMask = 16,
    kNetworkStringWirelessRouter = 17,
    kNetworkStringWirelessDNS = 18,
    kNetworkTextureSignal = 19,
};

// Parental access modes of a restricted item.
enum PCAccessMode : int32_t { kPCAccessShow = 0, kPCAccessHide = 1, kPCAccessAsk = 2 };

// Wired when that interface is active (it wins), else wireless when that one is, else none.
ActivePort activePortValueForConfig(const GXIPConfiguration& config);
// The connection's text: wired, wireless or none.
std::string activePortForConfig(const GXIPConfiguration& config);
// The joined network's name on wireless ("" when unknown), the built-in Ethernet text on wired, else not applicable.
std::string networkNameForConfig(const GXIPConfiguration& config);
// The wireless signal's bars as a number.
std::string signalStrengthForConfig(const GXIPConfiguration& config);
// "<mode> <address>" (DHCP or manual; a blank for no address), or not applicable when inactive.
std::string wiredIPConfigStringForConfig(const GXIPConfiguration& config);
std::string wirelessIPConfigStringForConfig(const GXIPConfiguration& config);

// The text of a network value; an interface's missing or empty value reads "not applicable".
// "" for a type this does not know.
std::string networkStringForType(int32_t type, const GXIPConfiguration& config);
// The signal bars' picture for the signal type, else nothing.
pf::Ref<KRXImage> networkTextureForType(int32_t type, const GXIPConfiguration& config);
// Whether a value of this type may be long enough to need cutting short on its row.
bool truncateValueIfTooLong(int32_t type);

// Checks of typed IPv4 values. An address in dotted form as the system reads it.
bool isIPv4Address(const std::string& text);
// An address whose one bits all lead, other than 0.0.0.0.
bool isSubnetMask(const std::string& text);
// Whether the router is an address in the network of the address under the mask.
bool routerIsInSubnet(const std::string& router, const std::string& address, const std::string& mask);

// Show, hide or ask; "" for any other mode.
std::string localizedStringForPCAccessMode(int32_t mode);
// One press: with restrictions on show → ask → hide → show; off, show and hide alternate and a
// stored ask becomes hide. An unknown mode goes back to show.
int32_t nextModeFromPCAccessMode(int32_t mode, bool accessControlled);

// Whether restrictions are on, so that changes to the box wait for the passcode.
bool passcodeRequired();
// The screen itself while restrictions are off; else the passcode screen that shows it once the
// passcode is typed. Null (nothing may open) when restrictions are on and no passcode screen can
// be made. Main thread.
pf::Ref<GXController> guardedByPasscode(pf::Ref<GXController> screen);

}  // namespace SettingsUtilities
