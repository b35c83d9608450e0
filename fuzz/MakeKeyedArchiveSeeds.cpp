// Writes valid keyed archives (binary and XML) as the fuzzer's seed corpus:
//   tarvo_fuzz_make_seeds <folder>
#include "FuzzRecord.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace tarvo;
using tarvo::fuzz::FuzzRecord;

// Archives each of the three roots in binary and in XML, giving six files such as full.bplist and
// minimal.xml. The program exits 2 on a wrong argument count and 1 as soon as any archive fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    // An existing folder is accepted; a failure to create it throws, since no error_code overload
    // is used.
    std::filesystem::create_directories(folder);

    auto paris = std::make_shared<Placemark>(Location({48.8566, 2.3522}, 35.0, 5.0, 3.0, Instant(1.7e9)));
    paris->name = paris->locality = "Paris";
    paris->administrativeArea = "Île-de-France";
    paris->country = "France";
    paris->ISOcountryCode = "FR";
    paris->timeZone = TimeZone::named("Europe/Paris");
    paris->formattedAddressLines = {"Paris", "Île-de-France", "France"};

    FuzzRecord full;
    full.placemark = paris;
    full.clLocation = paris->location;
    full.placemarkStatus = 1;
    full.nickname = "Home";
    full.notes = "Balcony faces west";
    full.weight = 0.5;
    full.flag = true;
    full.blob = PropertyData{1, 2, 3};
    full.when = Instant(1.6e9);
    full.extra =
        PropertyValue(PropertyDictionary{{"list", PropertyValue(PropertyArray{PropertyValue(1), PropertyValue("a")})}});
    full.child = std::make_shared<FuzzRecord>();
    // Because both records point at the same placemark object, the seed holds one placemark
    // reached from two places.
    full.child->placemark = paris; // shared

    FuzzRecord minimal;
    // All other fields keep their defaults: empty optionals, null pointers, zero and false.
    minimal.clLocation = Location(-33.8688, 151.2093);

    struct Seed {
        const char* name;
        const Codable* root;
        bool secure;
    };
    // The full and placemark seeds are written in secure mode and the minimal one in lenient mode,
    // so the corpus holds archives for both modes the fuzzer reads.
    const Seed seeds[] = {{"full", &full, true}, {"minimal", &minimal, false}, {"placemark", paris.get(), true}};
    int written = 0;
    for (const auto& seed : seeds) {
        for (auto format : {PropertyListFormat::Binary, PropertyListFormat::XML}) {
            auto data = KeyedArchiver::archivedDataWithRootObject(*seed.root, seed.secure, nullptr, format);
            // Files already written stay in the folder when a later archive fails.
            if (!data)
                return 1;
            const auto file =
                folder / (std::string(seed.name) + (format == PropertyListFormat::Binary ? ".bplist" : ".xml"));
            // Binary mode writes the bytes unchanged; the result of the write is not checked.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
            ++written;
        }
    }
    std::printf("%d seeds written to %s\n", written, folder.c_str());
    return 0;
}
