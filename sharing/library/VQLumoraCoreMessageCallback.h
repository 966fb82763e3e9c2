#pragma once

struct LMAppNotification;

// The media core's one callback into the shell, registered by VQLumoraContext: turns each record
// (valid only during the call) into notifications, a modal dialog or a call into the component
// that owns the matter, and releases the values the record hands over. Main thread, except the
// remote-prompt kind, which arrives on the poster's thread and is posted on the main thread.
void VQLumoraCoreMessageCallback(LMAppNotification* notification);
