#include "sharing/remotes/KRXRemoteSet.h"

#include "sharing/remotes/KRXRCButtonPatternSet.h"
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "ui/core/events/GXHIDEvent.h"

namespace {

struct Template {
    uint16_t page;
    uint16_t usage;
    int32_t value;
};
constexpr Template kNone{0, 0, 0};

struct Slot {
    const char* key;
    Template down;
    Template hold;
    Template up;
};

// Page 1 is the generic desktop page, page 12 the consumer page.
constexpr Slot kSlots[KRXRemoteSet::kSlotCount] = {
    {"Up", {1, 0x8C, 1}, kNone, {1, 0x8C, 0}},
    {"Down", {1, 0x8D, 1}, kNone, {1, 0x8D, 0}},
    {"Left", {1, 0x8B, 1}, kNone, {1, 0x8B, 0}},
    {"Right", {1, 0x8A, 1}, kNone, {1, 0x8A, 0}},
    {"PlaySelect", {1, 0x89, 1}, {1, 0x84, 1}, kNone},
    {"Menu", {1, 0x86, 1}, {12, 0x40, 1}, kNone},
    {"Play", {12, 0xB0, 1}, kNone, kNone},
    {"Pause", {12, 0xB1, 1}, kNone, kNone},
    {"Stop", {12, 0xB7, 1}, kNone, kNone},
    {"FastRewind", {12, 0xB4, 1}, kNone, {12, 0xB4, 0}},
    {"FastForward", {12, 0xB3, 1}, kNone, {12, 0xB3, 0}},
    {"PreviousChapter", {12, 0xB6, 1}, kNone, kNone},
    {"NextChapter", {12, 0xB5, 1}, kNone, kNone},
    {"SkipBack", {12, 0xC7, 1}, kNone, kNone},
    {"SkipAhead", {12, 0xC6, 1}, kNone, kNone},
    {"PlayPause", {12, 0xCD, 1}, {12, 0x60, 1}, kNone},
};

KRXRCPattern events(const Template& t) {
    if (t.page == 0) return {};
    return {GXHIDEvent::eventWithPageUsageValue(t.page, t.usage, t.value)};
}

}  // namespace

KRXRemoteSet::KRXRemoteSet() {
    _initPatternMatcherArray();
    _setupTargetRemoteEvents();
}

KRXRemoteSet::~KRXRemoteSet() { _releasePatternMatchers(); }

const char* KRXRemoteSet::slotKey(int slot) { return slot >= 0 && slot < kSlotCount ? kSlots[slot].key : ""; }

void KRXRemoteSet::_initPatternMatcherArray() {
    for (auto& matcher : _remoteSet)
        matcher = pf::make<KRXRCPatternMatcher>(pf::make<KRXRCButtonPatternSet>(),
                                                pf::IWeak<KRXRCPatternMatcherDelegate>(this));
}

void KRXRemoteSet::_setupTargetRemoteEvents() {
    for (int i = 0; i < kSlotCount; ++i) _setupTargetEventForMatcher(*_remoteSet[size_t(i)], i);
}

void KRXRemoteSet::_setupTargetEventForMatcher(KRXRCPatternMatcher& matcher, int index) {
    const Slot& slot = kSlots[index];
    matcher.setDownEvents(events(slot.down));
    matcher.setHoldEvents(events(slot.hold));
    matcher.setUpEvents(events(slot.up));
}

void KRXRemoteSet::_releasePatternMatchers() {
    for (auto& matcher : _remoteSet) {
        if (!matcher) continue;
        matcher->setDelegate(nullptr);
        matcher->reset();
        matcher = nullptr;
    }
}

