#include "mediacore/net/LMNetUtilities.h"

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMNetworkFacts.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/base/Format.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/HostReachability.h"
#include "platform/services/Internationalization.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kSecondsFrom1970To2001 = 978307200;
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kFullMonthNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};

// Days since 1970-01-01 of a Gregorian date, and back (Howard Hinnant's civil algorithms).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int* y, int* m, int* d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// Offsets of the zone abbreviations an HTTP peer may write; any other three letters are GMT.
int zoneOffsetForAbbreviation(std::string_view name) {
    struct Zone { const char* name; int hours; };
    static constexpr Zone zones[] = {{"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7},
                                     {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"CET", 1},  {"BST", 1},
                                     {"JST", 9}};
    for (const Zone& zone : zones)
        if (equalsIgnoringCase(name, zone.name)) return zone.hours * 3600;
    return 0;
}

int monthFromName(std::string_view word) {
    for (int i = 0; i < 12; ++i)
        if (equalsIgnoringCase(word, kMonthNames[i]) || equalsIgnoringCase(word, kFullMonthNames[i])) return i + 1;
    return 0;
}

bool isDayName(std::string_view word) {
    if (word.size() < 3) return false;
    for (const char* day : kDayNames)
        if (equalsIgnoringCase(word.substr(0, 3), day)) return true;
    return false;
}

// The fields of a date text as LMDateParse collects them; -1 while unknown.
struct DateFields {
    int64_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    bool hasZone = false;
    int64_t zoneSeconds = 0;  // east of GMT
    int zoneSign = 0;         // a zone's hours were read, its minutes follow after ":"
    int64_t zoneHours = 0;

    static int64_t twoDigitYear(int64_t value) { return value < 51 ? value + 2000 : value + 1900; }

    bool setYear(int64_t value) {
        if (year >= 0) return false;
        year = value;
        return true;
    }

    bool number(int64_t value, size_t digits, char before, char after) {
        if (before == ':') {
            if (zoneSign != 0) {
                zoneSeconds = zoneSign * (zoneHours * 3600 + value * 60);
                hasZone = true;
                zoneSign = 0;
                return value <= 59;
            }
            if (minute < 0) return (minute = value) <= 59;
            if (second < 0) return (second = value) <= 60;
            return false;
        }
        if (after == ':') {
            if (hour >= 0 && (before == '+' || before == '-')) {
                zoneSign = before == '+' ? 1 : -1;
                zoneHours = value;
                return true;
            }
            if (hour >= 0) return false;
            return (hour = value) <= 24;
        }
        if (digits <= 2) {
            if (value >= 1 && value < 13) {
                if (year >= 0 && month < 0) return (month = value), true;
                if (day < 0) return (day = value), true;
                if (month < 0) return (month = value), true;
            } else if (value >= 13 && value < 32) {
                if (day < 0) return (day = value), true;
                if (day <= 12 && month < 0) {
                    month = day;
                    day = value;
                    return true;
                }
            }
            return setYear(twoDigitYear(value));
        }
        if (year < 0) return setYear(value);
        if ((before == '+' || before == '-') && digits == 4) {
            zoneSeconds = (before == '+' ? 1 : -1) * ((value / 100) * 3600 + (value % 100) * 60);
            hasZone = true;
            return true;
        }
        return false;
    }

    bool word(std::string_view text) {
        if (text == "T" || text == "Z" || text == "t" || text == "z") return true;
        if (int named = monthFromName(text)) {
            if (month >= 0 && day < 0) day = month;
            month = named;
            return true;
        }
        if (isDayName(text)) return true;
        if (equalsIgnoringCase(text, "GMT") || equalsIgnoringCase(text, "UTC")) {
            hasZone = true;
            zoneSeconds = 0;
            return true;
        }
        if (text.size() == 3) {
            hasZone = true;
            zoneSeconds = zoneOffsetForAbbreviation(text);
            return true;
        }
        return false;
    }

    bool complete() const {
        if (year < 0) return false;
        if (day >= 0 && month < 0) return false;
        if (hour >= 0 && day < 0) return false;
        if (minute >= 0 && hour < 0) return false;
        if (second >= 0 && minute < 0) return false;
        return true;
    }
};

// The first physical interface that is not loopback, else any such interface.
bool readHardwareAddress(uint8_t address[6]) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (bool physicalOnly : {true, false}) {
        for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
            if (entry->ifa_flags & IFF_LOOPBACK) continue;
            auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            if (link->sll_halen != 6) continue;
            if (std::all_of(link->sll_addr, link->sll_addr + 6, [](uint8_t b) { return b == 0; })) continue;
            struct stat info;
            std::string device = std::string("/sys/class/net/") + entry->ifa_name + "/device";
            if (physicalOnly && stat(device.c_str(), &info) != 0) continue;
            std::memcpy(address, link->sll_addr, 6);
            found = true;
        }
        if (found) break;
    }
    freeifaddrs(list);
    return found;
}

