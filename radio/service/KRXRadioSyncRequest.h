#pragma once

#include "platform/radio/RadioRequests.h"

class KRXRadioDataClient;

// The radio framework's synchronisation with the box's settings: clean tracks only while explicit
// content is not allowed, no artwork. An account the service refuses opts the client out.
class KRXRadioSyncRequest final : public RadioSyncRequest {
public:
    explicit KRXRadioSyncRequest(const pf::Ref<KRXRadioDataClient>& client);
    void startWithCompletionHandler(Handler handler) override;
    // A synchronisation the box started on its own rather than for the user.
    bool isAutomaticUpdate() const { return _automatic; }
    void setIsAutomaticUpdate(bool automatic) { _automatic = automatic; }

private:
    const pf::Weak<KRXRadioDataClient> _client;
    bool _automatic = false;
};
