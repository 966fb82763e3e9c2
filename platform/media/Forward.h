#pragma once

namespace pf {
class AudioServices;
}  // namespace pf