class InterfaceFacts final : public LMNetworkFacts {
public:
    void hardwareAddress(uint8_t address[8]) override {
        std::memset(address, 0, 8);
        LMNetCopyMACAddress(address, nullptr);
    }
};

}  // namespace

std::string LMLanguageCopyHTTPTag(const std::string& identifier) {
    std::string tag = identifier.empty() ? pf::systemLanguage() : identifier;
    if (tag.size() < 2 || !std::isalpha(uint8_t(tag[0])) || !std::isalpha(uint8_t(tag[1]))) return "";
    if (tag.size() > 2 && tag[2] != '_' && tag[2] != '-') {
        // A language name ("French") rather than an identifier.
        tag = pf::canonicalLanguageIdentifier(tag);
        if (tag.size() < 2) return "";
    }
    for (char& c : tag) c = char(std::tolower(uint8_t(c)));
    if (tag.size() > 2 && tag[2] == '_') tag[2] = '-';
    return tag;
}

std::string LMHTTPCopyAcceptLanguage() {
    std::vector<std::string> collected;
    bool stoppedAtUS = false;
    pf::Value languages =
        pf::PreferenceStore::sharedInstance()->copyAppValue("ZeltoLanguages", pf::kPFPreferencesAnyApplication);
    if (languages.isArray()) {
        for (size_t i = 0; i < languages.count() && i < 5; ++i) {
            std::string tag = LMLanguageCopyHTTPTag(languages[i].stringValue());
            if (tag.empty()) continue;
            collected.push_back(tag);
            if (tag == "en-us") {
                stoppedAtUS = true;
                break;
            }
        }
    }
    if (collected.empty()) {
        std::string current = LMLanguageCopyHTTPTag("");
        if (!current.empty()) collected.push_back(current);
        if (current != "en-us") collected.push_back("en-us");
    } else if (!stoppedAtUS) {
        collected.push_back("en-us");
    }
    std::vector<std::string> tags;
    auto moveToFront = [&tags](const std::string& tag) {
        tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
        tags.insert(tags.begin(), tag);
    };
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        if (it->size() > 2 && (*it)[2] == '-') {
            std::string language = it->substr(0, 2);
            if (std::find(tags.begin(), tags.end(), language) == tags.end()) tags.insert(tags.begin(), language);
        }
        moveToFront(*it);
    }
    if (tags.empty()) return "en-us, en;q=0.9";
    std::string value = tags[0];
    size_t n = tags.size();
    for (size_t i = 1; i < n; ++i) value += pf::format(", %s;q=%.2f", tags[i].c_str(), double(n - i) / double(n));
    return value;
}

