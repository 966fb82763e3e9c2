#pragma once

namespace vimmera {

// The cloud photo screens and the built-in photo sets: the sets behind the settings' seam (the
// screen saver, the photo choosers and the merchants find the nature set where nothing was
// chosen), and the cloud photo channel's root screen behind its merchant's slot.
void installCloudPhotoServices();

}  // namespace vimmera
