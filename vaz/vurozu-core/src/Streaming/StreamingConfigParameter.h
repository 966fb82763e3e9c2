#pragma once

#include "vaz/vurozu-core/src/Streaming/IAseConfigParameter.h"

#include <map>
#include <string>

namespace duzuraz::mediacontrol {

// The streaming parameters of one playback: those the service delivers as "streaming", read when
// made, plus what the media control sets for this playback alone (never stored).
class StreamingConfigParameter : public ase::IAseConfigParameter {
public:
    StreamingConfigParameter();

    std::string queryParameter(const std::string& name) const override;
    void setParameter(const std::string& name, const std::string& value) override;
    // Starts again from the service's current parameters; values only set here are gone.
    void refresh();

private:
    std::map<std::string, std::string> parameters_;
};

}  // namespace duzuraz::mediacontrol
