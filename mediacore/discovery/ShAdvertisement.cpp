/*
 * Publishes a context's DNS-SD services and builds their instance names and TXT dictionaries.
 * ShServerAdvertise leads to registerService, which builds name and TXT, registers with the daemon
 * and attaches the reference to the main run loop; registerReply then settles the record, or
 * registers again under the next name after a conflict. ShAdvertisementDeviceInfoSetUp has to come
 * first: without its Advertisement the lookups find nothing to work on. liveMutex guards the set
 * of advertisements, not their records, which have no lock of their own.
 */
#include "mediacore/discovery/ShAdvertisement.h"

#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/TapdeckPairing.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Where the machine preferences keep the box's unique id.
constexpr size_t kMachineIDOffset = 782;

// State of one service: `registering` lasts from the request to the daemon's answer, `registered`
// starts with a successful answer. The record's address is the callback's refcon, so a record must
// not move or be freed while its reference is attached.
struct Registration {
    AppContext* context = nullptr;
    bool registered = false;
    bool registering = false;
    // A renewal asked for while registering, made once the registration stands.
    bool renewPending = false;
    // Name conflicts met so far; 0 stands for the plain name. It outlives a failed registration
    // and returns to 0 in clearRecord.
    uint32_t renameCount = 0;
    uint32_t number = 0;
    int32_t lastError = 0;
    LintroServiceRecord record;
};

struct Advertisement {
    // By number: 1, 2, 4 (and 8), 16, 32, 64.
    Registration records[6];
    uint32_t peerProtocolVersion = 0;
    uint32_t versionRecord = 0;
    UStr255 shareName = {0};
    bool passwordOn = false;
    bool passwordStored = false;
};

// Every live advertisement, so that the runtime's clean-up can end what a context left open.
std::mutex liveMutex;
// Callers hold liveMutex. The set is left allocated so that clean-up at exit finds it whatever the
// order of static destruction.
std::set<Advertisement*>& live() {
    static auto* set = new std::set<Advertisement*>();
    return *set;
}

Advertisement* advertisementOf(AppContext* context) {
    return context ? static_cast<Advertisement*>(context->advertisedServices) : nullptr;
}

// kShServiceBox and kShServiceBoxRecord share a record, so both numbers read and change the same
// registration. Null means no set-up or an unlisted number.
Registration* recordOf(AppContext* context, uint32_t number) {
    Advertisement* ad = advertisementOf(context);
    if (!ad) return nullptr;
    switch (number) {
    case kShServiceDAAP: return &ad->records[0];
    case kShServiceDACP: return &ad->records[1];
    case kShServiceBox:
    case kShServiceBoxRecord: return &ad->records[2];
    case kShServiceLibrary: return &ad->records[3];
    case kShServiceRemoteControl: return &ad->records[4];
    case kShServiceServerInfo: return &ad->records[5];
    default: return nullptr;
    }
}

