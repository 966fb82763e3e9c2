#pragma once

namespace duzuraz::zado {

// Receives the events of control-protocol transactions on behalf of the library's user. The
// control protocol gives it its operations; the core only passes it along.
class IZadoHandler {
public:
    virtual ~IZadoHandler() = default;
};

}  // namespace duzuraz::zado
