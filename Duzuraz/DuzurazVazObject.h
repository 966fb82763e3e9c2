#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <string>

// A listener or completion callback: a target, held strongly, and one of its member functions
// taking the event or result map. Two callbacks denote the same listener when their targets are
// the same object and their actions the same member function.
class DuzurazVazObjectCallback {
public:
    template <typename T>
    DuzurazVazObjectCallback(pf::Ref<T> target, void (T::*selector)(const pf::Value&))
        : _target(std::move(target)), _selector(selector ? std::make_shared<Member<T>>(selector) : nullptr) {}

    // Calls the target's action on this thread; nothing without both.
    void performWithObject(const pf::Value& argument) const {
        if (_target && _selector) _selector->call(_target.get(), argument);
    }
    bool hasTargetAndSelector() const { return _target && _selector; }
    bool denotesSameListener(const DuzurazVazObjectCallback& other) const {
        return _target.get() == other._target.get() && _selector && other._selector &&
               _selector->isEqual(*other._selector);
    }
    const pf::Ref<pf::Object>& target() const { return _target; }

private:
    struct Selector {
        virtual ~Selector() = default;
        virtual void call(pf::Object* target, const pf::Value& argument) const = 0;
        virtual bool isEqual(const Selector& other) const = 0;
    };
    template <typename T>
    struct Member final : Selector {
        explicit Member(void (T::*member)(const pf::Value&)) : member(member) {}
        void call(pf::Object* target, const pf::Value& argument) const override {
            (static_cast<T*>(target)->*member)(argument);
        }
        bool isEqual(const Selector& other) const override {
            const auto* same = dynamic_cast<const Member<T>*>(&other);
            return same && same->member == member;
        }
        void (T::*member)(const pf::Value&);
    };

    pf::Ref<pf::Object> _target;
    std::shared_ptr<const Selector> _selector;
};

// What the event router may ask of a bridge object. Each default says the object does not offer
// the operation, and the router then does what it does for such an object.
class DuzurazVazObjectProtocol {
public:
    virtual ~DuzurazVazObjectProtocol() = default;

    // True when the event was understood; none when the object takes no events.
    virtual std::optional<bool> handleEvent(const pf::Value& event) { return std::nullopt; }
    // False when the object keeps no properties of its own: the router keeps them in the mirror.
    virtual bool updatePropertyValue(const std::string& property, const pf::Value& value) { return false; }
    virtual void addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {}
    virtual void removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {}
};

// The facade's handle on one object of the bridge's tree: property sets and method calls become
// queries that DuzurazFacadeAPI hands to the bridge, in call order.
class DuzurazVazObject : public pf::Object, public DuzurazVazObjectProtocol {
public:
    // A value that is not text goes as its compact JSON text. Object none or "vizo" is the root.
    void setPropertyPropertyValue(const std::optional<std::string>& object, const std::string& property,
                                  const pf::Value& value);
    // Only the argument values that are text are sent; object none is the root.
    void invokeMethodArgs(const std::optional<std::string>& object, const std::string& method,
                          const pf::Value& args = pf::Value());
    // Sends one query; none sends nothing.
    void post(const std::optional<std::string>& query);
};