// The pattern must consume exactly one 64-bit argument. The longest text used here has 20
// characters, well inside the buffer.
std::string format(const char* pattern, unsigned long long value) {
    char text[40];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Padded to 16 digits, so names built from it have a fixed length: 0x1A2B gives 0000000000001A2B.
std::string machineIDText(AppContext* context) {
    return format("%016llX", LMPrefBlockGet64(context->machinePreferences, kMachineIDOffset));
}

// 12 upper-case hexadecimal digits; empty while no hardware address is known.
std::string hardwareAddressText() {
    // Zeroed first, so bytes the call leaves unwritten count as zero and six zeros read as "no
    // address".
    uint8_t address[6] = {};
    LMNetCopyMACAddress(address, nullptr);
    bool known = false;
    for (uint8_t byte : address) known = known || byte != 0;
    if (!known) return {};
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

// Element 0 of a UniChar string is its length and the characters start at 1; null and empty both
// give an empty string.
std::string utf8Of(const UniChar* ustr) {
    return ustr && ustr[0] ? LMPFStringCreateWithCharacters(ustr + 1, ustr[0]).stringValue() : std::string();
}

// The length is cleared before converting because the status is dropped.
void toUStr(const std::string& text, UniChar* out) {
    out[0] = 0;
    (void)LMPFStringToUStr(pf::Value(text), out, kUStr255Units);
}

// A password that is switched on but not stored, or stored but switched off, counts as none.
bool sharePasswordUsed(const Advertisement& ad) { return ad.passwordOn && ad.passwordStored; }

// The hardware address joins the name at the first conflict, a number from the second on. For the
// share Den, count 0 gives Den, count 1 Den_ with the address, and count 2 the same followed by
// _1.
void makeName(const std::string& base, uint32_t renameCount, char* out) {
    UStr255 baseU, suffixU = {0};
    toUStr(base, baseU);
    if (renameCount != 0) toUStr(hardwareAddressText(), suffixU);
    (void)LintroMakeServiceName(baseU, suffixU, renameCount == 0 ? 0 : renameCount - 1, out);
}

void putOSIdentifier(pf::Value::Dictionary& txt) {
    if (uint64_t os = LMGetOSIdentifier()) txt["OSsi"] = format("0x%llX", os);
}

// For the box service the result points into `storage`, which the caller must keep unchanged while
// it uses the type. Null means the number has no type to register under.
const char* serviceType(uint32_t number, AppContext* context, std::string& storage) {
    switch (number) {
    case kShServiceDAAP: return "_daap._tcp.";
    case kShServiceDACP: return "_dacp._tcp.";
    case kShServiceBox: {
        std::string group = utf8Of(context->lanshareGroupID);
        if (group.size() > 63) group.resize(63);
        // In a DNSServiceRegister type string the comma introduces a subtype, which lets a browser
        // ask for the boxes of one group.
        storage = "_vimmera-v2._tcp.,_" + group;
        return storage.c_str();
    }
    case kShServiceLibrary: return "_vimmera-lumora._tcp.";
    case kShServiceRemoteControl: return "_touch-able._tcp.";
    default: return nullptr;
    }
}

// Declared ahead because registerReply calls it after a conflict, while it passes registerReply as
// its callback.
void registerService(AppContext* context, Registration& record);

void registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char*, const char*, const char*,
                   void* refcon) {
    auto* record = static_cast<Registration*>(refcon);
    record->lastError = error;
    // Automatic renaming is off, so a taken name is reported here. The raised count makes
    // registerService build the next name, and a pending renewal stays pending across the retry.
    if (error == kDNSServiceErr_NameConflict) {
        ++record->renameCount;
        registerService(record->context, *record);
    } else if (error != kDNSServiceErr_NoError) {
        record->registering = false;
        LintroDetachServiceRef(&record->record);
    } else {
        record->registered = true;
        record->registering = false;
        // Both state flags are already settled here: ShServerUpdateServiceTXT does nothing unless
        // `registered` is set, and would set renewPending again if `registering` still were.
        if (record->renewPending) {
            record->renewPending = false;
            (void)ShServerUpdateServiceTXT(record->context, record->number);
        }
    }
}

// Starts a registration, or replaces the current one. The old reference and both flags go first,
// so an early return leaves the record idle and open to a new attempt.
void registerService(AppContext* context, Registration& record) {
    if (!ShIsKnownService(record.number)) return;
    record.context = context;
    LintroDetachServiceRef(&record.record);
    record.registered = false;
    record.registering = false;
    char name[64];
    pf::Value txt = ShServerBuildTXT(context, record.number, record.renameCount, name);
    // Null means the service cannot be described now, for instance a DAAP service without a main
    // database.
    if (txt.isNull()) return;
    TXTRecordRef txtRecord;
    if (LintroTXTRecordCreateFromDictionary(txt, &txtRecord) != 0) return;
    // Declared outside the block because `type` may point into it until the daemon call has
    // returned.
    std::string typeStorage;
    const char* type = serviceType(record.number, context, typeStorage);
    ShServer* server = ShServerGetContextServer(context);
    if (type && server) {
        record.registering = true;
        DNSServiceRef ref = nullptr;
        DNSServiceErrorType error = DNSServiceRegister(
            &ref, kDNSServiceFlagsNoAutoRename, kDNSServiceInterfaceIndexAny, name, type, "local.", nullptr,
            htons(server->port()), TXTRecordGetLength(&txtRecord), TXTRecordGetBytesPtr(&txtRecord), registerReply,
            &record);
        record.lastError = error;
        if (error == kDNSServiceErr_NoError) {
            record.record.ref = ref;
            if (LintroAttachServiceRef(&record.record) != 0) LintroDetachServiceRef(&record.record);
        }
        // Without a reference no reply will ever clear `registering`, and ShServerAdvertise would
        // take the service for one under way and refuse to try again.
        if (!record.record.ref) record.registering = false;
    }
    // The daemon call has copied the TXT bytes into its request, so the record can go after
    // success and failure alike.
    LintroTXTRecordDispose(&txtRecord);
}

// The reference is detached before the record is overwritten, since the assignment would lose it.
// The reset also drops the rename count, so the next start tries the plain name again, and the
// number has to be put back.
void clearRecord(Registration& record, uint32_t number) {
    LintroDetachServiceRef(&record.record);
    record = Registration{};
    record.number = number;
}

void endAdvertisement(Advertisement* ad) {
    for (auto& record : ad->records) LintroDetachServiceRef(&record.record);
}

// Ends the registrations but deletes nothing: the advertisements still belong to their contexts,
// whose own clear may follow. The lock is released before the shared connection is shut down.
void cleanUpAll(void*, void*, void*) {
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        for (Advertisement* ad : live()) endAdvertisement(ad);
    }
    LintroShutdown();
}

}  // namespace

