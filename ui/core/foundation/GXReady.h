#pragma once

// Posted by a control that adopts GXReady once it has become ready; the object is the control.
inline constexpr const char* GXReadyNotification = "GXReadyNotification";

// A control that needs to prepare something (its images, say) before it is worth showing. Whoever
// shows it asks it to get ready and waits for GXReadyNotification when it is not ready yet.
class GXReady {
public:
    // Starts preparing what the control needs.
    virtual void getReady() = 0;
    // True once the control is prepared.
    virtual bool isReady() const = 0;

protected:
    ~GXReady() = default;
};
