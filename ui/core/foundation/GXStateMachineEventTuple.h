/*
 * Carries one posted event from the queue to its handler; the strings and values have no setters,
 * and the reference-counted object lets the machine recognise this very event among others with
 * equal names.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// One queued event.
class GXStateMachineEventTuple final : public pf::Object {
public:
    GXStateMachineEventTuple(std::string event, pf::Value context, pf::Value userInfo)
        : _event(std::move(event)), _context(std::move(context)), _userInfo(std::move(userInfo)) {}

    const std::string& event() const { return _event; }
    const pf::Value& context() const { return _context; }
    const pf::Value& userInfo() const { return _userInfo; }

private:
    ~GXStateMachineEventTuple() override = default;

    std::string _event;
    pf::Value _context;
    pf::Value _userInfo;
};