// Stores the values without touching a running registration. A TXT renewal picks up the new share
// name and password state, but the instance name changes only with a new registration.
void ShServerSetShareIdentity(AppContext* context, const UniChar* shareName, bool passwordOn, bool passwordStored) {
    Advertisement* ad = advertisementOf(context);
    if (!ad) return;
    ad->shareName[0] = 0;
    if (shareName) LMUStrCopyMax(shareName, ad->shareName, 255);
    ad->passwordOn = passwordOn;
    ad->passwordStored = passwordStored;
}

// A result of 0 does not mean the service is registered: the daemon answers later, and a context
// without set-up gives 0 too.
OSStatus ShServerAdvertise(AppContext* context, uint32_t number, bool on) {
    if (!ShIsKnownService(number)) return -50;
    Registration* record = recordOf(context, number);
    if (!record) return 0;
    if (on) {
        // Repeated calls are harmless while a registration stands or is under way. After a failed
        // one the rename count is kept, so the next try starts at the last name used.
        if (record->registered || record->registering) return 0;
        record->context = nullptr;
        record->number = number;
        registerService(context, *record);
    } else {
        clearRecord(*record, number);
    }
    return 0;
}

bool ShServerAdvertised(AppContext* context, uint32_t number) {
    Registration* record = ShIsKnownService(number) ? recordOf(context, number) : nullptr;
    return record && (record->registered || record->registering);
}

OSStatus ShServerUpdateServiceTXT(AppContext* context, uint32_t number) {
    if (!ShIsKnownService(number)) return -50;
    Registration* record = recordOf(context, number);
    // The TXT already sent may be out of date, so the renewal is remembered and made by
    // registerReply.
    if (record && record->registering) record->renewPending = true;
    if (!record || !record->registered || !record->record.ref) return 0;
    // The name is not used here, but ShServerBuildTXT returns null without a buffer for it.
    char name[64];
    pf::Value txt = ShServerBuildTXT(context, record->number, record->renameCount, name);
    if (txt.isNull()) return -50;
    TXTRecordRef txtRecord;
    OSStatus status = LintroTXTRecordCreateFromDictionary(txt, &txtRecord);
    if (status != 0) return status;
    status = LintroTXTRecordUpdate(record->record.ref, &txtRecord);
    LintroTXTRecordDispose(&txtRecord);
    return status;
}

