#pragma once
// Modules: parts of the program whose libraries would cost every start (FFmpeg, Qt Multimedia, Qt
// Network, exiv2) are built as shared modules beside the executable and loaded on first use, so the
// `tarvo` binary links none of those libraries. A module exports one C entry point that returns its
// table of functions; the table starts with an `int version` that the program checks, so a stale module
// is refused. Modules are never unloaded (objects they made, and threads they started, may live until
// the process ends).
//
// A module is looked for in $TARVO_MODULE_DIR only when that is set (tests and benchmarks point it at
// the build tree), else next to the executable and in the installed library folder (<libdir>/tarvo,
// relative to the executable, then as installed). No build folder is compiled in: whoever could make that
// folder would run code in the user's session. For the same reason a module is loaded only from an
// absolute folder, and only when the folder and the module's file (not a symbolic link) belong to this
// user or root and nobody else may write them; both are checked on the open folder and file before
// anything of the library runs (its constructors run as it loads).
#include <filesystem>
#include <mutex>
#include <string>

namespace tarvo {

// The variable that names the one folder modules are loaded from.
inline constexpr const char* kModuleFolderVariable = "TARVO_MODULE_DIR";

// One module: its file, its entry point, what it is for (the start of the message when it cannot be
// loaded, as in "The video encoder cannot be loaded: ...") and the check of its table.
class LoadableModule {
public:
    struct Description {
        const char* fileName;   // e.g. "libtarvo_video_encoder.so"
        const char* entryPoint; // extern "C" const Table* entryPoint()
        const char* feature;    // e.g. "The video encoder"
        const char* kind;       // e.g. "video codec module", in "<file> is not a <kind>."
        // Whether the table is of the version and shape this program expects.
        bool (*fits)(const void* table);
    };

    explicit LoadableModule(Description description) : description_(description) {}
    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // Loads the module once (later calls return the same table); null with `error` when it is missing,
    // cannot be loaded or is of another version (a failed load is tried again on the next call).
    // Thread-safe.
    const void* load(std::string* error);
    // Loads the module from `file` only, instead of searching (empty: search again); for tests of a
    // missing or broken module. The same checks of owner and mode apply.
    void setFile(const std::filesystem::path& file);
    const Description& description() const { return description_; }

private:
    const Description description_;
    std::mutex mutex_;
    const void* loaded_ = nullptr;
    std::filesystem::path fileOverride_;
    std::filesystem::path overrideLoaded_; // the override last loaded, and its table
    const void* overrideTable_ = nullptr;
};

// A LoadableModule whose table is a `Table` (a struct starting with `int version`, checked against
// `Table::kVersion`, whose other members are function pointers that must all be set: `Table::complete`).
template <class Table> class ModuleOf {
public:
    ModuleOf(const char* fileName, const char* entryPoint, const char* feature, const char* kind)
        : module_({fileName, entryPoint, feature, kind, &fits}) {}
    const Table* load(std::string* error) { return static_cast<const Table*>(module_.load(error)); }
    void setFile(const std::filesystem::path& file) { module_.setFile(file); }
    const char* fileName() const { return module_.description().fileName; }

private:
    static bool fits(const void* table) {
        const auto* t = static_cast<const Table*>(table);
        return t->version == Table::kVersion && t->complete();
    }
    LoadableModule module_;
};

} // namespace tarvo
