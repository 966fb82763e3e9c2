#pragma once

// What makes the controls of a provider's data for the list, grid or shelf asking. The providers
// give it its operations; a provider without one leaves its requester's own controls.
class GXControlFactory {
public:
    virtual ~GXControlFactory() = default;
};
