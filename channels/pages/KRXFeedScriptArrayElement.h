#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The pages "scriptRunner" and "scriptView": the scripts they run, in order.
class KRXFeedScriptArrayElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedScriptArrayElement, KRXFeedRootElement)

    const std::vector<std::string>& scriptURLs() const { return _scriptURLs; }
    void setScriptURLs(std::vector<std::string> value) { _scriptURLs = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::vector<std::string> _scriptURLs;
};
