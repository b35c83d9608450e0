// Loads the video codec module the way the program does and says where from: prints "loaded" (and
// the module's encoder) or "missing: <why>". The capture tests run it from copies in other folders.
#include "platform/recording/VideoCodecModule.h"
#include <cstdio>

int main() {
    std::string error;
    const tarvo::VideoCodecModule* module = tarvo::loadVideoCodecModule(&error);
    if (!module) {
        std::printf("missing: %s\n", error.c_str());
        return 1;
    }
    std::printf("loaded %s\n", module->defaultCodecName().c_str());
    return 0;
}
