#include "services/TRGeocoding.h"

#include "platform/system/MainThread.h"

#include <atomic>
#include <mutex>

namespace tarvo {
namespace {

// The platform geocoder. It is kept alive by its own request and let go on the GUI thread after
// the completion has run, so the request is never cut short by the caller dropping it.
class PlatformReverseGeocoding : public TRReverseGeocoding,
                                 public std::enable_shared_from_this<PlatformReverseGeocoding> {
public:
    void reverseGeocodeLocation(const Location& location, Completion completion) override {
        auto self = shared_from_this();
        geocoder_.reverseGeocodeLocation(
            location, [self, completion = std::move(completion)](std::vector<std::shared_ptr<Placemark>> placemarks,
                                                                 std::optional<PlatformError> error) mutable {
                if (completion)
                    completion(std::move(placemarks), std::move(error));
                runOnMainThread([keep = std::move(self)] {});
            });
    }

    bool hasNames() const override { return geocodingGazetteerIsReady(); }

    void whenNamesReady(std::function<void()> ready) override { whenGeocodingGazetteerReady(std::move(ready)); }

    // The nearest town is a look-up of microseconds once the towns are read. The program starts
    // reading them at once (a few milliseconds from the index): a place found before they are in
    // (the first fix, before the first frame) waits for them, as it waits for the zone grid, so
    // that the first frame names it.
    std::shared_ptr<Placemark> placemarkAtOnce(const Location& location) override {
        if (!answersAtOnce())
            return nullptr;
        auto placemarks = ReverseGeocoder::placemarksForLocation(location);
        return placemarks.empty() ? nullptr : std::move(placemarks.front());
    }

private:
    ReverseGeocoder geocoder_;
};

std::atomic<bool> atOnce{false};

struct FactoryState {
    std::mutex mutex;
    TRReverseGeocoding::Factory factory;
};

FactoryState& factoryState() {
    static FactoryState state;
    return state;
}

} // namespace

std::shared_ptr<TRReverseGeocoding> TRReverseGeocoding::make() {
    Factory factory;
    {
        auto& state = factoryState();
        std::lock_guard lock(state.mutex);
        factory = state.factory;
    }
    if (factory)
        if (auto geocoder = factory())
            return geocoder;
    return std::make_shared<PlatformReverseGeocoding>();
}

void TRReverseGeocoding::setAnswersAtOnce(bool answers) { atOnce.store(answers); }

bool TRReverseGeocoding::answersAtOnce() { return atOnce.load(); }

void TRReverseGeocoding::setFactory(Factory factory) {
    auto& state = factoryState();
    std::lock_guard lock(state.mutex);
    state.factory = std::move(factory);
}

} // namespace tarvo
