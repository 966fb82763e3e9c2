#pragma once

namespace vimmera {

// The photo-sharing service: its stored-account class, its endpoint, image domain and
// application key from the root's settings, and the program's monitor. Without a valid key the
// client makes no URL, so nothing is sent.
void installInternetPhotoServices();

}  // namespace vimmera
