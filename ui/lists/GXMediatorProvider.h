#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class GXControl;
class GXControlMediator;

namespace pf {
class Notification;
}

// A provider over an ordered list of mediators whose data are the active ones only: switching a
// mediator on or off adds or takes away its row, and the list showing it follows the notices.
// It is its own control factory: a mediator's row is its control.
class GXMediatorProvider : public pf::Object, public GXProvider, public GXControlFactory {
public:
    GXMediatorProvider() = default;
    explicit GXMediatorProvider(std::vector<pf::Ref<GXControlMediator>> mediators);
    static pf::Ref<GXMediatorProvider> provider();
    static pf::Ref<GXMediatorProvider> providerWithMediator(pf::Ref<GXControlMediator> mediator);
    static pf::Ref<GXMediatorProvider> providerWithMediators(std::vector<pf::Ref<GXControlMediator>> mediators);
    static pf::Ref<GXMediatorProvider> providerWithMediatorArray(std::vector<pf::Ref<GXControlMediator>> mediators);
    static pf::Ref<GXMediatorProvider> providerWithControlIdentifier(pf::Ref<GXControl> control,
                                                                     std::optional<std::string> identifier);
    // Each control wrapped in a mediator without identifier.
    static pf::Ref<GXMediatorProvider> providerWithControls(std::vector<pf::Ref<GXControl>> controls);
    static pf::Ref<GXMediatorProvider> providerWithControlArray(std::vector<pf::Ref<GXControl>> controls);
    // Stops at the first control without identifier, which is not added.
    static pf::Ref<GXMediatorProvider> providerWithControlsAndIdentifiers(
        std::vector<std::pair<pf::Ref<GXControl>, std::optional<std::string>>> pairs);

    const std::vector<pf::Ref<GXControlMediator>>& mediators() const { return _mediators; }
    const std::vector<pf::Ref<GXControlMediator>>& activeMediators() const { return _activeMediators; }
    void addMediator(pf::Ref<GXControlMediator> mediator);
    // Just after `existing`, or at the end when it is not in the list.
    void insertMediatorAfter(pf::Ref<GXControlMediator> mediator, const GXControlMediator* existing);
    // Just before `existing`, or at the start when it is not in the list.
    void insertMediatorBefore(pf::Ref<GXControlMediator> mediator, const GXControlMediator* existing);
    void removeMediator(const GXControlMediator* mediator);
    // Active or not.
    GXControlMediator* mediatorWithIdentifier(const std::string& identifier) const;

    int32_t dataCount() const override { return int32_t(_activeMediators.size()); }
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;

protected:
    ~GXMediatorProvider() override;

private:
    void observeMediator(const GXControlMediator* mediator, bool observe);
    void _insertMediatorAtIndex(pf::Ref<GXControlMediator> mediator, size_t index);
    size_t activePositionOf(size_t index) const;
    void postDataSetChanged();
    void _mediatorActiveStateChanged(pf::Notification* notification);
    void _mediatorControlChanged(pf::Notification* notification);

    std::vector<pf::Ref<GXControlMediator>> _activeMediators;
    std::vector<pf::Ref<GXControlMediator>> _mediators;
};
