#pragma once

// What the agent asks of the screen showing a sender's presentation while a video session plays
// over it: suspended, it lets the player screen cover it without reporting a user stop.
class HNOlventSuspendablePresentation {
public:
    virtual void suspend() = 0;
    virtual void resume() = 0;

protected:
    ~HNOlventSuspendablePresentation() = default;
};
