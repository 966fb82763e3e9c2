#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class GXControl;
class GXMerchant;

// What a page item does when it is selected, played or held: one action of the "Actions" table,
// made by name, given the page's parameters, the control and the channel, and invoked once.
class KRXAction : public pf::Object {
public:
    // A new action of the class the "Actions" table gives for the name; null for no name, and
    // null with a log line for an unknown name or a class that is no action.
    static pf::Ref<KRXAction> actionWithName(const std::optional<std::string>& name);

    const pf::Value& parameters() const { return _parameters; }
    void setParameters(pf::Value parameters) { _parameters = std::move(parameters); }
    pf::Ref<GXControl> control() const;
    void setControl(pf::Ref<GXControl> control);
    pf::Ref<GXMerchant> merchant() const;
    void setMerchant(pf::Ref<GXMerchant> merchant);

    // Throws for an action class that does not say what it does.
    virtual void invoke();

private:
    pf::Value _parameters;
    mutable std::mutex _lock;
    pf::Ref<GXControl> _control;
    pf::Ref<GXMerchant> _merchant;
};

// A table from names to the program's classes, read from a property list of the main bundle
// ({name: class name}); names of classes the program lacks are left out.
class KRXNameToClassMapper final : public pf::Object {
public:
    using Maker = std::function<pf::Ref<pf::Object>()>;
    // Null without a name or without the file.
    static pf::Ref<KRXNameToClassMapper> initWithPlist(const std::optional<std::string>& name);
    explicit KRXNameToClassMapper(const pf::Value& table);
    // Null for a name the table does not hold.
    Maker classForName(const std::string& name) const;

    // The classes the program has, by class name.
    static void registerClass(const std::string& className, Maker maker);

private:
    std::map<std::string, Maker> _nameToClass;
};

class KRXLoadURLAction final : public KRXAction {
public:
    void invoke() override;
};
class KRXPingAction final : public KRXAction {
public:
    void invoke() override;
};
// Steps the control through the "states" of its parameters, running each state's action and
// showing each state's item; the index lives in the control's item under kStateKey.
class KRXToggleAction final : public KRXAction {
public:
    static constexpr const char* kStateKey = "KRXToggleAction-state";
    void invoke() override;
};
class KRXMoreInfoAction final : public KRXAction {
public:
    void invoke() override;
};
class KRXPlayItemAction final : public KRXAction {
public:
    void invoke() override;
};
class KRXSetPreferenceAction final : public KRXAction {
public:
    void invoke() override;
};
class KRXJSInvokeAction final : public KRXAction {
public:
    void invoke() override;
};
class KRXHandleStoreOfferAction final : public KRXAction {
public:
    void invoke() override;
    // The store item of the offer in the parameters; null (logged) when the offer is incomplete.
    pf::Value _convertedParams() const;
};
