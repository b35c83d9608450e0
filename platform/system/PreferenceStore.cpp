/*
 * Keeps preferences as a property-list dictionary in memory, backed by one binary file; registered
 * defaults answer only for keys that are not stored. Each change is merged into the file's current
 * content under a lock file, so processes sharing the file keep each other's keys, and keys found
 * changed by others are told to observers too. Writes can be held and flushed later, and outside
 * edits come in through reload or a file watcher. An unreadable file is renamed aside at the next
 * write, and observers are called only after the internal mutex is released.
 */
#include "platform/system/PreferenceStore.h"

#include "platform/system/AlertPresenter.h"
#include "platform/system/FileUtilities.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QtGlobal>

#include <cmath>
#include <sys/stat.h>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace tarvo {

namespace {

// 16u << 20 is 16 MiB, the most readWholeFile is asked to read.
constexpr std::size_t kMaxPreferenceFileBytes = 16u << 20;

struct KeyObserver {
    std::string key;
    std::function<void(const std::string&)> fn;
    // Every key observer hears every changed key and passes on only its own.
    void operator()(const std::string& changedKey) const {
        if (changedKey == key)
            fn(changedKey);
    }
};

// Turns a floating value into an integer. NaN and infinities give 0, and values at or beyond ±2^63
// saturate (1e19 gives INT64_MAX). Everything else truncates, so -2.7 gives -2.
std::int64_t clampToInt64(double v) {
    if (!std::isfinite(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    // -2^63 is representable, so returning min for it matches what the cast would give.
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v); // truncates toward zero
}

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
// Created lazily by standard() and sharedGroup(), and cleared only by resetSharedForTesting.
std::unique_ptr<PreferenceStore>& standardSlot() {
    static std::unique_ptr<PreferenceStore> s;
    return s;
}
std::unique_ptr<PreferenceStore>& groupSlot() {
    static std::unique_ptr<PreferenceStore> s;
    return s;
}

} // namespace

struct PreferenceStore::Impl {
    std::filesystem::path path;
    mutable std::mutex mutex;
    PropertyDictionary stored;
    PropertyDictionary defaults;
    bool fileIsCorrupt = false; // the file on disk could not be read; keep it aside at the next write
    std::string lastError;
    std::optional<std::string> unsaved; // a save failed since the last change was told
    detail::ObserverList<KeyObserver> observers;
    std::unique_ptr<QFileSystemWatcher> watcher;
    using Change = std::pair<std::string, std::optional<PropertyValue>>; // a value, or nullopt: removed
    // While true, changes update stored in memory and queue in held instead of being written to
    // the file.
    bool holding = false;
    std::vector<Change> held; // in the order they were made

    // Reads the file into `out`. Missing file: empty, no error. Returns false for a corrupt file.
    bool readFile(PropertyDictionary& out, std::string& error) const {
        // Cleared first so that every failure path leaves out empty.
        out.clear();
        std::error_code ec;
        // If exists itself fails (ec set), the file is treated as missing.
        if (!std::filesystem::exists(path, ec))
            return true;
        auto bytes = readWholeFile(path, kMaxPreferenceFileBytes, &error);
        if (!bytes)
            return false;
        // A zero-length file counts as corrupt, not as empty preferences.
        if (bytes->empty()) {
            error = "empty preference file";
            return false;
        }
        std::string parseError;
        auto value = parsePropertyList(*bytes, &parseError);
        if (!value) {
            error = parseError;
            return false;
        }
        auto dict = value->get<PropertyDictionary>();
        if (!dict) {
            error = "preference file does not hold a dictionary";
            return false;
        }
        out = std::move(*dict);
        return true;
    }

