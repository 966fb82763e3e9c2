#pragma once

#include "platform/base/Object.h"

struct LMPhotoLibrary;

// A parsed photo database of a computer, shared by whoever takes it from the notification that
// announced it: the media core's library is freed when the last holder lets go.
class VQLumoraPhotoDatabase final : public pf::Object {
public:
    // Takes ownership of the library.
    explicit VQLumoraPhotoDatabase(LMPhotoLibrary* library) : _library(library) {}
    LMPhotoLibrary* photoLibrary() const { return _library; }

private:
    ~VQLumoraPhotoDatabase() override;
    LMPhotoLibrary* const _library;
};
