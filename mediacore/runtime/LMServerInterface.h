#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

struct AppContext;
struct LMContentRating;
struct SearchCriteriaList;
class KRXServerRequest;

// The interface's sharing-server, request, paired-remote, rating and keep-awake functions. They
// check their arguments and the context's server, and forward to the sharing server, the request
// object or the rating tables. Main thread, except the keep-awake pair and the request
// keep-alive pair.

OSStatus LMContextInitializeServer(AppContext* context);
void LMContextUpdateAdvertisedServices(AppContext* context);
// The device-name notification's observer: the new name is the notification's user info.
void LMContextDeviceNameChanged(AppContext* context, const pf::Value& newDeviceName);
void LMContextRemoveDeviceNameObserver();
OSStatus LMContextSetLanshareGroupID(AppContext* context, const pf::Value& groupID);

OSStatus LMServerNotifyDatabaseChanged(AppContext* context, uint32_t revision);
OSStatus LMServerNotifyLanshareServersChanged(AppContext* context);
OSStatus LMServerNotifyPlayStatusChanged(AppContext* context);
// The new prompt revision, or -50 without a server.
int32_t LMServerSetControlPromptMessage(AppContext* context, const pf::Value& prompt);
OSStatus LMServerGetControlPromptMessage(AppContext* context, uint32_t* revision, pf::Value* prompt);
OSStatus LMServerClearControlPromptMessage(AppContext* context);
uint32_t LMServerGetDatabaseRevision(AppContext* context);
uint32_t LMServerGetPlayStatusRevision(AppContext* context);
uint32_t LMServerGetSourcesRevision(AppContext* context);
// The address a live session's login came from, as text ("127.0.0.1", "::1"); -50 when the
// session has ended or there is no server.
OSStatus LMServerGetSessionPeerAddress(AppContext* context, uint32_t sessionId, std::string* address);

void LMServerRequestRetain(KRXServerRequest* request);
void LMServerRequestRelease(KRXServerRequest* request);
// The server encrypts nothing: the last two options are accepted and unused.
void LMServerRequestRespond(AppContext* context, KRXServerRequest* request, int32_t httpStatus,
                            const pf::Value& headers, const pf::Value& body, const pf::Value& mimeType, bool allowCompression,
                            bool forceEncryption, uint32_t option);

pf::Value LMServerRequestGetClientSharingVersion(KRXServerRequest* request);
pf::Value LMServerRequestGetURL(KRXServerRequest* request);
int32_t LMServerRequestGetKind(KRXServerRequest* request);
uint64_t LMServerRequestGetDatabaseID(KRXServerRequest* request);
uint64_t LMServerRequestGetContainerID(KRXServerRequest* request);
uint64_t LMServerRequestGetGroupID(KRXServerRequest* request);
uint64_t LMServerRequestGetItemID(KRXServerRequest* request);
pf::Value LMServerRequestGetMetadataKeys(KRXServerRequest* request);
SearchCriteriaList* LMServerRequestGetQueryCriteria(KRXServerRequest* request, bool* present);
// The text the query criteria were compiled from, or null without criteria.
pf::Value LMServerRequestGetQueryText(KRXServerRequest* request);
SearchCriteriaList* LMServerRequestGetDatabaseSpec(KRXServerRequest* request);
SearchCriteriaList* LMServerRequestGetContainerSpec(KRXServerRequest* request);
SearchCriteriaList* LMServerRequestGetGroupSpec(KRXServerRequest* request);
SearchCriteriaList* LMServerRequestGetContainerItemSpec(KRXServerRequest* request);
SearchCriteriaList* LMServerRequestGetItemSpec(KRXServerRequest* request);
int32_t LMServerRequestGetBrowseType(KRXServerRequest* request);
uint8_t LMServerRequestGetGroupType(KRXServerRequest* request);
uint8_t LMServerRequestGetSortType(KRXServerRequest* request);
bool LMServerRequestGetSortDescending(KRXServerRequest* request);
bool LMServerRequestGetIncludeSortHeaders(KRXServerRequest* request);
int32_t LMServerRequestGetSeedType(KRXServerRequest* request);
bool LMServerRequestGetForceRentalPlayback(KRXServerRequest* request);
int32_t LMServerRequestGetIndexStart(KRXServerRequest* request);
int32_t LMServerRequestGetIndexEnd(KRXServerRequest* request);

void LMContextPairTapdeck(AppContext* context, const pf::Value& name, const pf::Value& passcode);
bool LMContextRemovePairedTapdeck(AppContext* context, const pf::Value& serviceName);
int32_t LMContextGetMaxPairedTapdecks();
bool LMContextGetPairedTapdeck(AppContext* context, uint32_t index, pf::Value* serviceName, pf::Value* displayName,
                               pf::Value* deviceType);

void LMRatingsParseRating(const char* rating, int32_t* systemID, int32_t* systemKind, int32_t* rank,
                          pf::Value* label);
const LMContentRating* LMRatingsGetMovieTable(int32_t* count);
const LMContentRating* LMRatingsGetTVTable(int32_t* count);
int32_t LMRatingsGetDefaultSystemID();
void LMRatingsGetSystemIDForName(const char* name, int32_t* systemID, int32_t* kind);

void LMPreventIdleSleep();
void LMAllowIdleSleep();
int32_t LMIdleSleepRequestCount();

const char* LMNetworkErrorString(int32_t code);

int32_t LMDMAPPropertyTableCount();
int32_t LMDMAPPropertyRowsA();
int32_t LMDMAPPropertyRowsB();
int32_t LMDMAPPropertyRowsC();
OSStatus LMZeroInfoBlockStub(void* adapter, void* request, void* block);
