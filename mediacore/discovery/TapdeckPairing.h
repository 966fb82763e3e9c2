#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

struct AppContext;

// Remote-control apps found on the network ("_tapdeck._tcp."), each announced to the shell, and
// their pairing: the app is sent a code made from its pairing key and the passcode the user
// entered, and its answer is kept in one of 20 slots. A slot's pairing GUID is a secret: it lives
// in the keychain, and the preference block keeps only a used marker beside the slot's texts.

// The code the app checks: MD5 of the 16-byte pairing key (zero-filled) and the passcode's UTF-16
// units (low byte first), as 32 upper-case hexadecimal digits.
std::string TapdeckPairingCode(const char* pairingKey, const UniChar* passcode);

struct TapdeckPairingReply {
    uint64_t guid = 0;
    pf::Value displayName;
    pf::Value deviceType;  // "" when the reply has none
};
// Reads an app's DMAP answer; false for anything malformed, oversized or without a GUID and name.
bool TapdeckParsePairingReply(const uint8_t* body, size_t length, TapdeckPairingReply* reply);
// Stores the reply in the app's slot, else the first free one; -48 when all 20 are taken by
// other apps.
OSStatus TapdeckStorePairing(AppContext* context, const UniChar* serviceName, const TapdeckPairingReply& reply);
// Whether a GUID belongs to a paired remote (compared in constant time).
bool TapdeckIsPairedRemote(AppContext* context, uint64_t guid);
// Moves GUIDs that a preference block still holds in the clear into the keychain.
void TapdeckMovePairingsToKeychain(AppContext* context);

// The instance entry of the 'trem' database each announced app gets: 'init' gives the database its
// library playlist (named after the device, presentation hint 47), 'clr ' frees the app's record.
OSStatus TapdeckDatabaseHandler(LMFourCharCode message, void* block, void* refcon);
// Pairing jobs not yet freed, including those whose attempts outlived the plug-in.
uint32_t TapdeckPairingJobsAlive();

// Installs discovery's Tapdeck services (pairing, removal and the remote plug-in) unless services
// are installed already.
void TapdeckInstallDiscoveryServices();