std::string LMHTTPDateCreateString(int64_t seconds1904) {
    // Before 1904 the day and the time of day still count forwards from midnight.
    int64_t days = seconds1904 / 86400;
    int64_t rest = seconds1904 % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year, month, day;
    civilFromDays(days - kLMSecondsFrom1904To1970 / 86400, &year, &month, &day);
    // 1904-01-01 was a Friday.
    int weekday = int(((days + 5) % 7 + 7) % 7);
    return pf::format("%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[weekday], day, kMonthNames[month - 1], year,
                      int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
}

OSStatus LMDateParse(const char* text, double* absoluteTime) {
    if (absoluteTime) *absoluteTime = 0;
    if (!text || !absoluteTime) return kLMParamErr;
    DateFields fields;
    char before = 0;
    const char* p = text;
    while (*p) {
        const char* start = p;
        bool digits = std::isdigit(uint8_t(*p));
        bool letters = std::isalpha(uint8_t(*p));
        if (!digits && !letters) {
            before = *p++;
            continue;
        }
        while (*p && (digits ? std::isdigit(uint8_t(*p)) : std::isalpha(uint8_t(*p)))) ++p;
        std::string_view token(start, size_t(p - start));
        bool accepted;
        if (digits) {
            // More digits than any date field has: not a date.
            if (token.size() > 9) return kLMParamErr;
            int64_t value = 0;
            for (char c : token) value = value * 10 + (c - '0');
            accepted = fields.number(value, token.size(), before, *p);
        } else {
            accepted = fields.word(token);
        }
        if (!accepted) return kLMParamErr;
        before = 0;
    }
    if (!fields.complete()) return kLMParamErr;
    int64_t year = std::min<int64_t>(fields.year, 10000);
    int64_t month = fields.month < 0 ? 1 : fields.month;
    int64_t day = fields.day < 0 ? 1 : fields.day;
    if (month > 12 || day > 31 || day < 1) return kLMParamErr;
    int64_t seconds = daysFromCivil(year, month, day) * 86400;
    if (fields.hour < 0) {
        seconds += 12 * 3600;
    } else {
        seconds += fields.hour * 3600 + std::max<int64_t>(fields.minute, 0) * 60 + std::max<int64_t>(fields.second, 0);
        seconds -= fields.zoneSeconds;
    }
    *absoluteTime = double(seconds - kSecondsFrom1970To2001);
    return kLMNoErr;
}

OSStatus LMDateParsePFString(const pf::Value& text, double* absoluteTime) {
    if (absoluteTime) *absoluteTime = 0;
    if (!text.isString() || text.stringValue().size() > 255) return kLMParamErr;
    return LMDateParse(text.stringValue().c_str(), absoluteTime);
}

uint32_t LMBase64DecodedMaxLength(uint32_t length) {
    if (length >= 0xfffffffdu) return 0xffffffffu;
    return (length + 3) / 4 * 3;
}

uint32_t LMBase64Decode(const char* text, uint32_t length, uint8_t* output, uint32_t outputSize,
                        bool percentAlphabet) {
    if (!text || !output || length == 0 || outputSize == 0) return 0;
    char slash = percentAlphabet ? '%' : '/';
    auto sextet = [slash](uint8_t c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == uint8_t(slash)) return 63;
        return -1;
    };
    uint64_t symbols = 0;
    for (uint32_t i = 0; i < length; ++i)
        if (sextet(uint8_t(text[i])) >= 0) ++symbols;
    uint64_t needed = symbols / 4 * 3 + (symbols % 4 == 2 ? 1 : symbols % 4 == 3 ? 2 : 0);
    if (needed > outputSize) return 0;
    uint32_t written = 0;
    uint32_t group = 0;
    int inGroup = 0;
    for (uint32_t i = 0; i < length; ++i) {
        int value = sextet(uint8_t(text[i]));
        if (value < 0) continue;
        group = group << 6 | uint32_t(value);
        if (++inGroup == 4) {
            output[written++] = uint8_t(group >> 16);
            output[written++] = uint8_t(group >> 8);
            output[written++] = uint8_t(group);
            group = 0;
            inGroup = 0;
        }
    }
    if (inGroup == 2) {
        output[written++] = uint8_t(group >> 4);
    } else if (inGroup == 3) {
        output[written++] = uint8_t(group >> 10);
        output[written++] = uint8_t(group >> 2);
    }
    return written;
}

OSStatus LMNetIPv4AddressToString(uint32_t address, char* buffer, size_t size) {
    if (size == 0) return kLMNoErr;
    if (!buffer) return kLMParamErr;
    in_addr in;
    in.s_addr = htonl(address);
    return inet_ntop(AF_INET, &in, buffer, socklen_t(size)) ? kLMNoErr : kLMParamErr;
}