    // On failure the store starts empty but marks the file corrupt, so the next save renames it
    // aside instead of writing over it.
    void load() {
        std::string error;
        PropertyDictionary loaded;
        if (readFile(loaded, error)) {
            stored = std::move(loaded);
            fileIsCorrupt = false;
            lastError.clear();
        } else {
            stored.clear();
            fileIsCorrupt = true;
            lastError = error;
            qWarning("tarvo: preference file %s could not be read (%s); starting with empty preferences",
                     path.string().c_str(), error.c_str());
        }
    }

    // Writes `stored` to the file. Caller holds the mutex.
    void save() {
        std::string error;
        // The whole stored dictionary is encoded on every save, in binary form.
        auto bytes = serializePropertyList(PropertyValue(stored), PropertyListFormat::Binary, &error);
        if (!bytes) {
            // An encoding failure leaves the file untouched and sets only lastError, not unsaved.
            lastError = error;
            qWarning("tarvo: preferences could not be encoded: %s", error.c_str());
            return;
        }
        if (fileIsCorrupt) {
            // Keep the unreadable file for inspection rather than losing it silently.
            std::error_code ec;
            std::filesystem::path aside = path;
            aside += ".corrupt";
            // Errors from the rename are swallowed through ec, and the flag is cleared whether or
            // not the rename succeeded.
            std::filesystem::rename(path, aside, ec);
            fileIsCorrupt = false;
        }
        // A failed write also goes into unsaved, so that change or writeHeld can report it once.
        if (!writeFileAtomically(path, *bytes, &error)) {
            lastError = error;
            unsaved = error;
            qWarning("tarvo: preferences could not be saved to %s: %s", path.string().c_str(), error.c_str());
            return;
        }
        lastError.clear();
    }

    // A change: stored and saved, then its observers and those of keys other programs changed are
    // told. A save that failed is said once on screen (after the lock is let go).
    void change(const std::string& key, const std::optional<PropertyValue>& value) {
        // outside collects keys other processes changed, and failed holds a save error. Both are
        // acted on only after the lock is released, so observers and the alert can call back into
        // the store.
        std::vector<std::string> outside;
        std::optional<std::string> failed;
        {
            std::lock_guard lock(mutex);
            // While holding, the value goes into stored at once so reads see it, but the file is
            // not touched.
            if (holding) {
                apply(stored, key, value);
                held.emplace_back(key, value);
            } else {
                outside = saveChanges({{key, value}});
                // Taking unsaved clears it, so one failed save leads to one alert.
                failed = std::exchange(unsaved, std::nullopt);
            }
        }
        if (failed)
            tellNotSaved(*failed);
        for (const auto& changed : outside)
            observers.notify(changed);
        // The changed key itself is told last, and it is told even when the write is held.
        observers.notify(key);
    }

    // Without it the user would find the tutorial again at every start and every setting undone,
    // with only a line on stderr to say why.
    void tellNotSaved(const std::string& error) const {
        // The message names the folder rather than the file.
        const std::string folder = path.parent_path().string();
        Alert alert;
        alert.title = "Settings Not Saved";
        alert.message = "Tarvo could not save its settings in the folder " + folder + " (" + error +
                        "). Until that folder can be written, changes such as a finished tutorial last only until "
                        "Tarvo closes.";
        alert.addAction("Okay", AlertActionStyle::Cancel);
        AlertPresenter::presentOnce("preferences not saved: " + folder, std::move(alert));
    }

    // A present value is inserted or replaced; nullopt erases the key, and erasing an absent key
    // does nothing.
    static void apply(PropertyDictionary& to, const std::string& key, const std::optional<PropertyValue>& value) {
        if (value)
            to.insert_or_assign(key, *value);
        else
            to.erase(key);
    }

    // Saves what was held and writes at once from then on; tells the keys other programs changed
    // meanwhile, and a failed save.
    void writeHeld() {
        std::vector<std::string> outside;
        std::optional<std::string> failed;
        {
            std::lock_guard lock(mutex);
            // Holding ends even when nothing was held, so later changes are written at once.
            holding = false;
            if (held.empty())
                return;
            // Held changes are replayed in order, so the last one for a key wins. For example, set
            // a=1, remove a, then set a=2 leaves a=2.
            outside = saveChanges(std::exchange(held, {}));
            failed = std::exchange(unsaved, std::nullopt);
        }
        if (failed)
            tellNotSaved(*failed);
        for (const auto& changed : outside)
            observers.notify(changed);
    }

