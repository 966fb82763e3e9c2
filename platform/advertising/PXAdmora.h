#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The advertising framework's plain functions: the ad server, the ad policy engine, and the
// user's ad opt-in status and advertising identifier. Ad records are dictionaries; the radio reads
// only their identifier and creative type. Callbacks run on the framework's own queue, never on
// the main thread, and always after the call that asked for them has returned.

using PXAdData = pf::Value;
using PXAdRequestToken = uint64_t;

inline constexpr const char* kPXAdServerHeartbeatTokenChangedNotification = "kPXAdServerHeartbeatTokenChangedNotification";
inline constexpr const char* kPXAdmoraID_OptInStatusDidChangeNotification = "kPXAdmoraID_OptInStatusDidChangeNotification";
inline constexpr const char* kPXAdmoraID_OptInStatusDidChange_DSIDKey = "kPXAdmoraID_OptInStatusDidChange_DSIDKey";
inline constexpr const char* kPXAdmoraID_OptInStatusDidChange_OptInStatusKey = "kPXAdmoraID_OptInStatusDidChange_OptInStatusKey";
// The creative types of ad records.
inline constexpr int kPXCreativeTypeAudio = 5;
inline constexpr int kPXCreativeTypeVideo = 8;

// Keys of an ad record.
inline constexpr const char* kPXAdIdentifierKey = "PXAdIdentifier";
inline constexpr const char* kPXCreativeTypeKey = "PXCreativeType";

std::string PXAdData_AdIdentifier(const PXAdData& ad);
int PXAdData_CreativeType(const PXAdData& ad);

// MARK: the ad server

using PXLoggingCallback = std::function<void(const std::string& category, const std::string& message)>;
void PXAdServerSetLoggingCallback(PXLoggingCallback callback, void* context);

// Asked before every ad request for its headers and properties; answered with
// PXAdServer_SetPropertiesForAdRequest. The three values in the middle are the server's own.
using PXAdRequestPropertiesCallback =
    std::function<void(void* context, PXAdRequestToken token, const pf::Value&, const pf::Value&, const pf::Value&,
                       int adType, pf::Value headers, pf::Value properties)>;
void PXAdServer_Initialize(PXAdRequestPropertiesCallback callback, void* context, const std::string& hardwareModel,
                           const std::string& osVersion);
void PXAdServer_SetPropertiesForAdRequest(PXAdRequestToken token, const pf::Value& headers,
                                          const pf::Value& properties, int options);

// Whether an ad the server received may be used.
using PXAdValidationCallback = std::function<bool(void* context, const PXAdData& ad)>;
void PXAdServerSetAdValidationCallback(PXAdValidationCallback callback, void* context);
bool PXAdServerAcceptAdData(void* context, const PXAdData& ad);

void PXSetDeviceIdentifier(const std::string& identifier);
// Only a folder under the box root; it is made 0700.
bool PXAdServerSetCacheDirectory(const pf::URL& directory, uint64_t sizeLimit);

using PXSecureStorageWrite = bool (*)(const std::string& key, const pf::Bytes* data);
using PXSecureStorageCopy = std::optional<pf::Bytes> (*)(const std::string& key);
void PXAdServerSetSecureStorageCallbacks(PXSecureStorageWrite write, PXSecureStorageCopy copy, void* context);
// The framework's own secure storage: the keychain under the service "com.zelto.admora". A null
// data deletes the item.
bool _PXWriteDataToKeychain(const std::string& key, const pf::Bytes* data);
std::optional<pf::Bytes> _PXCopyDataFromKeychain(const std::string& key);

void PXAdServerSetDefaultAdServerURL(const pf::URL& url);

// The server's own store requests ("jingle" requests), which the client sends and answers with
// PXAdServerJingleRequestCompleted.
using PXJingleRequestCallback = std::function<void(void* context, PXAdRequestToken token, const std::string& bagKey,
                                                   const std::optional<pf::Bytes>& body, const pf::Value& headers)>;
void PXAdServerSetCurrentUser(const std::string& dsid, bool matchFlag, const std::string& storefront,
                              PXJingleRequestCallback callback, void* context);
void PXAdServerJingleRequestCompleted(PXAdRequestToken token, const std::optional<pf::Bytes>& body,
                                      const pf::Value& headerFields, const std::optional<std::string>& errorText);

