/*
 * Holds fakes and a fixture shared by the services tests. FakeGeocoding installs a factory, so
 * every geocoder built while it lives records its requests in one list that the test answers by
 * index; holdNames() can also defer name-readiness callbacks until namesArrive(). TempDir gives
 * each test its own scratch folder, and RecordedAlerts captures alerts in place of the shared
 * presenter. SettingsServiceTest builds a settings manager on two stores in a TempDir and records
 * every notice name the manager posts.
 */
#pragma once
// Fakes and fixtures shared by the services tests.
#include "platform/system/AlertPresenter.h"
#include "platform/system/Placemark.h"
#include "services/TRGeocoding.h"
#include "services/TRSettingsManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::testing {

// Every reverse-geocoding request made by places while installed; the test answers them.
class FakeGeocoding {
public:
    // answered lets answer() catch a second reply to the same request.
    struct Request {
        Location location;
        TRReverseGeocoding::Completion completion;
        bool answered = false;
    };

    // The lambda captures copies of the shared pointers, so every geocoder the factory makes
    // shares one request list and one name state with this fake.
    FakeGeocoding() {
        auto requests = requests_;
        auto names = names_;
        TRReverseGeocoding::setFactory([requests, names] { return std::make_shared<Geocoder>(requests, names); });
    }
    // Installing an empty factory undoes the constructor's installation.
    ~FakeGeocoding() { TRReverseGeocoding::setFactory({}); }
    FakeGeocoding(const FakeGeocoding&) = delete;
    FakeGeocoding& operator=(const FakeGeocoding&) = delete;

    std::size_t count() const { return requests_->size(); }
    // at() throws std::out_of_range for an index that was never requested.
    Request& request(std::size_t i) { return requests_->at(i); }
    const Request& request(std::size_t i) const { return requests_->at(i); }
    // Needs at least one recorded request.
    Request& last() { return requests_->back(); }

    void succeed(std::size_t i, std::shared_ptr<Placemark> placemark) {
        answer(i,
               placemark ? std::vector<std::shared_ptr<Placemark>>{placemark}
                         : std::vector<std::shared_ptr<Placemark>>{},
               std::nullopt);
    }
    void fail(std::size_t i) { answer(i, {}, PlatformError{kGeocoderErrorDomain, GeocoderErrorNoResult, "none"}); }
    // In a void function, ASSERT_FALSE returns early, so a doubly answered request never runs its
    // completion again. The completion is moved out first because it may start a new lookup, and
    // that push_back can reallocate the vector that holds it.
    void answer(std::size_t i, std::vector<std::shared_ptr<Placemark>> placemarks, std::optional<PlatformError> error) {
        Request& r = request(i);
        ASSERT_FALSE(r.answered) << "request " << i << " answered twice";
        r.answered = true;
        auto completion = std::move(r.completion);
        completion(std::move(placemarks), std::move(error));
    }
    // With no requests, count() - 1 wraps to the largest size_t, and at() then throws.
    void succeedLast(std::shared_ptr<Placemark> placemark) { succeed(count() - 1, std::move(placemark)); }
    void failLast() { fail(count() - 1); }

    // As while the towns are still being read: lookups cannot give names until namesArrive().
    void holdNames() { names_->held = true; }
    // The waiting list is moved out before the callbacks run, so a callback that queues again
    // lands in a fresh list. The callbacks run in the order they were registered.
    void namesArrive() {
        names_->held = false;
        auto waiting = std::move(names_->waiting);
        for (auto& ready : waiting)
            ready();
    }

private:
    struct Names {
        bool held = false;
        std::vector<std::function<void()>> waiting;
    };

    class Geocoder : public TRReverseGeocoding {
    public:
        Geocoder(std::shared_ptr<std::vector<Request>> requests, std::shared_ptr<Names> names)
            : requests_(std::move(requests)), names_(std::move(names)) {}
        void reverseGeocodeLocation(const Location& location, Completion completion) override {
            requests_->push_back(Request{location, std::move(completion)});
        }
        bool hasNames() const override { return !names_->held; }
        // When names are not held, the callback runs at once, inside this call.
        void whenNamesReady(std::function<void()> ready) override {
            if (names_->held)
                names_->waiting.push_back(std::move(ready));
            else
                ready();
        }

    private:
        std::shared_ptr<std::vector<Request>> requests_;
        std::shared_ptr<Names> names_;
    };

    std::shared_ptr<std::vector<Request>> requests_ = std::make_shared<std::vector<Request>>();
    std::shared_ptr<Names> names_ = std::make_shared<Names>();
};

// A placemark at a coordinate with a locality and, optionally, a zone.
inline std::shared_ptr<Placemark> makePlacemark(double latitude, double longitude, std::optional<std::string> locality,
                                                std::optional<std::string> zone = std::nullopt) {
    auto p = std::make_shared<Placemark>(Location(latitude, longitude));
    p->locality = std::move(locality);
    // No zone leaves timeZone as Placemark sets it by default.
    if (zone)
        p->timeZone = TimeZone::named(*zone);
    return p;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        // The static counter separates TempDirs within one process, and the process id separates
        // test processes running at the same time, giving folders such as tarvo-services-<pid>-1
        // and then -2.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tarvo-services-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Removing first clears any folder left behind by an earlier process with the same id.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Installs a recording alert presenter for the life of the object.
class RecordedAlerts {
public:
    RecordedAlerts() : presenter_(std::make_shared<RecordingAlertPresenter>()) {
        AlertPresenter::setShared(presenter_);
    }
    // Clearing the shared presenter keeps later code from reporting into a presenter whose owner
    // is gone.
    ~RecordedAlerts() { AlertPresenter::setShared(nullptr); }
    RecordedAlerts(const RecordedAlerts&) = delete;
    RecordedAlerts& operator=(const RecordedAlerts&) = delete;

    std::vector<Alert>& alerts() { return presenter_->alerts; }
    RecordingAlertPresenter& presenter() { return *presenter_; }
    // The titles of the alerts shown so far ("" for an alert without a title), then forgets them.
    std::vector<std::string> takeTitles() {
        std::vector<std::string> titles;
        for (const auto& a : presenter_->alerts)
            titles.push_back(a.title.value_or(""));
        // Clearing means the next call returns only alerts shown after this one.
        presenter_->alerts.clear();
        return titles;
    }

private:
    std::shared_ptr<RecordingAlertPresenter> presenter_;
};

// A preference service on two stores of its own in a fresh folder, every notice it posts recorded.
class SettingsServiceTest : public ::testing::Test {
protected:
    // Members are built in declaration order, not in the order of this list, so dir_ exists before
    // the stores are given paths inside it, and settings_ is built after the stores and the center
    // it takes.
    SettingsServiceTest()
        : standard_(standardFile()), group_(dir_.path() / "group.plist"), settings_(standard_, group_, center_) {
        // The observer token is declared last, so it is destroyed first, before names_ and
        // center_, which its callback uses.
        notices_ = center_.addObserver("", [this](const Notification& n) { names_.push_back(n.name); });
    }
    std::filesystem::path standardFile() const { return dir_.path() / "preferences.plist"; }

    TempDir dir_;
    PreferenceStore standard_;
    PreferenceStore group_;
    NotificationCenter center_;
    TRSettingsManager settings_;
    std::vector<std::string> names_;
    ObservationToken notices_;
};

} // namespace tarvo::testing
