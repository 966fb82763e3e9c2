#include "mediacore/runtime/LMSystemInfo.h"

#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMDigestMD5.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMNetworkFacts.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMUpTime.h"
#include "platform/base/Value.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// The status table counts errno values as the classic platform numbers them; this host numbers
// them alike up to 34 and differently above, so its values are translated first.
int classicErrno(int e) {
    switch (e) {
    case EAGAIN: return 35;
    case EDEADLK: return 11;
    case ENAMETOOLONG: return 63;
    case ENOLCK: return 77;
    case ENOSYS: return 78;
    case ENOTEMPTY: return 66;
    case ELOOP: return 62;
    case EINPROGRESS: return 36;
    case EALREADY: return 37;
    case ENOTSOCK: return 38;
    case EDESTADDRREQ: return 39;
    case EMSGSIZE: return 40;
    case EPROTOTYPE: return 41;
    case ENOPROTOOPT: return 42;
    case EPROTONOSUPPORT: return 43;
    case ESOCKTNOSUPPORT: return 44;
    case EOPNOTSUPP: return 45;
    case EPFNOSUPPORT: return 46;
    case EAFNOSUPPORT: return 47;
    case EADDRINUSE: return 48;
    case EADDRNOTAVAIL: return 49;
    case ENETDOWN: return 50;
    case ENETUNREACH: return 51;
    case ENETRESET: return 52;
    case ECONNABORTED: return 53;
    case ECONNRESET: return 54;
    case ENOBUFS: return 55;
    case EISCONN: return 56;
    case ENOTCONN: return 57;
    case ESHUTDOWN: return 58;
    case ETOOMANYREFS: return 59;
    case ETIMEDOUT: return 60;
    case ECONNREFUSED: return 61;
    case EHOSTDOWN: return 64;
    case EHOSTUNREACH: return 65;
    case EUSERS: return 68;
    case EDQUOT: return 69;
    case ESTALE: return 70;
    case EOVERFLOW: return 84;
    case ECANCELED: return 89;
    case EIDRM: return 90;
    case ENOMSG: return 91;
    case EILSEQ: return 92;
    case EBADMSG: return 94;
    case EMULTIHOP: return 95;
    case ENODATA: return 96;
    case ENOLINK: return 97;
    case ENOSR: return 98;
    case ENOSTR: return 99;
    case EPROTO: return 100;
    case ETIME: return 101;
    default: return e >= 0 && e <= 34 ? e : -1;
    }
}

OSStatus classicStatus(int e) {
    switch (e) {
    case 0: return 0;
    case 1: return -54;
    case 2: return -43;
    case 3: return -3277;
    case 4: return -3203;
    case 5: return -3204;
    case 6: return -3205;
    case 9: return -1404;
    case 11: return -3234;
    case 12: return -108;
    case 13: return -54;
    case 14: return -3213;
    case 16: return -47;
    case 17: return -48;
    case 19: return -3218;
    case 20: return -120;
    case 22: return -50;
    case 23:
    case 24: return -3271;
    case 25: return -3224;
    case 32: return -3231;
    case 34: return -3233;
    case 35: return -3234;
    case 36: return -3276;
    case 64: return -3263;
    case 65: return -3264;
    case 66: return -5007;
    case 102: return -3244;
    default:
        if ((e >= 37 && e <= 45) || (e >= 48 && e <= 61)) return -3199 - e;
        return -3201;
    }
}

// The seed of unique identifiers: a fixed text, a network-address word (0 here), a random
// number, the local time, the up-time and the hardware address, then a counter.
constexpr size_t kSeedSize = 76;
constexpr size_t kCounterOffset = 72;
constexpr char kSeedText[] = "Vimmera media core unique identifier seed..";  // 44 bytes with its NUL
static_assert(sizeof kSeedText == 44);

struct Seed {
    uint8_t bytes[kSeedSize];
    std::atomic<uint32_t> counter{1};
};

Seed& seed() {
    static Seed* s = [] {
        auto* created = new Seed();
        std::memset(created->bytes, 0, kSeedSize);
        std::memcpy(created->bytes, kSeedText, 44);
        uint32_t random = LMRandom();
        uint32_t now = LMGetDateTime();
        double upTime = LMUpTimeSeconds();
        uint8_t address[8];
        LMCurrentNetworkFacts().hardwareAddress(address);
        std::memcpy(created->bytes + 48, &random, 4);
        std::memcpy(created->bytes + 52, &now, 4);
        std::memcpy(created->bytes + 56, &upTime, 8);
        std::memcpy(created->bytes + 64, address, 8);
        return created;
    }();
    return *s;
}

std::atomic<uint32_t> serialNumber{0};

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