// Appends the number to the padded machine id without the hardware address: id 0x1A2B with number
// 2 gives 0000000000001A2B_2. Registration and pairing both take the name from here, so they agree
// when given the same count.
void ShServerPairingServiceName(AppContext* context, char* outName, uint32_t number) {
    if (!outName) return;
    outName[0] = 0;
    if (!context) return;
    UStr255 base, none = {0};
    toUStr(machineIDText(context), base);
    (void)LintroMakeServiceName(base, none, number, outName);
}

uint32_t ShServerPairingRenameCount(AppContext* context) {
    Registration* record = recordOf(context, kShServiceRemoteControl);
    return record ? record->renameCount : 0;
}

uint64_t LMContextGetMachineID(AppContext* context) {
    return context ? LMPrefBlockGet64(context->machinePreferences, kMachineIDOffset) : 0;
}

// Serves the DAAP and server-information services; the password and media-kind keys are added for
// DAAP alone. Null without set-up or a main database, which keeps the service from being
// registered.
pf::Value ShServerInfoDictionary(AppContext* context, uint32_t number) {
    Advertisement* ad = advertisementOf(context);
    if (!ad) return {};
    LMDatabase* main = LMContextGetMainDatabase(context);
    if (!main) return {};
    pf::Value::Dictionary txt;
    txt["dmv"] = "131082";
    txt["Version"] = "196620";
    txt["LMSh Version"] = "196618";
    std::string address = hardwareAddressText();
    if (!address.empty()) txt["Machine ID"] = address;
    // Unpadded and with a prefix, unlike the id in instance names: 0x1A2B here, 0000000000001A2B
    // there.
    txt["MID"] = format("0x%llX", LMPrefBlockGet64(context->machinePreferences, kMachineIDOffset));
    if (main->persistentID) txt["Database ID"] = format("%llX", main->persistentID);
    putOSIdentifier(txt);
    // Names are sent as they are, an empty one too; only the device name of the box service
    // is left out while it is empty.
    txt["Machine Name"] = utf8Of(ad->shareName);
    if (number == kShServiceDAAP) {
        txt["Password"] = sharePasswordUsed(*ad) ? "1" : "0";
        txt["Media Kinds Shared"] = format("%llu", main->mediaKindsShared);
    }
    return pf::Value(std::move(txt));
}

