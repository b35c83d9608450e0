#pragma once
// A key-value preference store kept as a property-list file, with a registration domain of
// defaults and per-key change hooks.
//
// Files live in the configuration folder (see configDirectory), mode 0600, written atomically on
// every change (temporary file, fsync, rename). A file that cannot be parsed loads as empty with a
// logged warning; it is left untouched until the next write, which first keeps it as
// "<file>.corrupt". Thread-safe.
#include "platform/system/NotificationCenter.h"
#include "platform/system/PropertyList.h"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class PreferenceStore {
public:
    // The application's standard store: <configDirectory>/preferences.plist.
    static PreferenceStore& standard();
    // The store shared with companion programs (the widget): <configDirectory>/group.preferences.plist.
    static PreferenceStore& sharedGroup();
    // Drops the two shared stores; the next call re-opens them from the current configDirectory.
    // Earlier references to them must not be used afterwards.
    static void resetSharedForTesting();
    // $TARVO_CONFIG_HOME when set (used as is), else $XDG_CONFIG_HOME/tarvo, else ~/.config/tarvo.
    static std::filesystem::path configDirectory();

    // A store backed by `file` (created on first write, with its folder).
    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    const std::filesystem::path& path() const;

    // Adds defaults read when a key has no stored value; never written to the file, never
    // overwrites a stored value. Later registrations replace earlier ones key by key.
    void registerDefaults(const PropertyDictionary& defaults);

    // Reads: the stored value, else the registered default, else "missing".
    std::optional<PropertyValue> objectForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;            // see PropertyValue::asBool; missing -> false
    std::int64_t integerForKey(const std::string& key) const; // number or numeric text, truncated; else 0
    double doubleForKey(const std::string& key) const;        // number or numeric text; else 0
    std::optional<std::string> stringForKey(const std::string& key) const; // text; numbers as text
    std::optional<PropertyData> dataForKey(const std::string& key) const;
    std::optional<PropertyArray> arrayForKey(const std::string& key) const;
    std::optional<PropertyDictionary> dictionaryForKey(const std::string& key) const;
    // Every stored key and value (not the registered defaults).
    PropertyDictionary dictionaryRepresentation() const;

    // Writes store the value and save the file at once, then tell the key's observers.
    void setObject(const std::string& key, PropertyValue value);
    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setData(const std::string& key, const PropertyData& value);
    void removeObjectForKey(const std::string& key);

    // Holds the writes from now on: values are stored and told at once but saved only when
    // writeHeldChanges() is called (or the store ends), together, in one write. For the program's
    // own bookkeeping before its first frame is out, when no change can be the user's.
    void holdWrites();
    // Saves what was held, merged with the file's current content, and writes at once from then on.
    void writeHeldChanges();

    // Re-reads the file (for changes made by another program) and tells the observers of every key
    // whose stored value changed. Returns those keys.
    std::vector<std::string> reload();

    // Watches the file for changes made by other programs (a settings page) and reloads it on the
    // GUI thread when it changes, telling the observers of the changed keys. Needs the Qt
    // application object; returns false without one. Stops with the store.
    bool startWatchingForOutsideChanges();

    // Observes writes to `key` (also writes of an equal value and removals), called after the store
    // holds the new value, on the writing thread. Ends with the token.
    [[nodiscard]] ObservationToken observeKey(const std::string& key,
                                              std::function<void(const std::string& key)> observer);

    // The message of the last failed load or save (empty after a success).
    std::string lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