OSStatus LMErrnoToOSStatus(int errnoValue) {
    int classic = classicErrno(errnoValue);
    return classic < 0 ? -3201 : classicStatus(classic);
}

pf::Value LMCopyHostName() {
    char name[256];
    if (gethostname(name, sizeof name) != 0) return {};
    name[sizeof name - 1] = '\0';
    return pf::Value(std::string(name));
}

pf::Value LMCopySystemBuildVersion() {
    std::string path = pf::boxPath("/System/Library/CoreServices/SystemVersion.plist");
    if (path.empty()) return {};
    pf::Value version = pf::propertyListWithContentsOfFile(path);
    const pf::Value& build = version["ProductBuildVersion"];
    return build.isString() ? build : pf::Value();
}

pf::Value LMCopyHardwareModel() {
    utsname info{};
    if (uname(&info) != 0) return {};
    return pf::Value(std::string(info.machine));
}

OSStatus LMMainBundleReadResource(const char* name, LMFileRef* ref) {
    if (!name || !ref) return kLMParamErr;
    std::memset(ref, 0, sizeof *ref);
    if (!pf::isSafeFileName(name)) return kLMBadNameErr;
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    std::string path = bundle ? bundle->pathForResourceOfType(name, {}) : std::string();
    if (path.empty()) return kLMNotFoundErr;
    return LMFileRefFromPath(path.c_str(), ref);
}

// The providing source is mains power whenever a mains supply is online; without any supply
// information the box counts as on mains.
bool LMIsOnBatteryPower() {
    const std::string root = "/sys/class/power_supply";
    DIR* folder = opendir(root.c_str());
    if (!folder) return false;
    bool mainsOnline = false, batteryDischarging = false;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::string base = root + "/" + entry->d_name;
        std::string type = readSmallFile(base + "/type");
        if (type == "Mains" && readSmallFile(base + "/online") == "1") mainsOnline = true;
        if (type == "Battery" && readSmallFile(base + "/status") == "Discharging") batteryDischarging = true;
    }
    closedir(folder);
    return !mainsOnline && batteryDischarging;
}

uint64_t LMGetOSIdentifier() { return 0; }

uint32_t LMRandom() {
    uint32_t value = 0;
    while (getrandom(&value, sizeof value, 0) != ssize_t(sizeof value)) {
        if (errno != EINTR) break;
    }
    return value;
}

uint32_t LMNextSerialNumber() { return serialNumber.fetch_add(1); }

uint64_t LMGenerateUniqueID(uint8_t* identifier) {
    Seed& s = seed();
    uint8_t block[kSeedSize];
    uint8_t digest[16] = {};
    uint64_t first = 0, second = 0;
    do {
        uint32_t counter = s.counter.fetch_add(1) + 1;
        std::memcpy(block, s.bytes, kSeedSize);
        std::memcpy(block + kCounterOffset, &counter, 4);
        if (!LMDigestMD5(block, kSeedSize, digest)) break;
        std::memcpy(&first, digest, 8);
        std::memcpy(&second, digest + 8, 8);
    } while (first == 0 || second == 0);
    if (identifier) std::memcpy(identifier, digest, 16);
    return second;
}

OSStatus LMUStrToSInt64(const UniChar* ustr, int64_t* value) {
    if (!ustr || !value) return kLMParamErr;
    LMString text(reinterpret_cast<const UStr255&>(*ustr));
    return text.getSInt64(value) ? kLMNoErr : kLMParamErr;
}

bool LMBitTest(const uint8_t* bytes, int64_t n) { return bytes && n >= 0 && (bytes[n / 8] & (0x80 >> (n % 8))); }
bool LMBitIsClear(const uint8_t* bytes, int64_t n) { return bytes && n >= 0 && !(bytes[n / 8] & (0x80 >> (n % 8))); }

void LMBitSet(uint8_t* bytes, int64_t n) {
    if (bytes && n >= 0) bytes[n / 8] = uint8_t(bytes[n / 8] | (0x80 >> (n % 8)));
}

void LMBitClear(uint8_t* bytes, int64_t n) {
    if (bytes && n >= 0) bytes[n / 8] = uint8_t(bytes[n / 8] & ~(0x80 >> (n % 8)));
}

void LMBitClearRange(uint8_t* bytes, int64_t first, int64_t last) {
    for (int64_t n = first; bytes && n <= last; ++n) LMBitClear(bytes, n);
}

void LMNumVersionMake(uint32_t* version, uint8_t major, uint8_t minorAndFix, uint8_t stage, uint8_t nonRelease) {
    if (version) *version = (uint32_t(major) << 24) | (uint32_t(minorAndFix) << 16) | (uint32_t(stage) << 8) | nonRelease;
}

uint32_t LMSwapInt32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t LMSwapInt64(uint64_t value) { return __builtin_bswap64(value); }
