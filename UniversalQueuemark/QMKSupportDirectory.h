#pragma once

#include <string>

// The folder of the watch-list client's files, the same for the whole process. Not created here:
// writers create it (private to the box's user) when they first write.
const std::string& QMKSupportDirectoryPath();
