#pragma once

#include "platform/base/Error.h"

#include <optional>
#include <string>

// The conference-room display's background photo: one file in the shell's cache folder,
// "CRDBackground." and the extension of the picture it was copied from. Its path sits in a
// preference anyone who can write the preferences can change, so a stored path counts only
// when it is that file: nothing else is ever shown or deleted for it. Main thread.
class KRXOlventCRDModeBackgroundFile {
public:
    enum class State {
        none,     // no path stored
        foreign,  // a path that is not the background file: treated as none, never touched
        missing,  // the background file's path, but no such file
        present,  // the background file, a regular file in the cache folder
    };

    // What the stored path stands for; `path`, when given, receives it for missing and present.
    static State stateOfStoredPath(const std::optional<std::string>& stored, std::string* path = nullptr);
    // The background file's path for a picture's extension; "" for an extension that is not
    // letters and digits only.
    static std::string pathForExtension(const std::string& extension);
    // Copies the picture at `source` to the background file of its extension through a
    // temporary file beside it, renamed over it: the file there before stays whole until the
    // copy is complete. The destination path, or "" with the error.
    static std::string installCopyOf(const std::string& source, pf::Ref<pf::Error>* error);
    // Deletes the file a stored path names when it is the background file; false otherwise.
    static bool removeStoredFile(const std::optional<std::string>& stored);
};
