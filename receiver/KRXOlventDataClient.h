#pragma once

#include "platform/services/KRXDataClient.h"

// The small library that owns the data items a sender's store items become. It holds nothing
// itself: it is connected from the start and answers every property but media availability,
// which the box cannot know for a sender's item.
class KRXOlventDataClient final : public KRXDataClient {
public:
    static constexpr uint32_t kClientType = 128;

    // One per process, connected.
    static pf::Ref<KRXOlventDataClient> olventDataClient();

    KRXOlventDataClient();
    bool supportsProperty(const std::string& property) const override;

protected:
    void concreteDataClientConnect() override;

private:
    ~KRXOlventDataClient() override = default;
};
