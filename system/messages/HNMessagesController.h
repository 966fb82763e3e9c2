#pragma once

#include "platform/services/KRXBackgroundTask.h"
#include "system/messages/KRXMessageServiceDelegate.h"

inline constexpr const char* kHNConferenceRoomShroudLabel = "CRDModeShroudController";

// Paces the message service and shows what it delivers. As a background task it starts delivery
// whenever the box sits idle in the main interface (no conference-room display, no player, no
// screen saver, no what's-new application) and pauses it when background work must stop. A
// message of one entry is shown as a pop-up with OK, one of several as a full-screen grid with
// Continue; Menu or Select closes it and tells the service the user saw it.
class HNMessagesController final : public KRXBackgroundTask, public KRXMessageServiceDelegate {
public:
    // Made and registered with the background tasks on first use, as the service's delegate.
    static pf::Ref<HNMessagesController> sharedInstance();
    // Main thread. Tests make controllers of their own for a service of their own.
    explicit HNMessagesController(pf::Ref<KRXMessageService> service);

    // Starts delivery when the box is idle; the result means nothing to the scheduler.
    bool perform() override;
    void stop() override;

    void messageServiceDidReceiveMessageUserSawMessageBlock(KRXMessageService& service,
                                                            const pf::Ref<KRXMessage>& message,
                                                            UserSawMessageBlock userSawMessage) override;
    void messageServiceDidReceiveURLBaseUserSawMessageBlock(KRXMessageService& service, const std::string& urlBase,
                                                            UserSawMessageBlock userSawMessage) override;

private:
    ~HNMessagesController() override;

    bool boxIsIdle() const;

    const pf::Ref<KRXMessageService> _service;
};