    // Writes changes (values, or nullopt for removals) on top of the file's current content, under
    // the file's advisory lock, so that writers in several processes never lose each other's keys.
    // `stored` becomes the merged content. Returns the other keys whose value differs from what this
    // store held (changes made by other programs). Caller holds the mutex.
    std::vector<std::string> saveChanges(const std::vector<Change>& changes) {
        std::error_code ec;
        const auto folder = path.parent_path();
        // The folder must exist before the lock file, which sits beside the preference file.
        if (!folder.empty())
            makePrivateFolder(folder);
        std::filesystem::path lockPath = path;
        lockPath += ".lock";
        // The lock lasts until this function returns, which covers the read, the merge and save().
        FileLock lock(lockPath);
        // Starts from stored, so when the file is known to be corrupt this process's own values
        // are the base.
        PropertyDictionary merged = stored;
        if (!fileIsCorrupt) {
            PropertyDictionary current;
            std::string error;
            if (readFile(current, error)) {
                merged = std::move(current);
            } else {
                fileIsCorrupt = true; // set aside by save()
                qWarning("tarvo: preference file %s could not be read before writing (%s); keeping it aside",
                         path.string().c_str(), error.c_str());
            }
        }
        // Keys in this batch are left out of the returned list because the caller tells them
        // itself.
        std::set<std::string> own;
        for (const auto& [key, value] : changes) {
            apply(merged, key, value);
            own.insert(key);
        }
        std::vector<std::string> changed;
        // Example: stored {a:1,b:2}, file {a:1,b:3,c:4}, changes {a:5}. The merge gives
        // {a:5,b:3,c:4}, and b and c are reported, but a is not because it is this batch's own
        // key.
        for (const auto& [k, v] : merged) {
            auto it = stored.find(k);
            if (!own.count(k) && (it == stored.end() || !(it->second == v)))
                changed.push_back(k);
        }
        // Keys another process removed are in stored but missing from merged. For example, stored
        // {d:1} against a file without d reports d.
        for (const auto& [k, v] : stored)
            if (!own.count(k) && !merged.count(k))
                changed.push_back(k);
        stored = std::move(merged);
        // save() runs while the file lock is still held.
        save();
        return changed;
    }

    std::optional<PropertyValue> lookup(const std::string& key) const {
        std::lock_guard lock(mutex);
        // Stored values shadow defaults, and defaults are never written to the file.
        if (auto it = stored.find(key); it != stored.end())
            return it->second;
        if (auto it = defaults.find(key); it != defaults.end())
            return it->second;
        return std::nullopt;
    }
};

PreferenceStore& PreferenceStore::standard() {
    std::lock_guard lock(sharedMutex());
    auto& slot = standardSlot();
    // The path is fixed on first use, so later changes to the environment do not move it.
    if (!slot)
        slot = std::make_unique<PreferenceStore>(configDirectory() / "preferences.plist");
    return *slot;
}

PreferenceStore& PreferenceStore::sharedGroup() {
    std::lock_guard lock(sharedMutex());
    auto& slot = groupSlot();
    if (!slot)
        slot = std::make_unique<PreferenceStore>(configDirectory() / "group.preferences.plist");
    return *slot;
}

void PreferenceStore::resetSharedForTesting() {
    std::lock_guard lock(sharedMutex());
    // Destroying the stores writes any held changes, and references obtained earlier no longer
    // refer to a live store.
    standardSlot().reset();
    groupSlot().reset();
}

std::filesystem::path PreferenceStore::configDirectory() {
    // TARVO_CONFIG_HOME is used as given, even when relative. XDG_CONFIG_HOME is used only when
    // absolute; otherwise the home default applies.
    if (const char* own = std::getenv("TARVO_CONFIG_HOME"); own && *own)
        return std::filesystem::path(own);
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "tarvo";
    return homeDirectory() / ".config" / "tarvo";
}

PreferenceStore::PreferenceStore(std::filesystem::path file) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(file);
    // Leftover temporary files next to the path are cleared before the first load.
    removeStaleTemporaryFiles(impl_->path);
    std::lock_guard lock(impl_->mutex);
    impl_->load();
}

