#pragma once
// Adopted by the module screens that run tutorial steps of their own: the menu's tutorial restart
// asks the camera screen to start its first step.
namespace tarvo {

class WalkthroughHandling {
public:
    virtual ~WalkthroughHandling() = default;
    virtual void handleWalkthrough() = 0;
};

} // namespace tarvo
