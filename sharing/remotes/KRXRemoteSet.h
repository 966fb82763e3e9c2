#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "sharing/remotes/KRXRCPatternMatcherDelegate.h"

#include <array>
#include <cstdint>
#include <string>

class GXHIDEvent;
class KRXRCButtonPatternSet;
class KRXRCPatternMatcher;

// Results of KRXRemoteSet::processEvent.
inline constexpr int kKRXRemoteSetEventConsumed = 0;
inline constexpr int kKRXRemoteSetEventNotRecognized = 1;
inline constexpr int kKRXRemoteSetEventFromOtherRemote = 2;

// One infrared remote: sixteen button slots, each with a matcher that recognises the slot's
// learned codes and posts the standard events of that button. At most one button of a set is
// pressed at a time. The owner serialises every call.
class KRXRemoteSet final : public pf::Object, public KRXRCPatternMatcherDelegate {
public:
    static constexpr int kSlotCount = 16;
    // Slots from here on are the extended buttons (Play … PlayPause).
    static constexpr int kFirstExtendedSlot = 6;

    KRXRemoteSet();
    // From the stored form; a slot missing there stays empty, a set without a name is called
    // "Active Set". Null when `dictionary` is not a dictionary.
    static pf::Ref<KRXRemoteSet> initWithDictionary(const pf::Value& dictionary);

    pf::Value encodeToDictionary() const;
    // kKRXRemoteSetEventConsumed when a slot took the event, kKRXRemoteSetEventFromOtherRemote
    // when it completes a slot's repeat but comes from another remote of the kind, else
    // kKRXRemoteSetEventNotRecognized.
    int processEvent(const GXHIDEvent& event);

    // Null for a slot outside 0 to 15.
    pf::Ref<KRXRCPatternMatcher> getPatternMatcher(int slot) const;
    pf::Ref<KRXRCButtonPatternSet> getPatternSet(int slot) const;

    const std::string& name() const { return _name; }
    bool hasName() const { return !_name.empty(); }
    void setName(std::string name) { _name = std::move(name); }
    bool custom() const { return _custom; }
    void setCustom(bool custom) { _custom = custom; }

    // Whether the two sets share at least one learned button.
    bool isEqual(const pf::Object& other) const override;
    // The first slot whose pattern set equals `patternSet`, or -1.
    int findIdenticalButtonPattern(const KRXRCButtonPatternSet& patternSet) const;
    bool hasExtendedSet() const;

    void resetMatchers();
    void setPairingInfo(uint32_t pairingID, uint32_t pairingMask, uint32_t payloadMask);
    // Slots location … location + length - 1 take the source's pattern sets (shared objects).
    void applyLearnedButtonsToSet(const KRXRemoteSet& source, int location, int length);

    // The stored key of a slot ("Up" … "PlayPause").
    static const char* slotKey(int slot);

    void matcherButtonDown(KRXRCPatternMatcher& matcher) override;
    void matcherButtonRelease(KRXRCPatternMatcher& matcher) override;

private:
    ~KRXRemoteSet() override;

    void _initPatternMatcherArray();
    void _setupTargetRemoteEvents();
    void _setupTargetEventForMatcher(KRXRCPatternMatcher& matcher, int index);
    void _releasePatternMatchers();

    std::array<pf::Ref<KRXRCPatternMatcher>, kSlotCount> _remoteSet;
    std::string _name;  // empty: none
    bool _custom = false;
};
