#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

class GXHIDEvent;

// A run of raw infrared events of one remote button, in arrival order.
using KRXRCPattern = std::vector<pf::Ref<GXHIDEvent>>;

// What was learned of one button of another infrared remote: the events that start it, the
// events it repeats while held, and the longest pause expected between two repeated events
// (nanoseconds, as it is stored). No command pattern means nothing is learned.
class KRXRCButtonPatternSet final : public pf::Object {
public:
    KRXRCButtonPatternSet();
    // From the stored form; null when `dictionary` is not a dictionary.
    static pf::Ref<KRXRCButtonPatternSet> initWithDictionary(const pf::Value& dictionary);

    const std::optional<KRXRCPattern>& commandPattern() const { return _commandPattern; }
    void setCommandPattern(std::optional<KRXRCPattern> pattern) { _commandPattern = std::move(pattern); }
    const std::optional<KRXRCPattern>& repeatPattern() const { return _repeatPattern; }
    void setRepeatPattern(std::optional<KRXRCPattern> pattern) { _repeatPattern = std::move(pattern); }
    double maxRepeatInterval() const { return _maxRepeatInterval; }
    void setMaxRepeatInterval(double nanoseconds) { _maxRepeatInterval = nanoseconds; }

    bool isValid() const { return _commandPattern.has_value(); }
    bool isOneShot() const { return isValid() && (!_repeatPattern || _repeatPattern->empty()); }
    // Drops both patterns; the interval stays.
    void clear();

    pf::Value encodeToDictionary() const;
    // Same command pattern (never when this one has none), same one-shot kind, and for held
    // buttons the same repeat pattern with the other's interval within half to one and a half
    // times this one's.
    bool isEqual(const pf::Object& other) const override;
    std::string description() const override;

    static bool patternsAreEqual(const std::optional<KRXRCPattern>& a, const std::optional<KRXRCPattern>& b);

private:
    ~KRXRCButtonPatternSet() override;

    static pf::Value _encodePatternToDictionary(const std::optional<KRXRCPattern>& pattern);
    static std::optional<KRXRCPattern> _decodePatternFromDictionary(const pf::Value& dictionary);

    std::optional<KRXRCPattern> _commandPattern;
    std::optional<KRXRCPattern> _repeatPattern;
    double _maxRepeatInterval = 0;
};
