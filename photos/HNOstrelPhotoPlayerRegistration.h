#pragma once

// Makes the slideshow player the player manager's player of every photo type.
void HNOstrelPhotoPlayerRegisterWithPlayerManager();
