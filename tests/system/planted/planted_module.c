// A library planted where modules are looked for: its constructor, which runs as soon as the library
// is loaded, leaves a file at $TARVO_PLANTED_MARKER. Its entry point answers no table.
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void planted(void)
{
    const char* marker = getenv("TARVO_PLANTED_MARKER");
    FILE* file = marker ? fopen(marker, "w") : NULL;
    if (file)
        fclose(file);
}

const void* tarvo_planted_module(void)
{
    return NULL;
}
