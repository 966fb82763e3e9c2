#pragma once

#include <string>

// The folder of the watch-list client's files, the same for the whole process. Not created here:
// writers create it (private to the box's user) when they first write.
const std::string& QMKSupportDirectoryPath();

// Tests, each under a box root of its own: the next call resolves the folder again, under the
// root in place then. A path handed out before stays as it was for whoever still holds it.
void QMKForgetSupportDirectoryPathForTesting();