PreferenceStore::~PreferenceStore() {
    // What was held is saved (no one is left to be told of a failure).
    std::lock_guard lock(impl_->mutex);
    // Held changes are merged and saved, but observers are not told of the outside changes this
    // finds.
    if (!impl_->held.empty())
        impl_->saveChanges(impl_->held);
}

void PreferenceStore::holdWrites() {
    std::lock_guard lock(impl_->mutex);
    impl_->holding = true;
}

void PreferenceStore::writeHeldChanges() { impl_->writeHeld(); }

const std::filesystem::path& PreferenceStore::path() const { return impl_->path; }

void PreferenceStore::registerDefaults(const PropertyDictionary& defaults) {
    std::lock_guard lock(impl_->mutex);
    // A later registration replaces an earlier default for the same key, and other defaults stay.
    for (const auto& [key, value] : defaults)
        impl_->defaults.insert_or_assign(key, value);
}

std::optional<PropertyValue> PreferenceStore::objectForKey(const std::string& key) const { return impl_->lookup(key); }

bool PreferenceStore::boolForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    // A missing key and a value asBool cannot read both give false.
    return v ? v->asBool().value_or(false) : false;
}

std::int64_t PreferenceStore::integerForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    if (!v)
        return 0;
    // Stored integers come back exactly; only other numbers go through clampToInt64, so 3.9 gives
    // 3.
    if (auto i = v->get<std::int64_t>())
        return *i;
    auto n = v->asNumber();
    return n ? clampToInt64(*n) : 0;
}

double PreferenceStore::doubleForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    if (!v)
        return 0.0;
    return v->asNumber().value_or(0.0);
}

std::optional<std::string> PreferenceStore::stringForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    if (!v)
        return std::nullopt;
    if (auto s = v->get<std::string>())
        return *s;
    if (auto i = v->get<std::int64_t>())
        return std::to_string(*i);
    // Doubles are printed with 17 significant digits so the text reads back as the same double;
    // for example, 0.1 gives 0.10000000000000001.
    if (auto d = v->get<double>()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return std::string(buf);
    }
    // Values of any other kind give no string.
    return std::nullopt;
}

std::optional<PropertyData> PreferenceStore::dataForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    if (!v)
        return std::nullopt;
    // A value of another type gives nullopt, the same as a missing key.
    if (auto d = v->get<PropertyData>())
        return *d;
    return std::nullopt;
}

std::optional<PropertyArray> PreferenceStore::arrayForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    if (!v)
        return std::nullopt;
    if (auto a = v->get<PropertyArray>())
        return *a;
    return std::nullopt;
}

std::optional<PropertyDictionary> PreferenceStore::dictionaryForKey(const std::string& key) const {
    auto v = impl_->lookup(key);
    if (!v)
        return std::nullopt;
    if (auto d = v->get<PropertyDictionary>())
        return *d;
    return std::nullopt;
}

PropertyDictionary PreferenceStore::dictionaryRepresentation() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy of the stored values only, without the registered defaults.
    return impl_->stored;
}

void PreferenceStore::setObject(const std::string& key, PropertyValue value) { impl_->change(key, std::move(value)); }

