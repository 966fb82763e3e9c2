#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <string>

struct AppContext;
struct LMPlugin;
class MusicStore;
struct MusicStoreRequest;

// The media core's plain function interface to the shell: creation, the idle tick, clean-up and
// the notifications the media core hands to the shell's one callback. Everything here runs on
// the main thread, except posting a notification, which any cooperative thread may do.

// One notification: twelve pointer-sized words. Word 0 is the context, word 1 the kind, the
// rest the kind's payload (unused words are 0).
struct LMAppNotification {
    uintptr_t words[12];
};

using LMAppNotificationCallback = void (*)(LMAppNotification* notification);

enum : uintptr_t {
    kLMAppNotificationStoreCommandFinished = 8,  // 2 status; 3 result (owned value)
    kLMAppNotificationStoreDialog = 9,           // see LMContextStoreShowServerDialog
    kLMAppNotificationStoreFrontChanged = 14,
    kLMAppNotificationRemoteAnnounced = 15,  // 2, 3, 4 service name, display name, device type (owned values)
    kLMAppNotificationRemotePaired = 16,     // 2 service name (owned value)
    kLMAppNotificationRemotePairingFailed = 17,
    kLMAppNotificationRemoteGone = 18,
    kLMAppNotificationRemoteLoggedIn = 19,   // 2 session id
    kLMAppNotificationRemoteLoggedOut = 20,  // 2 session id
    kLMAppNotificationRemotePrompt = 21,     // 2 session id; 3 the prompt's fields (owned value)
    kLMAppNotificationServerRequest = 22,    // 2 the KRXServerRequest*, kept alive for the receiver
    kLMAppNotificationRadioCategories = 23,
    kLMAppNotificationRadioCategoriesFailed = 24,
    kLMAppNotificationRadioStations = 25,
    kLMAppNotificationRadioStationsFailed = 26,
};

// An "owned value" word holds a pf::Value made for the receiver, who takes it (once) with
// LMAppNotificationTakeValue. Words of kind 9 point at the poster's values instead.
uintptr_t LMAppNotificationMakeValue(const pf::Value& value);
pf::Value LMAppNotificationTakeValue(uintptr_t word);

struct LMContextParams {
    AppContext** outContext;
    const char* preferenceApplicationID;
    LMAppNotificationCallback callback;
    pf::URL mediaFolder;  // a file URL of an existing directory
    pf::Value softwareVersion;
    pf::Value storeUserAgent;
    pf::Value deviceName;
    pf::Value deviceNameNotification;
};

OSStatus LMContextCreate(const LMContextParams* params);
void LMContextIdle(AppContext* context);
void LMContextCleanup(AppContext* context);

OSStatus LMContextPostAppNotification(AppContext* context, const LMAppNotification* notification);
// 0, or 1 when a drain is already running.
int32_t LMContextDrainAppNotifications(AppContext* context);

void LMContextMessageHandler(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t argument3,
                             void* context);
// 0 for ('Util', 'fibr') and ('Util', 'DlyA'); -9874 for any other event.
OSStatus LMContextUtilEventHandler(LMFourCharCode eventClass, LMFourCharCode eventID, void* context);

struct LMPhotoLibrary;
OSStatus LMContextHandlePhotoDBQuery(const pf::Value& data, LMPhotoLibrary** out);
OSStatus LMContextCopyLanshareGroupID(AppContext* context, pf::Value* out);
// The machine ID the box's shared libraries are advertised with ("MID"); 0 without a context.
uint64_t LMContextGetMachineID(AppContext* context);
OSStatus LMContextSetStoreFront(AppContext* context, const pf::Value& storeFrontID);
OSStatus LMContextRunStoreCommand(AppContext* context, const char* url, const char* referrer);
// Sends a payment-card verification code to the store's next-action URL as a store command,
// whose end posts kind 8. -50 for a context that is not the created one or a missing URL or
// code, -108 without memory.
OSStatus LMContextSubmitVerificationCode(AppContext* context, const char* url, const char* code);
void LMContextStoreCommandFinished(MusicStoreRequest* request);
// The store client's server dialog, installed into the store at creation. Kind 9 carries
// pointers to the dialog's values: 2 protocol dictionary; 3 window title; 4 message;
// 5 explanation (0 when equal to the message); 6 OK, 7 Cancel, 8 other button text; 9 default
// button (0 OK, 1 Cancel, 2 other); 10 an int32_t* for the answer, preset to -1.
OSStatus LMContextStoreShowServerDialog(MusicStore* store, MusicStoreRequest* request, const pf::Value& dialog);

// Process-wide state the interface keeps.
bool LMContextIsCreated();
bool LMContextServerStarted();
void LMContextSetServerStarted(bool started);
const std::string& LMContextDeviceNameNotification();
pf::Value LMContextSoftwareVersion();
pf::Value LMContextSystemBuildVersion();
int16_t LMContextLogFlag();
LMPlugin* LMContextDatabasePlugin();
// The receiver that turns the library's broadcasts into notifications.
struct LMMessageReceiverRecord;
LMMessageReceiverRecord* LMContextMessageReceiver();

// The pause between two shutdown attempts of a server that stays (2 s); tests replace it, null
// restores it.
using LMContextPauseProc = void (*)(uint32_t milliseconds);
void LMContextSetCleanupPause(LMContextPauseProc pause);