// Fills the name and returns the dictionary together, so both reflect the same moment. Callers
// take a null dictionary as "do not publish", whatever the name holds.
pf::Value ShServerBuildTXT(AppContext* context, uint32_t number, uint32_t renameCount, char* outName) {
    if (outName) outName[0] = 0;
    Advertisement* ad = advertisementOf(context);
    if (!ad || !outName) return {};
    std::string machine = machineIDText(context);
    std::string share = utf8Of(ad->shareName);
    LMDatabase* main = LMContextGetMainDatabase(context);
    std::string deviceName = context->deviceName.isEmpty() ? std::string() : context->deviceName.getUTF8CString();
    pf::Value::Dictionary txt;
    switch (number) {
    case kShServiceDAAP:
    case kShServiceServerInfo: {
        // The password mark belongs to the base, so rename suffixes follow it: Den_PW, then
        // Den_PW_ and the hardware address.
        makeName(number == kShServiceDAAP && sharePasswordUsed(*ad) ? share + "_PW" : share, renameCount, outName);
        return ShServerInfoDictionary(context, number);
    }
    // The name stays empty, so this service goes out under the system's name.
    case kShServiceDACP:
        if (!main) return {};
        txt["Ver"] = "131077";
        if (main->persistentID) txt["DbId"] = format("%llX", main->persistentID);
        putOSIdentifier(txt);
        return pf::Value(std::move(txt));
    case kShServiceBox:
    case kShServiceBoxRecord: {
        makeName(machine, renameCount, outName);
        txt["PrVs"] = "65538";
        txt["fs"] = "2";
        if (ad->versionRecord) txt["MniT"] = format("%llu", ad->versionRecord);
        txt["MLMPV"] = format("%llu", ad->peerProtocolVersion);
        putOSIdentifier(txt);
        std::string group = utf8Of(context->lanshareGroupID);
        if (LMContextLanshareAllowed(context) && !group.empty()) txt["hG"] = group;
        if (!deviceName.empty()) txt["Name"] = deviceName;
        txt["DFID"] = "2";
        txt["ELMS"] = "1";
        txt["atSV"] = "65541";
        return pf::Value(std::move(txt));
    }
    case kShServiceLibrary:
        if (!main) return {};
        // Two ids of 16 digits and the dot make 33 bytes; an underscore and the 12-digit address
        // bring it to 46, which leaves room for a rename number within 63.
        makeName(machine + "." + format("%016llX", main->persistentID), renameCount, outName);
        txt["PrVs"] = "65538";
        txt["Name"] = share;
        putOSIdentifier(txt);
        txt["DpPV"] = "196620";
        txt["LMPV"] = "196618";
        if (std::string address = hardwareAddressText(); !address.empty()) txt["MaID"] = "0x" + address;
        txt["pass"] = "0";
        // Sent as a signed 32-bit number: a value with its low 32 bits all set goes out as -1.
        txt["MdKd"] = format("%lld", (long long)int32_t(main->mediaKindsShared));
        return pf::Value(std::move(txt));
    case kShServiceRemoteControl:
        if (!main) return {};
        ShServerPairingServiceName(context, outName, renameCount);
        txt["Ver"] = "131077";
        txt["DvSv"] = "1792";
        if (main->persistentID) txt["DbId"] = format("%llX", main->persistentID);
        putOSIdentifier(txt);
        txt["atSV"] = "65541";
        txt["atCV"] = "65539";
        txt["DvTy"] = "Vimmera";
        txt["CtlN"] = deviceName;
        return pf::Value(std::move(txt));
    default: return {};
    }
}

// May be called repeatedly: the clean-up is registered once, and the second call keeps services
// that are already installed.
void ShAdvertisementInitialize() {
    static std::once_flag once;
    std::call_once(once, [] { (void)LMRegisterCleanup(cleanUpAll, nullptr, nullptr, nullptr); });
    TapdeckInstallDiscoveryServices();
}

void ShAdvertisementDeviceInfoSetUp(AppContext* context) {
    if (!context || context->advertisedServices) return;
    auto* ad = new Advertisement();
    // Goes out in decimal as MLMPV, here 196611.
    ad->peerProtocolVersion = 0x30003;
    LMNumVersionMake(&ad->versionRecord, 10, 1, 0x20, 0);
    // The order must match the indices in recordOf, or a record would carry another service's
    // number.
    uint32_t numbers[] = {kShServiceDAAP, kShServiceDACP, kShServiceBox, kShServiceLibrary, kShServiceRemoteControl,
                          kShServiceServerInfo};
    for (int i = 0; i < 6; ++i) ad->records[i].number = numbers[i];
    context->advertisedServices = ad;
    std::lock_guard<std::mutex> lock(liveMutex);
    live().insert(ad);
}

// The advertisement leaves the set first, so cleanUpAll cannot reach it while it is being deleted.
// Detaching comes before the delete because a later reply would carry a refcon into freed memory.
void ShAdvertisementDeviceInfoClear(AppContext* context) {
    Advertisement* ad = advertisementOf(context);
    if (!ad) return;
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        live().erase(ad);
    }
    endAdvertisement(ad);
    context->advertisedServices = nullptr;
    delete ad;
}
