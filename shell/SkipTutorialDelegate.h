#pragma once
// Adopted by the screens whose tutorial step can be showing when the user skips the tutorial.
namespace tarvo {

class SkipTutorialDelegate {
public:
    virtual ~SkipTutorialDelegate() = default;
    virtual void skipTutorial() = 0;
};

} // namespace tarvo