pf::Ref<KRXRemoteSet> KRXRemoteSet::initWithDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto set = pf::make<KRXRemoteSet>();
    const pf::Value& patterns = dictionary["CodePatterns"];
    for (int i = 0; i < kSlotCount; ++i)
        if (auto patternSet = KRXRCButtonPatternSet::initWithDictionary(patterns[kSlots[i].key]))
            set->_remoteSet[size_t(i)]->setPatternSet(std::move(patternSet));
    const pf::Value& name = dictionary["Name"];
    set->_name = name.isString() && !name.stringValue().empty() ? name.stringValue() : "Active Set";
    set->_custom = dictionary["Custom"].isBool() || dictionary["Custom"].isInteger() ? dictionary["Custom"].boolValue() : false;
    return set;
}

pf::Value KRXRemoteSet::encodeToDictionary() const {
    auto patterns = pf::Value::dictionary();
    for (int i = 0; i < kSlotCount; ++i)
        patterns.setObjectForKey(getPatternSet(i)->encodeToDictionary(), kSlots[i].key);
    auto stored = pf::Value::dictionary({{"Version", 1.0f}, {"Custom", _custom}, {"CodePatterns", patterns}});
    if (hasName()) stored.setObjectForKey(_name, "Name");
    return stored;
}

int KRXRemoteSet::processEvent(const GXHIDEvent& event) {
    pf::Ref<KRXRemoteSet> protectedThis(this);
    int result = kKRXRemoteSetEventNotRecognized;
    for (auto& matcher : _remoteSet) {
        bool otherRemote = false;
        if (matcher->processEvent(event, &otherRemote))
            result = kKRXRemoteSetEventConsumed;
        else if (otherRemote)
            return kKRXRemoteSetEventFromOtherRemote;
    }
    return result;
}

pf::Ref<KRXRCPatternMatcher> KRXRemoteSet::getPatternMatcher(int slot) const {
    return slot >= 0 && slot < kSlotCount ? _remoteSet[size_t(slot)] : nullptr;
}

pf::Ref<KRXRCButtonPatternSet> KRXRemoteSet::getPatternSet(int slot) const {
    auto matcher = getPatternMatcher(slot);
    return matcher ? matcher->patternSet() : nullptr;
}

bool KRXRemoteSet::isEqual(const pf::Object& other) const {
    auto* set = dynamic_cast<const KRXRemoteSet*>(&other);
    if (!set) return false;
    for (int i = 0; i < kSlotCount; ++i)
        if (getPatternSet(i)->isEqual(*set->getPatternSet(i))) return true;
    return false;
}

int KRXRemoteSet::findIdenticalButtonPattern(const KRXRCButtonPatternSet& patternSet) const {
    for (int i = 0; i < kSlotCount; ++i)
        if (getPatternSet(i)->isEqual(patternSet)) return i;
    return -1;
}

bool KRXRemoteSet::hasExtendedSet() const {
    const auto& command = getPatternSet(kFirstExtendedSlot)->commandPattern();
    return command && !command->empty();
}

void KRXRemoteSet::resetMatchers() {
    for (auto& matcher : _remoteSet) matcher->reset();
}

void KRXRemoteSet::setPairingInfo(uint32_t pairingID, uint32_t pairingMask, uint32_t payloadMask) {
    for (auto& matcher : _remoteSet) matcher->setPairingInfo(pairingID, pairingMask, payloadMask);
}

void KRXRemoteSet::applyLearnedButtonsToSet(const KRXRemoteSet& source, int location, int length) {
    for (int i = std::max(location, 0); i < location + length && i < kSlotCount; ++i)
        _remoteSet[size_t(i)]->setPatternSet(source.getPatternSet(i));
}

void KRXRemoteSet::matcherButtonDown(KRXRCPatternMatcher& matcher) {
    pf::Ref<KRXRemoteSet> protectedThis(this);
    for (auto& other : _remoteSet)
        if (other.get() != &matcher) other->forceReleaseState();
}

// Left empty on the box: a set only keeps its presses apart; a release asks nothing of the others.
void KRXRemoteSet::matcherButtonRelease(KRXRCPatternMatcher&) {}
