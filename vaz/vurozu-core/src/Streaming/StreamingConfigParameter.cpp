#include "vaz/vurozu-core/src/Streaming/StreamingConfigParameter.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include <memory>

namespace duzuraz::mediacontrol {

StreamingConfigParameter::StreamingConfigParameter() { refresh(); }

std::string StreamingConfigParameter::queryParameter(const std::string& name) const {
    auto found = parameters_.find(name);
    return found == parameters_.end() ? std::string() : found->second;
}

void StreamingConfigParameter::setParameter(const std::string& name, const std::string& value) {
    parameters_[name] = value;
}

void StreamingConfigParameter::refresh() {
    // Before the library has its system data there are no service parameters to start from.
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    parameters_ = data ? data->serviceParameters("streaming") : std::map<std::string, std::string>();
}

}  // namespace duzuraz::mediacontrol
