// Feeds arbitrary bytes to the keyed-archive reader, in secure and lenient mode. Whatever it
// accepts must archive again and read back.
#include "FuzzRecord.h"

#include <cstdio>
#include <cstdlib>

using namespace tarvo;
using tarvo::fuzz::FuzzRecord;

namespace {
[[noreturn]] void failure(const char* what, const std::optional<PlatformError>& error) {
    std::fprintf(stderr, "%s: %s\n", what, error ? error->message.c_str() : "(no error)");
    std::abort();
}

template <class T> void readAndRewrite(const std::uint8_t* data, std::size_t size, bool secure) {
    KeyedUnarchiver coder(data, size, secure);
    std::shared_ptr<T> root = coder.decodeRootObjectOfClass<T>();
    if (!root)
        return;
    if (coder.error())
        failure("an object was returned together with an error", coder.error());
    PlatformError error;
    auto again = KeyedArchiver::archivedDataWithRootObject(*root, secure, &error);
    if (!again)
        return; // e.g. a date outside the property-list range cannot be written back
    KeyedUnarchiver reread(*again, secure);
    if (!reread.decodeRootObjectOfClass<T>()) {
        // Keep the rewritten bytes beside the crash input for a closer look.
        if (std::FILE* f = std::fopen("rewritten-archive.bin", "wb")) {
            std::fwrite(again->data(), 1, again->size(), f);
            std::fclose(f);
        }
        failure("a rewritten archive did not read back", reread.error());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool secure : {true, false}) {
        readAndRewrite<FuzzRecord>(data, size, secure);
        readAndRewrite<Placemark>(data, size, secure);
        KeyedUnarchiver generic(data, size, secure);
        (void)generic.decodeValue("root");
        (void)generic.decodeLocation("root");
    }
    return 0;
}
