#include "UniversalQueuemark/QMKPlaybackSummary.h"

#include "UniversalQueuemark/QMKLog.h"
#include "platform/base/Digest.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/media/NowPlayingInfoCenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kBundleIDKey = "QMKPlaybackActivity.bundleID";
constexpr const char* kTimestampKey = "QMKPlaybackActivity.timestamp";
constexpr const char* kDurationKey = "QMKPlaybackActivity.duration";
constexpr const char* kElapsedTimeKey = "QMKPlaybackActivity.elapsedTime";
constexpr const char* kFeatureDurationKey = "QMKPlaybackActivity.featureDuration";
constexpr const char* kFeatureElapsedTimeKey = "QMKPlaybackActivity.featureElapsedTime";
constexpr const char* kContentIDKey = "QMKPlaybackActivity.externalContentID";
constexpr const char* kExternalProfileIDKey = "QMKPlaybackActivity.externalUserProfileID";
constexpr const char* kAccountIDKey = "QMKPlaybackActivity.accountID";
constexpr const char* kPlaybackStateKey = "QMKPlaybackActivity.playbackState";
constexpr const char* kPlaybackRateKey = "QMKPlaybackActivity.playbackRate";
constexpr const char* kCompletionStateKey = "QMKPlaybackActivity.completionState";
constexpr const char* kServiceIDKey = "QMKPlaybackActivity.serviceID";
constexpr const char* kChannelIDKey = "QMKPlaybackActivity.channelID";
constexpr const char* kCurrentPlaybackDateKey = "QMKPlaybackActivity.currentPlaybackDate";
constexpr const char* kIsAlwaysLiveKey = "QMKPlaybackActivity.isAlwaysLive";
constexpr const char* kPlaybackTypeKey = "QMKPlaybackActivity.playbackType";

// The marker of an unknown length: the largest single-precision value.
constexpr double kUnknownDuration = double(std::numeric_limits<float>::max());

const char* playbackStateText(int32_t state) {
    if (state == QMKPlaybackSummary::Stopped) return "Stopped";
    if (state == QMKPlaybackSummary::Paused) return "Paused";
    return "Playing";
}

const char* playbackTypeText(int32_t type) {
    if (type == QMKPlaybackSummary::EBS) return "EBS";
    if (type == QMKPlaybackSummary::Live) return "Live";
    return "VOD";
}

bool isNumber(const pf::Value& value) { return value.isInteger() || value.isReal(); }

const char* className(const pf::Value& value) {
    switch (value.type()) {
    case pf::Value::Type::Null: return "nil";
    case pf::Value::Type::Bool:
    case pf::Value::Type::Integer:
    case pf::Value::Type::Real: return "Number";
    case pf::Value::Type::String: return "String";
    case pf::Value::Type::Data: return "Data";
    case pf::Value::Type::Date: return "Date";
    case pf::Value::Type::Array: return "Array";
    case pf::Value::Type::Dictionary: return "Dictionary";
    case pf::Value::Type::Object: return "Object";
    }
    return "Object";
}

// One field check of the validation: the value is there and of the expected class.
bool checkField(const pf::Value& value, const char* name, pf::Value::Type expected) {
    if (value.isNull()) {
        QMKLog("QMKPlaybackSummary - Parameter failed validation %@. It is nil", name);
        return false;
    }
    bool matches = expected == pf::Value::Type::Real ? isNumber(value) : value.type() == expected;
    if (!matches) {
        const char* expectedName = expected == pf::Value::Type::String ? "String"
                                   : expected == pf::Value::Type::Date ? "Date"
                                                                        : "Number";
        QMKLog("QMKPlaybackSummary - Parameter failed validation %@. Expected: %@. Found %@", name, expectedName,
               className(value));
        return false;
    }
    return true;
}

