#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf {
class Bundle;
class HIDEvent;
class Timer;
}  // namespace pf

class GXHIDEvent;
class KRXRCButtonPatternSet;
class KRXRCCapture;
class KRXRemoteSet;

// The engine for infrared remotes whose codes the receiver passes on raw: it recognises the
// box's own remote through its built-in profile (paired to one remote or to any), every remote
// the user has learned, learns a new remote button by button, keeps the learned remotes in
// "ActiveRemotes.plist" and blinks the status light for each command. Events may come from any
// thread; every public operation takes the one lock, which is not recursive, so none calls
// another. Timers run on the run loop of the thread that delivers the events.
class KRXRCManager final : public pf::Object {
public:
    enum RunState { Idle = 0, LearningWaitingForQuiet = 1, LearningCapturing = 2 };

    static pf::Ref<KRXRCManager> sharedManager();
    // Reads its profiles from `bundle` (its "ZeltoB39_100709.plist" and "RemoteProfiles/").
    explicit KRXRCManager(pf::Ref<pf::Bundle> bundle);

    // Whether the manager consumed the event.
    bool processEvent(const pf::Ref<GXHIDEvent>& event);
    // A receiver's raw infrared event, as an event of its page and usage with the code, the
    // signature and its time; false for any other kind of event.
    bool processRawInfraredEvent(const pf::HIDEvent& event);
    // Which usage page and usage carry the raw codes.
    void setCustomPageWithUsage(uint16_t page, uint16_t usage);
    int state();
    void setState(int state);

    void startLearn();
    void endLearn();
    pf::Ref<KRXRemoteSet> learningSet();
    void resetLearningSet();
    double captureProgress();
    pf::Ref<KRXRCButtonPatternSet> capturedPatternSet();
    void applyCaptureToButton(int slot);
    void applyCaptureToPlayButtonOnly();
    // Stores the learning set as a new learned remote with the next free default name; null,
    // changing nothing, when a learned remote already shares a button with it.
    pf::Ref<KRXRemoteSet> applyLearningSet();
    void applyLearnedButtonsToSetButtons(const pf::Ref<KRXRemoteSet>& set, int location, int length);
    void setNameRemoteSet(const std::string& name, const pf::Ref<KRXRemoteSet>& set);
    pf::Ref<KRXRemoteSet> temporaryActiveSet();
    void setTemporaryActiveSet(pf::Ref<KRXRemoteSet> set);
    // The first known profile whose button in `slot` is the one just captured.
    pf::Ref<KRXRemoteSet> identifyCapture(int slot);
    int findPatternInActiveSets(const KRXRCButtonPatternSet& patternSet);
    // The slot that already has `patternSet`: in the learning set first when asked, then in the
    // learned remotes in order, not counting slots location … location + length - 1 of
    // `excludedSet`; -1 when none.
    int findPatternInActiveSetsIncludeLearningSetExcludeExtendedRemoteSetExcludeRange(
        const KRXRCButtonPatternSet& patternSet, bool includeLearningSet, const KRXRemoteSet* excludedSet, int location,
        int length);
    void addRemoteSet(const pf::Ref<KRXRemoteSet>& set);
    void removeRemoteSet(const pf::Ref<KRXRemoteSet>& set);
    pf::Ref<KRXRemoteSet> findIdenticalActiveRemoteSet(const KRXRemoteSet& set);
    std::vector<pf::Ref<KRXRemoteSet>> remoteSets();
    void pairZeltoRemote(uint32_t identifier);
    void unpairZeltoRemote();
    bool zeltoRemoteInUse();

    // "<application support>/OtherRemotes/ActiveRemotes.plist".
    static std::string activeRemotesPath();

    static constexpr double kQuietInterval = 0.3;
    static constexpr double kLEDResetInterval = 0.16;

private:
    ~KRXRCManager() override;

    void _setState(int state);
    void _pairZeltoRemote(uint32_t identifier);
    void _addRemoteSet(const pf::Ref<KRXRemoteSet>& set);
    void _setTemporaryActiveSet(pf::Ref<KRXRemoteSet> set);
    pf::Ref<KRXRemoteSet> _findIdenticalActiveRemoteSet(const KRXRemoteSet& set) const;
    bool _isActiveSet(const KRXRemoteSet* set) const;
    void _enterLearningState();
    void _exitLearningState();
    void _resetDiscontinuityTrigger();
    void _discontinuityTriggerFired(pf::Timer* timer);
    static bool _processLearningEvent(const pf::Ref<KRXRCCapture>& capture, const pf::Ref<GXHIDEvent>& event);
    static pf::Ref<GXHIDEvent> _maskToggleBits(const pf::Ref<GXHIDEvent>& event);
    void _clearActiveRemoteSets();
    void _loadActiveRemoteSets();
    bool _saveActiveRemoteSets();
    static pf::Ref<KRXRemoteSet> _loadRemoteSet(const std::string& path);
    void _loadZeltoRemoteSet();
    bool _isCustomEvent(const GXHIDEvent& event) const;
    bool _nameInExistsInSets(const std::string& name) const;
    std::string _defaultCustomName() const;
    void _eventRecognized(bool recognized);
    void _resetLEDTimer();
    void _ledReset(pf::Timer* timer);

    pf::Mutex _mutex;
    pf::Ref<pf::Bundle> _bundle;
    int _runState = Idle;
    pf::Ref<KRXRCCapture> _trpCapture;
    std::vector<pf::Ref<KRXRemoteSet>> _remoteSets;
    pf::Ref<KRXRemoteSet> _learningSet;
    pf::Ref<KRXRemoteSet> _zeltoRemoteSet;
    pf::Ref<KRXRemoteSet> _temporaryActiveSet;
    bool _zeltoRemoteInUse = false;
    pf::Ref<pf::Timer> _discontinuityTrigger;
    pf::Ref<pf::Timer> _ledResetTimer;
    uint16_t _customPage = 0;
    uint16_t _customUsage = 0;
    bool _a39LegacyDispatch = false;
    uint32_t _pairingUID = 0;
};
