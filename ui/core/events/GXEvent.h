#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <string>

// One user action that reaches the screens: a press, release, repeat or hold of a remote button,
// a key or a touch gesture, named by an action code that does not depend on the device. Events
// are immutable once made.
class GXEvent : public pf::Object {
public:
    static pf::Ref<GXEvent> eventWithActionValue(int32_t action, int32_t value);
    static pf::Ref<GXEvent> eventWithActionValueAtTime(int32_t action, int32_t value,
                                                       double timeStamp);
    static pf::Ref<GXEvent> eventWithActionValueAtTimeOriginator(int32_t action, int32_t value,
                                                                 double timeStamp,
                                                                 uint32_t originator);
    static pf::Ref<GXEvent> eventWithActionValueAtTimeOriginatorEventDictionary(
        int32_t action, int32_t value, double timeStamp, uint32_t originator,
        pf::Value eventDictionary);
    // Re-labels an event as coming from another kind of source.
    static pf::Ref<GXEvent> eventWithEventOriginator(const GXEvent& event, uint32_t originator);
    static pf::Ref<GXEvent> eventWithEventOriginatorEventDictionary(const GXEvent& event,
                                                                    uint32_t originator,
                                                                    pf::Value eventDictionary);

    // Stamped with the event clock at creation, originator 0, no dictionary.
    GXEvent(int32_t action, int32_t value);
    GXEvent(int32_t action, int32_t value, double timeStamp, uint32_t originator = 0,
            pf::Value eventDictionary = {});

    int32_t remoteAction() const { return _action; }
    int32_t value() const { return _value; }
    double timeStamp() const { return _timeStamp; }
    uint32_t originator() const { return _originator; }
    const pf::Value& eventDictionary() const { return _eventDictionary; }

    bool isDirectionalEvent() const;

    static double repeatDelay(uint32_t repeatCount);
    // The wait before the next repeat, shortening the longer the button is held.
    double nextRepeatDelay() const;

    // Whether this event starts or ends an editable list's editing mode; the blocks decide.
    bool checkEditingEventWithBeginBlockEndBlock(const std::function<bool()>& beginBlock,
                                                 const std::function<bool()>& endBlock) const;

    std::string _valueDescription() const;
    std::string _actionDescription() const;
    static std::string actionName(int32_t action);

    // Equal when action and value are; time, originator and dictionary are ignored.
    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~GXEvent() override;

private:
    pf::Value _eventDictionary;
    int32_t _action;
    double _timeStamp;
    int32_t _value;
    uint32_t _originator;
};
