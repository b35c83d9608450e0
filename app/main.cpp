#include "app/TarvoApplication.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(M_ARENA_MAX)
    // Pictures of megabytes come and go (map tiles, photos, layers of the screen at ratio 2): blocks
    // of a quarter mebibyte and more are mapped and given back on their own, freed memory at the top
    // of the heap goes back to the system early, and two arenas serve every thread, so what was
    // freed is not kept on top of what is in use (the high-water mark of a tour of every module at
    // ratio 2 falls from about 160 to about 130 MiB). Set before any thread starts.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    return tarvo::runTarvo(argc, argv);
}
