#pragma once

// The Lanshare manager's handle lives with the data-client model, where the photo feature can
// reach it too.
#include "platform/services/KRXLNSManagerInterface.h"
