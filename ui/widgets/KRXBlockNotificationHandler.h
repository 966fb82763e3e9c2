#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

namespace pf {
class Notification;
}

// Calls its closure for each notification it observes on the default centre. Without a closure
// notifications are ignored; a released handler observes nothing more. Main thread.
class KRXBlockNotificationHandler final : public pf::Object {
public:
    using Block = std::function<void(pf::Notification* notification)>;

    KRXBlockNotificationHandler() = default;
    // A null sender means any; may be called for several names.
    void startObservingNotificationNameObject(const std::string& name, const pf::Object* sender);
    void stopObservingAll();
    bool isListening() const { return _listening; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

private:
    ~KRXBlockNotificationHandler() override;
    void _notification(pf::Notification* notification);

    bool _listening = false;
    Block _block;
};
