#pragma once
// The reverse geocoder places use for their address lookup. By default each lookup gets a fresh
// platform ReverseGeocoder; tests install a factory that hands out fakes.
#include "platform/core/Location.h"
#include "platform/system/Geocoder.h"

#include <functional>
#include <memory>

namespace tarvo {

class TRReverseGeocoding {
public:
    // Placemarks and no error, or an error (an empty list without error counts as a failure to
    // the caller). Delivered later, on the GUI thread.
    using Completion = ReverseGeocoder::Completion;
    using Factory = std::function<std::shared_ptr<TRReverseGeocoding>()>;

    virtual ~TRReverseGeocoding() = default;
    virtual void reverseGeocodeLocation(const Location& location, Completion completion) = 0;
    // Whether a lookup now can give names; false while the towns are still being read (the first
    // moments after the start).
    virtual bool hasNames() const { return true; }
    // Runs `ready` on the GUI thread once lookups can give names (reading the towns if need be).
    virtual void whenNamesReady(std::function<void()> ready) { ready(); }
    // The address at once, on the calling thread, while answersAtOnce() (the platform geocoder;
    // others may answer whenever they can): a place found before the first frame carries its name
    // into it. nullptr when the lookup must go through reverseGeocodeLocation.
    virtual std::shared_ptr<Placemark> placemarkAtOnce(const Location&) { return nullptr; }

    // While set, the platform geocoder answers placemarkAtOnce, waiting for the towns if they are
    // still being read (a few milliseconds from the start): the start sets it until its first frame
    // is out. Otherwise lookups complete later, on the GUI thread.
    static void setAnswersAtOnce(bool atOnce);
    static bool answersAtOnce();

    // A freshly made geocoder from the installed factory (the platform one by default).
    static std::shared_ptr<TRReverseGeocoding> make();
    // Installs a factory; an empty one goes back to the platform geocoder.
    static void setFactory(Factory factory);
};

} // namespace tarvo
