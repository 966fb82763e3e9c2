#include "platform/graphics/GraphicsClock.h"

#include <atomic>
#include <chrono>

namespace pf {

static std::atomic<GraphicsNowFunction> nowFunction{nullptr};

double graphicsNow() {
    if (GraphicsNowFunction function = nowFunction.load()) return function();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void setGraphicsNowFunction(GraphicsNowFunction function) { nowFunction = function; }

}  // namespace pf