// The values validation looks at, by their dictionary names, as they came in.
bool validate(const pf::Value& raw, int32_t type) {
    using T = pf::Value::Type;
    if (!checkField(raw["bundleID"], "bundleID", T::String) || !checkField(raw["accountID"], "accountID", T::String) ||
        !checkField(raw["timestamp"], "timestamp", T::Date))
        return false;
    if (type == QMKPlaybackSummary::Live)
        return checkField(raw["currentPlaybackDate"], "currentPlaybackDate", T::Date) &&
               checkField(raw["serviceID"], "serviceID", T::String);
    if (type == QMKPlaybackSummary::EBS)
        return checkField(raw["currentPlaybackDate"], "currentPlaybackDate", T::Date) &&
               checkField(raw["contentID"], "contentID", T::String);
    if (type != QMKPlaybackSummary::VOD) return true;
    if (!checkField(raw["duration"], "duration", T::Real) || !checkField(raw["elapsedTime"], "elapsedTime", T::Real) ||
        !checkField(raw["contentID"], "contentID", T::String))
        return false;
    double duration = raw["duration"].doubleValue();
    // Whole seconds, the fraction dropped; a negative or unknown length counts as none.
    uint64_t wholeSeconds = duration > 0 && duration < 1.8e19 ? uint64_t(duration) : 0;
    if (wholeSeconds < 30) {
        QMKLog("QMKPlaybackSummary - Discarding activity. Does not meet minimum duration: %@", duration);
        return false;
    }
    if (raw["contentID"].stringValue().empty()) {
        QMKLog("QMKPlaybackSummary - Missing external id.");
        return false;
    }
    return true;
}

std::optional<std::string> stringIn(const pf::Value& value) {
    return value.isString() ? std::optional<std::string>(value.stringValue()) : std::nullopt;
}
std::optional<double> numberIn(const pf::Value& value) {
    return isNumber(value) ? std::optional<double>(value.doubleValue()) : std::nullopt;
}
std::optional<pf::Date> dateIn(const pf::Value& value) {
    return value.isDate() ? std::optional<pf::Date>(value.dateValue()) : std::nullopt;
}

template <typename T> pf::Value orNull(const std::optional<T>& value) { return value ? pf::Value(*value) : pf::Value(); }

uint32_t doubleHash(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return uint32_t(bits) ^ uint32_t(bits >> 32);
}
uint32_t stringHash(const std::optional<std::string>& text) { return text ? pf::fnv1a32(std::string_view(*text)) : 0; }
uint32_t numberHash(const std::optional<double>& value) { return value ? doubleHash(*value) : 0; }

}  // namespace

namespace {

// The monotonic moment of a wall-date stamp, taken as the summary is made: a summary read back
// after a restart has only its stored date, whose age then is at least 0 however the clock
// stepped; from then on its age runs on the monotonic clock like any other's.
std::optional<double> uptimeOfStamp(const std::optional<pf::Date>& stamp) {
    if (!stamp) return std::nullopt;
    auto clock = pf::Clock::current();
    return clock->uptime() - std::max(clock->date().timeIntervalSinceDate(*stamp), 0.0);
}

}  // namespace

QMKPlaybackSummary::QMKPlaybackSummary(Fields fields)
    : _fields(std::move(fields)), _timestampUptime(uptimeOfStamp(_fields.timestamp)) {}

double QMKPlaybackSummary::secondsSinceTimestamp() const {
    return _timestampUptime ? pf::Clock::currentUptime() - *_timestampUptime : 0;
}

QMKPlaybackSummary::~QMKPlaybackSummary() = default;

