#pragma once

namespace duzuraz {

// A registration worker as the bridge holds it. Its operations come with the control protocol's
// registration.
class IRegister {
public:
    virtual ~IRegister() = default;
};

}  // namespace duzuraz
