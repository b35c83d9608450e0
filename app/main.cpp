/*
 * Entry point: sets start-time allocator settings, then returns runTarvo's exit code.
 */
#include "app/AllocatorSettings.h"
#include "app/TarvoApplication.h"

int main(int argc, char** argv) {
    tarvo::useStartAllocatorSettings();
    return tarvo::runTarvo(argc, argv);
}