pf::Ref<QMKPlaybackSummary> QMKPlaybackSummary::initWithNowPlayingInfoBundleIDAccountID(
    const pf::Value& info, std::optional<std::string> bundleID, std::optional<std::string> accountID) {
    const pf::Value& elapsedValue = info[pf::kNowPlayingInfoElapsedTime];
    const pf::Value& storeIdentifier = info[pf::kNowPlayingInfoStoreIdentifier];
    const pf::Value& serviceIdentifier = info[kQMKNowPlayingExternalServiceIDKey];

    bool alwaysLive = info.containsKey(pf::kNowPlayingInfoIsAlwaysLive)
                          ? info[pf::kNowPlayingInfoIsAlwaysLive].boolValue()
                          : info[kQMKNowPlayingIndefiniteDurationKey].boolValue();

    std::optional<double> elapsed = numberIn(elapsedValue);
    double featureStart = info[kQMKNowPlayingFeatureStartTimeKey].doubleValue(0);
    std::optional<double> featureElapsed = elapsed && featureStart < *elapsed ? *elapsed - featureStart : elapsed;

    int32_t type = VOD;
    if (alwaysLive) {
        if (serviceIdentifier.isString() && !serviceIdentifier.stringValue().empty())
            type = Live;
        else if (storeIdentifier.isString() && !storeIdentifier.stringValue().empty())
            type = EBS;
    }

    const pf::Value& rate = info[pf::kNowPlayingInfoPlaybackRate];
    int32_t state = isNumber(rate) && rate.doubleValue() == 0 ? Paused : Playing;

    Fields fields;
    fields.bundleID = std::move(bundleID);
    fields.timestamp = dateIn(info[pf::kNowPlayingInfoTimestamp]);
    fields.duration = numberIn(info[pf::kNowPlayingInfoDuration]);
    fields.elapsedTime = elapsed;
    fields.featureDuration = numberIn(info[kQMKNowPlayingFeatureDurationKey]);
    fields.featureElapsedTime = featureElapsed;
    fields.contentID = stringIn(storeIdentifier);
    fields.accountID = std::move(accountID);
    fields.playbackState = state;
    fields.playbackRate = rate;
    fields.isAlwaysLive = alwaysLive;
    fields.serviceID = stringIn(serviceIdentifier);
    fields.channelID = stringIn(info[kQMKNowPlayingChannelIDKey]);
    fields.playbackType = type;
    if (type == VOD) {
        QMKLog("QMKPlaybackSummary - using completion heuristic");
        fields.completionState =
            fields.featureElapsedTime && fields.featureDuration
                ? completionStateForDurationElapsedTime(*fields.featureDuration, *fields.featureElapsedTime)
                : completionStateForDurationElapsedTime(fields.duration.value_or(0), fields.elapsedTime.value_or(0));
    } else {
        fields.currentPlaybackDate = pf::Date::now();
    }

    pf::Value raw = pf::Value::dictionary();
    if (fields.bundleID) raw.setObjectForKey(*fields.bundleID, "bundleID");
    if (fields.accountID) raw.setObjectForKey(*fields.accountID, "accountID");
    raw.setObjectForKey(info[pf::kNowPlayingInfoTimestamp], "timestamp");
    if (fields.currentPlaybackDate) raw.setObjectForKey(*fields.currentPlaybackDate, "currentPlaybackDate");
    raw.setObjectForKey(serviceIdentifier, "serviceID");
    raw.setObjectForKey(storeIdentifier, "contentID");
    raw.setObjectForKey(info[pf::kNowPlayingInfoDuration], "duration");
    raw.setObjectForKey(elapsedValue, "elapsedTime");
    if (!validate(raw, type)) return nullptr;
    return pf::make<QMKPlaybackSummary>(std::move(fields));
}

double QMKPlaybackSummary::playedThresholdTimeForDuration(double d) {
    if (d == 0 || d == kUnknownDuration || d < 0 || std::isnan(d)) return 0;
    if (d < 10) return d;
    double offset = d < 900 ? -10 : d < 1800 ? -180 : d < 3900 ? -240 : d < 6000 ? -480 : -660;
    return d + offset;
}

int32_t QMKPlaybackSummary::completionStateForDurationElapsedTime(double duration, double elapsedTime) {
    double threshold = playedThresholdTimeForDuration(duration);
    if (threshold == 0) return Unknown;
    return elapsedTime < threshold ? InProgress : Done;
}

std::optional<std::string> QMKPlaybackSummary::debugStringForCompletionState(int32_t state) {
    switch (state) {
    case Unknown: return "Unknown";
    case InProgress: return "In Progress";
    case Done: return "Done";
    }
    return std::nullopt;
}

