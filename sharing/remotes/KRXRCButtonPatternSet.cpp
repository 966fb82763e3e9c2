#include "sharing/remotes/KRXRCButtonPatternSet.h"

#include "platform/base/Format.h"
#include "sharing/remotes/KRXRCRawInfrared.h"
#include "ui/core/events/GXHIDEvent.h"

#include <cmath>

namespace {

std::string describePattern(const KRXRCPattern& pattern) {
    std::string text = "(\n";
    for (size_t i = 0; i < pattern.size(); ++i)
        text += "    " + pattern[i]->description() + (i + 1 < pattern.size() ? ",\n" : "\n");
    return text + ")";
}

// A stored number; anything else counts as absent.
int64_t storedInteger(const pf::Value& value) {
    return value.isInteger() || value.isReal() ? value.intValue() : 0;
}

}  // namespace

KRXRCButtonPatternSet::KRXRCButtonPatternSet() = default;
KRXRCButtonPatternSet::~KRXRCButtonPatternSet() = default;

pf::Ref<KRXRCButtonPatternSet> KRXRCButtonPatternSet::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto set = pf::make<KRXRCButtonPatternSet>();
    set->_commandPattern = _decodePatternFromDictionary(dictionary["CommandPattern"]);
    set->_repeatPattern = _decodePatternFromDictionary(dictionary["RepeatPattern"]);
    const pf::Value& interval = dictionary["Interval"];
    double nanoseconds = interval.isInteger() || interval.isReal() ? interval.doubleValue() : 0;
    set->_maxRepeatInterval = std::isfinite(nanoseconds) ? nanoseconds : 0;
    return set;
}

void KRXRCButtonPatternSet::clear() {
    _commandPattern.reset();
    _repeatPattern.reset();
}

pf::Value KRXRCButtonPatternSet::encodeToDictionary() const {
    return pf::Value::dictionary({{"CommandPattern", _encodePatternToDictionary(_commandPattern)},
                                  {"RepeatPattern", _encodePatternToDictionary(_repeatPattern)},
                                  {"Interval", _maxRepeatInterval}});
}

pf::Value KRXRCButtonPatternSet::_encodePatternToDictionary(const std::optional<KRXRCPattern>& pattern) {
    auto dictionary = pf::Value::dictionary();
    if (!pattern) return dictionary;
    for (size_t i = 0; i < pattern->size(); ++i) {
        const auto& event = (*pattern)[i];
        dictionary.setObjectForKey(event->value(), pf::format("[%d]", int(i)));
        dictionary.setObjectForKey(event->extendedSignature(), pf::format("[_%d]", int(i)));
    }
    return dictionary;
}

std::optional<KRXRCPattern> KRXRCButtonPatternSet::_decodePatternFromDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary() || dictionary.count() == 0) return std::nullopt;
    // Both keys of an event count as entries, so an index is read only while it is below the
    // number of entries: a lone event under "[1]" is not reached.
    KRXRCPattern pattern;
    for (size_t i = 0; i < dictionary.count(); ++i) {
        auto value = int32_t(storedInteger(dictionary[pf::format("[%d]", int(i))]));
        auto signature = uint64_t(storedInteger(dictionary[pf::format("[_%d]", int(i))]));
        if (value != 0 || signature != 0)
            pattern.push_back(GXHIDEvent::eventWithPageUsageValueExtendedSignatureAtTime(
                kKRXRawInfraredPage, kKRXRawInfraredUsage, value, signature, 0));
    }
    return pattern;
}

bool KRXRCButtonPatternSet::patternsAreEqual(const std::optional<KRXRCPattern>& a,
                                             const std::optional<KRXRCPattern>& b) {
    if (!a || !b) return false;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if (!(*a)[i]->isEqual(*(*b)[i])) return false;
    return true;
}

bool KRXRCButtonPatternSet::isEqual(const pf::Object& other) const {
    auto* set = dynamic_cast<const KRXRCButtonPatternSet*>(&other);
    if (!set || !patternsAreEqual(_commandPattern, set->_commandPattern)) return false;
    if (isOneShot() != set->isOneShot()) return false;
    if (isOneShot()) return true;
    if (!patternsAreEqual(_repeatPattern, set->_repeatPattern)) return false;
    double x = _maxRepeatInterval, y = set->_maxRepeatInterval;
    return 0.5 * x <= y && y <= 1.5 * x;
}

std::string KRXRCButtonPatternSet::description() const {
    std::vector<std::string> lines;
    if (_commandPattern) lines.push_back(pf::format("Down Pattern:\n%s", describePattern(*_commandPattern)));
    if (_repeatPattern) {
        lines.push_back(pf::format("Hold Pattern:\n%s", describePattern(*_repeatPattern)));
        lines.push_back(pf::format("Repeat Interval:\n%f", _maxRepeatInterval / 1e9));
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}
