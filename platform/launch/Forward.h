#pragma once

namespace pf {

class LaunchEvents;
class LaunchOnDemand;

}  // namespace pf