// The heartbeat token: none (with an error) before a user is set.
std::optional<pf::Bytes> PXAdServerCopyHeartbeatToken(pf::Ref<pf::Error>* error);
void PXAdServer_UpdateStartTimeForClient(const std::string& bundleID);

// One ad by its external identifier; the callback gets the token, the context, the ad (null on
// failure) and an error.
using PXAdRequestCallback =
    std::function<void(PXAdRequestToken token, void* context, const PXAdData& ad, const pf::Ref<pf::Error>& error)>;
PXAdRequestToken PXAdServer_RequestAd(int options, const std::string& bundleID, const std::string& externalIdentifier,
                                      int adType, PXAdRequestCallback callback, void* context, int, int);
// Once this returns, the request's callback never runs.
void PXAdServerCancelRequest(PXAdRequestToken token);

void PXAdServerDidShowAd(const std::string& adIdentifier);
void PXAdServerDidHideAd(const std::string& adIdentifier);

// MARK: opt-in and the advertising identifier

using PXOptInStatusCallback = std::function<void(void* context, int status, const std::string& dsid)>;
void PXRequestOptedInStatusForDSID(const std::string& dsid, PXOptInStatusCallback callback, void* context);
void PXSetOptedInStatusForDSID(const std::string& dsid, bool optedIn);
// The user's advertising identifier, made on first use; "" for an empty DSID.
std::string PXCopyAdmoraIDForDSID(const std::string& dsid, int options);
void PXAdmoraID_RemoveRecordForDSID(const std::string& dsid, int options);

// MARK: the ad policy engine

void PXAdPolicyEngineConfigureClient(const std::string& bundleID, const std::optional<pf::URL>& serverURL, int options);
void PXAdPolicyEngineDisableClient(const std::string& bundleID);
void PXAdPolicyEngine_SetServerURLForTestStations(const std::string& bundleID, const pf::URL& url);
void PXAdPolicyEngineReportStationTileImpression(const std::string& bundleID, double timeStamp, const pf::Value& stationAdData);

// Candidate ads for a slot: the callback gets the slot identifier, the visually engaged ads, the
// visually disengaged ads and the context. Handed-out ads stay claimed until returned.
using PXAdSlotCallback = std::function<void(const std::string& slotIdentifier, const pf::Value& engaged,
                                            const pf::Value& disengaged, void* context)>;
void PXAdPolicyEngine_RequestAdsForSlot(const std::string& bundleID, const std::string& slotIdentifier,
                                        const pf::Value& stationData, const pf::Value& previousSongData,
                                        const pf::Value& followingSongData, bool stationEntry,
                                        PXAdSlotCallback callback, void* context);
void PXAdPolicyEngine_WillBeginAdSlot(const std::string& bundleID, const std::string& slotIdentifier, int engaged,
                                      int beginReason);
void PXAdPolicyEngine_DidFinishAdSlot(const std::string& bundleID, const std::string& slotIdentifier, int options);
void PXAdPolicyEngine_ReturnAd(const std::string& bundleID, const std::string& adIdentifier);
void PXAdPolicyEngineSetVisuallyEngaged(const std::string& bundleID, bool engaged);
void PXAdPolicyEngine_AdStarted(const std::string& bundleID, const std::string& adIdentifier);
void PXAdPolicyEngine_AdPaused(const std::string& bundleID, const std::string& adIdentifier);
void PXAdPolicyEngine_AdResumed(const std::string& bundleID, const std::string& adIdentifier);
void PXAdPolicyEngine_AdFinished(const std::string& bundleID, const std::string& adIdentifier, const pf::Value& digest);
void PXAdPolicyEngine_AdFailed(const std::string& bundleID, const std::string& adIdentifier, const pf::Value& playbackURL);
void PXAdPolicyEngine_DidBeginPlayback(const std::string& bundleID, const pf::Value& stationAdData,
                                       const pf::Value& itemAdData);
void PXAdPolicyEngine_DidStopPlayback(const std::string& bundleID, const pf::Value& stationAdData);
void PXAdPolicyEngine_ReportClientEvent(const std::string& bundleID, int event, double time, const pf::Value& data);
