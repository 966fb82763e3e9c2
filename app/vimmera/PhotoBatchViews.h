#pragma once

// Gives the channel pages the photo feature's batch views and comment badges.
void installPhotoBatchViews();