OSStatus LMNetIPv6AddressToString(const uint8_t address[16], char* buffer, size_t size) {
    if (size == 0) return kLMNoErr;
    if (!buffer || !address) return kLMParamErr;
    static constexpr uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    bool zeroPrefix = std::all_of(address, address + 12, [](uint8_t b) { return b == 0; });
    uint32_t last = uint32_t(address[12]) << 24 | uint32_t(address[13]) << 16 | uint32_t(address[14]) << 8 | address[15];
    if (std::memcmp(address, mapped, 12) == 0 || (zeroPrefix && last > 1)) {
        char dotted[INET_ADDRSTRLEN];
        if (LMNetIPv4AddressToString(last, dotted, sizeof(dotted)) != kLMNoErr) return kLMParamErr;
        std::string text = std::string(zeroPrefix ? "::" : "::ffff:") + dotted;
        if (text.size() + 1 > size) return kLMParamErr;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return kLMNoErr;
    }
    return inet_ntop(AF_INET6, address, buffer, socklen_t(size)) ? kLMNoErr : kLMParamErr;
}

void LMNetMakeSubstituteMACAddress(const uint8_t address[6], uint8_t substitute[6]) {
    uint8_t input[8 + 18 + 8];
    std::memcpy(input, "Ethernet", 8);
    for (int i = 0; i < 3; ++i) std::memcpy(input + 8 + 6 * i, address, 6);
    std::memcpy(input + 26, "Ethernet", 8);
    LMDigest digest;
    if (LMDigestBytes(kLMDigestMD5, input, sizeof(input), &digest) != kLMNoErr) {
        std::memset(substitute, 0, 6);
        return;
    }
    std::memcpy(substitute, digest.bytes, 6);
}

void LMNetCopyMACAddress(uint8_t address[6], uint8_t substitute[6]) {
    static std::mutex mutex;
    static bool known = false;
    static uint8_t cached[6];
    static uint8_t cachedSubstitute[6];
    std::lock_guard lock(mutex);
    if (!known && readHardwareAddress(cached)) {
        LMNetMakeSubstituteMACAddress(cached, cachedSubstitute);
        known = true;
    }
    if (address) {
        if (known) std::memcpy(address, cached, 6);
        else std::memset(address, 0, 6);
    }
    if (substitute) {
        if (known) std::memcpy(substitute, cachedSubstitute, 6);
        else std::memset(substitute, 0, 6);
    }
}

void LMNetInstallNetworkFacts() {
    static InterfaceFacts facts;
    LMSetNetworkFacts(&facts);
}

namespace {

struct ReachabilityCheck {
    std::string host;
    std::optional<uint32_t> flags;
    LMCoopCompletion done;
};

void* runReachabilityCheck(void* argument) {
    // The thread owns its share: a waiter that gave up early leaves the check to it.
    std::unique_ptr<std::shared_ptr<ReachabilityCheck>> check(static_cast<std::shared_ptr<ReachabilityCheck>*>(argument));
    (*check)->flags = pf::HostReachability::flagsForHost((*check)->host);
    (void)LMCoopCompletionSignal(&(*check)->done);
    return nullptr;
}

// A name lookup can take seconds. A cooperative worker holds the run token while it runs, so
// the lookup goes to a thread of its own and the worker waits cooperatively: the other
// cooperative threads keep running meanwhile. The main thread never looks a name up itself.
std::optional<uint32_t> reachabilityFlags(const char* host) {
    if (!LMThreadIsCoopWorker()) return pf::HostReachability::flagsForHost(host);
    auto check = std::make_shared<ReachabilityCheck>();
    check->host = host;
    if (LMCoopCompletionInit(&check->done, 0, nullptr) != kLMNoErr) return std::nullopt;
    auto* share = new std::shared_ptr<ReachabilityCheck>(check);
    pthread_t thread;
    OSStatus status = LMThreadCreate(runReachabilityCheck, share, 0, 0, &thread, "LMReachability");
    if (status != kLMNoErr) delete share;
    else status = LMCoopCompletionWait(&check->done);
    std::optional<uint32_t> flags = status == kLMNoErr ? check->flags : std::nullopt;
    if (status == kLMNoErr) (void)LMCoopCompletionDispose(&check->done);
    return flags;
}

}  // namespace

bool LMNetIsHostReachable(const char* host, bool allowConnectionOnDemand) {
    if (!host) return true;
    std::optional<uint32_t> flags = reachabilityFlags(host);
    if (!flags) return true;
    if (!(*flags & pf::HostReachability::kReachable)) return false;
    return allowConnectionOnDemand || !(*flags & pf::HostReachability::kConnectionRequired);
}
