#pragma once

#include "platform/base/Object.h"

#include <vector>

class GXControl;

// Reveals the cells of a container that loads on demand, in one transaction. Forced, the cells
// stop waiting for their content and show what they have; otherwise they are only told that
// they may show. Controls that do not load on demand are passed over.
void GXDisplayContainerCells(const std::vector<pf::Ref<GXControl>>& controls, bool force);
