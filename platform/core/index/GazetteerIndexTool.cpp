// Makes the places index the program reads at start (gazetteer.bin) from GeoNames' three text
// files, as the build does:
//   tarvo_gazetteer_index <folder of cities15000.txt, admin1Codes.txt, countryInfo.txt> <index file>
// Fails (exit 1) when a file is missing or unreadable, or when the index written does not read back
// to the same places.
#include "platform/core/Gazetteer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <GeoNames folder> <index file>\n", argv[0]);
        return 2;
    }
    const tarvo::Gazetteer text(argv[1]);
    if (!text.error().empty() || text.isEmpty()) {
        std::fprintf(stderr, "tarvo_gazetteer_index: %s\n", text.error().c_str());
        return 1;
    }
    std::string error;
    if (!text.writeIndex(argv[2], error)) {
        std::fprintf(stderr, "tarvo_gazetteer_index: %s\n", error.c_str());
        return 1;
    }
    const tarvo::Gazetteer index = tarvo::Gazetteer::fromIndex(argv[2]);
    if (!index.error().empty() || index.size() != text.size()) {
        std::fprintf(stderr, "tarvo_gazetteer_index: %s does not read back: %s\n", argv[2], index.error().c_str());
        return 1;
    }
    return 0;
}