bool QMKPlaybackSummary::equalFields(const QMKPlaybackSummary* other, Compare compare) const {
    if (!other) return false;
    const Fields& a = _fields;
    const Fields& b = other->_fields;
    if (a.playbackType != b.playbackType || a.playbackState != b.playbackState ||
        a.completionState != b.completionState || a.isAlwaysLive != b.isAlwaysLive)
        return false;
    // These three never match while this summary lacks them.
    if (!a.bundleID || a.bundleID != b.bundleID || !a.accountID || a.accountID != b.accountID) return false;
    if (compare == Compare::All) {
        if (!a.timestamp || a.timestamp != b.timestamp || a.currentPlaybackDate != b.currentPlaybackDate) return false;
    }
    if (a.duration != b.duration) return false;
    if (compare != Compare::ExcludingCursor && a.elapsedTime != b.elapsedTime) return false;
    if (a.featureDuration != b.featureDuration) return false;
    if (compare != Compare::ExcludingCursor && a.featureElapsedTime != b.featureElapsedTime) return false;
    return a.externalProfileID == b.externalProfileID && a.contentID == b.contentID && a.serviceID == b.serviceID &&
           a.channelID == b.channelID && a.playbackRate == b.playbackRate;
}

bool QMKPlaybackSummary::isEqualToSummary(const QMKPlaybackSummary* other) const { return equalFields(other, Compare::All); }

bool QMKPlaybackSummary::isEqualToSummaryExcludingTimestamp(const QMKPlaybackSummary* other) const {
    return equalFields(other, Compare::ExcludingTimestamp);
}

bool QMKPlaybackSummary::isEqualToSummaryExcludingCursor(const QMKPlaybackSummary* other) const {
    return equalFields(other, Compare::ExcludingCursor);
}

bool QMKPlaybackSummary::isSameContent(const QMKPlaybackSummary* other) const {
    if (!other) return false;
    const Fields& a = _fields;
    const Fields& b = other->_fields;
    return a.playbackType == b.playbackType && a.isAlwaysLive == b.isAlwaysLive && a.bundleID &&
           a.bundleID == b.bundleID && a.accountID && a.accountID == b.accountID && a.contentID == b.contentID &&
           a.serviceID == b.serviceID && a.channelID == b.channelID && a.externalProfileID == b.externalProfileID;
}

bool QMKPlaybackSummary::isEqual(const pf::Object& other) const {
    if (&other == this) return true;
    auto summary = dynamic_cast<const QMKPlaybackSummary*>(&other);
    return summary && isEqualToSummary(summary);
}

uint32_t QMKPlaybackSummary::hashValue() const {
    const Fields& f = _fields;
    uint32_t hash = stringHash(f.bundleID) ^ (f.timestamp ? doubleHash(f.timestamp->timeIntervalSinceReferenceDate()) : 0) ^
                    numberHash(f.duration) ^ numberHash(f.elapsedTime) ^ stringHash(f.contentID) ^
                    stringHash(f.serviceID) ^ stringHash(f.channelID);
    return hash ^ uint32_t(f.playbackState) ^ uint32_t(f.playbackType) ^ (f.isAlwaysLive ? 1u : 0u);
}

pf::Value QMKPlaybackSummary::dictionaryRepresentation() const {
    const Fields& f = _fields;
    auto completion = debugStringForCompletionState(f.completionState);
    return pf::Value::dictionary({
        {"bundleID", orNull(f.bundleID)},
        {"timestamp", orNull(f.timestamp)},
        {"duration", orNull(f.duration)},
        {"elapsedTime", orNull(f.elapsedTime)},
        {"featureDuration", orNull(f.featureDuration)},
        {"featureElapsedTime", orNull(f.featureElapsedTime)},
        {"contentID", orNull(f.contentID)},
        {"playbackState", playbackStateText(f.playbackState)},
        {"playbackRate", f.playbackRate},
        {"completionState", orNull(completion)},
        {"serviceID", orNull(f.serviceID)},
        {"channelID", orNull(f.channelID)},
        {"currentPlaybackDate", orNull(f.currentPlaybackDate)},
        {"isAlwaysLive", f.isAlwaysLive},
        {"playbackType", playbackTypeText(f.playbackType)},
    });
}

pf::Value QMKPlaybackSummary::JSONRepresentation() const {
    pf::Value json = dictionaryRepresentation();
    json.setObjectForKey(_fields.completionState, "completionStateValue");
    json.setObjectForKey(_fields.playbackState, "playbackStateValue");
    json.setObjectForKey(_fields.playbackType, "playbackTypeValue");
    json.setObjectForKey(orNull(_fields.accountID), "accountID");
    return json;
}

std::string QMKPlaybackSummary::description() const {
    return pf::format("%@ %@", pf::Object::description(), dictionaryRepresentation().description());
}

