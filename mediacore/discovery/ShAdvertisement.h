#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct AppContext;

// The box's DNS-SD advertisement: one registration per service number of ShSharingServices.h,
// held in the context (AppContext::advertisedServices) from the device-information set-up to its
// clear. Name conflicts rename the service (the DNS-SD service's own renaming is off).

// The share the DAAP service is advertised as (its TXT and, with "_PW", its name).
void ShServerSetShareIdentity(AppContext* context, const UniChar* shareName, bool passwordOn, bool passwordStored);

// 0, or -50 for an unknown number; 8 and 64 register nothing.
OSStatus ShServerAdvertise(AppContext* context, uint32_t number, bool on);
bool ShServerAdvertised(AppContext* context, uint32_t number);
// Renews the TXT record of a registered service; -50 for an unknown number.
OSStatus ShServerUpdateServiceTXT(AppContext* context, uint32_t number);
// The TXT dictionary of a service and its instance name (64 bytes; empty: the system's name).
pf::Value ShServerBuildTXT(AppContext* context, uint32_t number, uint32_t renameCount, char* outName);
pf::Value ShServerInfoDictionary(AppContext* context, uint32_t number);
// The remote-control instance name, also the name the box pairs under (64 bytes).
void ShServerPairingServiceName(AppContext* context, char* outName, uint32_t number);
// The remote-control service's rename count now: the number its current name carries.
uint32_t ShServerPairingRenameCount(AppContext* context);

// Set-up and clean-up of the shared DNS-SD state and of a context's registrations.
void ShAdvertisementInitialize();
void ShAdvertisementDeviceInfoSetUp(AppContext* context);
void ShAdvertisementDeviceInfoClear(AppContext* context);