void PreferenceStore::setBool(const std::string& key, bool value) { setObject(key, PropertyValue(value)); }
void PreferenceStore::setInteger(const std::string& key, std::int64_t value) {
    setObject(key, PropertyValue(static_cast<long long>(value)));
}
void PreferenceStore::setDouble(const std::string& key, double value) { setObject(key, PropertyValue(value)); }
void PreferenceStore::setString(const std::string& key, const std::string& value) {
    setObject(key, PropertyValue(value));
}
void PreferenceStore::setData(const std::string& key, const PropertyData& value) {
    setObject(key, PropertyValue(value));
}

// A removal is a change carrying nullopt, so it is merged, saved and told just like a set.
void PreferenceStore::removeObjectForKey(const std::string& key) { impl_->change(key, std::nullopt); }

std::vector<std::string> PreferenceStore::reload() {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(impl_->mutex);
        PropertyDictionary before = impl_->stored;
        PropertyDictionary loaded;
        std::string error;
        if (!impl_->readFile(loaded, error)) {
            // Keep what this process holds; the unreadable file is set aside at the next write.
            impl_->fileIsCorrupt = true;
            impl_->lastError = error;
            qWarning("tarvo: preference file %s could not be re-read (%s); keeping current values",
                     impl_->path.string().c_str(), error.c_str());
            // Returns no keys and tells no observers; stored keeps this process's values.
            return {};
        }
        // what this store holds and has not saved yet stays on top of the file's content
        for (const auto& [key, value] : impl_->held)
            Impl::apply(loaded, key, value);
        // Held changes were laid over loaded first, so values set while holding survive a reload
        // even though the file lacks them.
        impl_->stored = std::move(loaded);
        impl_->fileIsCorrupt = false;
        // Both passes compare with the values held before the reload, so a held key is reported
        // only if its value really changed.
        for (const auto& [key, value] : impl_->stored) {
            auto it = before.find(key);
            if (it == before.end() || !(it->second == value))
                changed.push_back(key);
        }
        for (const auto& [key, value] : before)
            if (!impl_->stored.count(key))
                changed.push_back(key);
    }
    // Observers are told after the mutex is released, once for each changed key.
    for (const auto& key : changed)
        impl_->observers.notify(key);
    return changed;
}

bool PreferenceStore::startWatchingForOutsideChanges() {
    // The watcher reports through Qt signals, so nothing is watched without an application object.
    if (!QCoreApplication::instance())
        return false;
    // A second call keeps the existing watcher and reports success.
    if (impl_->watcher)
        return true;
    // Writers replace the file by renaming over it, so the folder is watched as well as the file.
    makePrivateFolder(impl_->path.parent_path());
    impl_->watcher = std::make_unique<QFileSystemWatcher>();
    // After the file is replaced it may drop out of the watch list, so it is added again whenever
    // it exists and is not being watched.
    auto rewatch = [this] {
        const QString file = QString::fromStdString(impl_->path.string());
        if (std::filesystem::exists(impl_->path) && !impl_->watcher->files().contains(file))
            impl_->watcher->addPath(file);
    };
    impl_->watcher->addPath(QString::fromStdString(impl_->path.parent_path().string()));
    rewatch();
    auto changed = [this, rewatch] {
        rewatch();
        // Every file or folder signal leads to a full reload. Since reload reports only keys whose
        // value differs, unrelated folder changes tell nobody.
        reload();
    };
    // The watcher is the context object, so these connections end when the store's watcher is
    // destroyed.
    QObject::connect(impl_->watcher.get(), &QFileSystemWatcher::fileChanged, impl_->watcher.get(), changed);
    QObject::connect(impl_->watcher.get(), &QFileSystemWatcher::directoryChanged, impl_->watcher.get(), changed);
    return true;
}

ObservationToken PreferenceStore::observeKey(const std::string& key, std::function<void(const std::string&)> observer) {
    // A null observer gets an inactive token.
    if (!observer)
        return {};
    // The observer runs on whichever thread made the change, the reload or the held write.
    return impl_->observers.add(KeyObserver{key, std::move(observer)});
}

std::string PreferenceStore::lastError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastError;
}

} // namespace tarvo