void QMKPlaybackSummary::encodeWithCoder(pf::KeyedArchiver& coder) const {
    const Fields& f = _fields;
    auto string = [&](const std::optional<std::string>& value, const char* key) {
        if (value) coder.encodeStringForKey(*value, key);
    };
    auto number = [&](const std::optional<double>& value, const char* key) {
        if (value) coder.encodeDoubleForKey(*value, key);
    };
    auto date = [&](const std::optional<pf::Date>& value, const char* key) {
        if (value) coder.encodeDateForKey(*value, key);
    };
    string(f.bundleID, kBundleIDKey);
    date(f.timestamp, kTimestampKey);
    number(f.duration, kDurationKey);
    number(f.elapsedTime, kElapsedTimeKey);
    number(f.featureDuration, kFeatureDurationKey);
    number(f.featureElapsedTime, kFeatureElapsedTimeKey);
    string(f.contentID, kContentIDKey);
    string(f.externalProfileID, kExternalProfileIDKey);
    string(f.accountID, kAccountIDKey);
    coder.encodeInt32ForKey(f.playbackState, kPlaybackStateKey);
    // Only a number is a rate the coded form can hold.
    number(numberIn(f.playbackRate), kPlaybackRateKey);
    coder.encodeInt32ForKey(f.completionState, kCompletionStateKey);
    string(f.serviceID, kServiceIDKey);
    string(f.channelID, kChannelIDKey);
    date(f.currentPlaybackDate, kCurrentPlaybackDateKey);
    coder.encodeBoolForKey(f.isAlwaysLive, kIsAlwaysLiveKey);
    coder.encodeInt32ForKey(f.playbackType, kPlaybackTypeKey);
}

pf::Ref<QMKPlaybackSummary> QMKPlaybackSummary::initWithCoder(pf::KeyedUnarchiver& coder) {
    Fields f;
    f.bundleID = coder.decodeStringForKey(kBundleIDKey);
    f.timestamp = coder.decodeDateForKey(kTimestampKey);
    f.duration = coder.decodeDoubleForKey(kDurationKey);
    f.elapsedTime = coder.decodeDoubleForKey(kElapsedTimeKey);
    f.featureDuration = coder.decodeDoubleForKey(kFeatureDurationKey);
    f.featureElapsedTime = coder.decodeDoubleForKey(kFeatureElapsedTimeKey);
    f.contentID = coder.decodeStringForKey(kContentIDKey);
    f.externalProfileID = coder.decodeStringForKey(kExternalProfileIDKey);
    f.accountID = coder.decodeStringForKey(kAccountIDKey);
    f.playbackState = coder.decodeInt32ForKey(kPlaybackStateKey);
    if (auto rate = coder.decodeDoubleForKey(kPlaybackRateKey)) f.playbackRate = *rate;
    f.completionState = coder.decodeInt32ForKey(kCompletionStateKey);
    f.serviceID = coder.decodeStringForKey(kServiceIDKey);
    f.channelID = coder.decodeStringForKey(kChannelIDKey);
    f.currentPlaybackDate = coder.decodeDateForKey(kCurrentPlaybackDateKey);
    f.isAlwaysLive = coder.decodeBoolForKey(kIsAlwaysLiveKey);
    f.playbackType = coder.decodeInt32ForKey(kPlaybackTypeKey);
    if (coder.hasFailed()) return nullptr;
    return pf::make<QMKPlaybackSummary>(std::move(f));
}

void QMKPlaybackSummary::registerArchiveClass(pf::KeyedArchiveClassRegistry& registry) {
    registry.registerClass({kArchiveClassName, [](pf::KeyedUnarchiver& coder) -> pf::Ref<pf::Object> {
                                return QMKPlaybackSummary::initWithCoder(coder);
                            }});
}

const pf::KeyedArchiveClassRegistry& QMKPlaybackSummary::archiveClasses() {
    static const pf::Ref<pf::KeyedArchiveClassRegistry>& registry = pf::neverDestroyed([] {
        auto made = pf::make<pf::KeyedArchiveClassRegistry>();
        registerArchiveClass(*made);
        return made;
    }());
    return *registry;
}
