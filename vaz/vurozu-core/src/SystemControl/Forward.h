#pragma once

namespace duzuraz::systemcontrol {
class SystemControl;
class SystemControlRegistry;
}  // namespace duzuraz::systemcontrol
