/*
 * Builds places from a fix, a placemark or an archive, and keeps each place's address lookup
 * going. geocode asks a freshly made TRReverseGeocoding for an answer at once; failing that, it
 * waits for the town names; failing that, it starts a request whose completion stores the first
 * placemark or falls back to cachedPlacemark_. refreshPlacemark sets that fallback before looking
 * up again, so a failed relookup keeps the address the place already had. Each place must be held
 * by std::shared_ptr before geocode runs, because geocode takes weak_from_this and
 * shared_from_this; the factories make the place with make_shared first.
 */
#include "services/TRLocation.h"

#include "services/TRGeocoding.h"
#include "services/TRNumberText.h"

#include "platform/core/TimeZoneLookup.h"

namespace tarvo {

namespace {

std::string coordinatePair(const Location& location, const char* separator) {
    return formatCoordinate6(location.latitude()) + separator + formatCoordinate6(location.longitude());
}

bool hasText(const std::optional<std::string>& text) { return text.has_value(); }

// `text` cut after `characters` characters (UTF-8 code points), never inside one.
std::string boundedText(std::string text, std::size_t characters) {
    // Only lead bytes are counted, and the text is cut just before the lead byte of character
    // number `characters`, counting from zero. For "héllo" and 2, h and é are counted, the second
    // byte of é is skipped, and the cut falls before the first l, leaving "hé". Text no longer
    // than the limit comes back whole.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // a continuation byte
        if (count++ == characters) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// A placemark of the spot's time zone and nothing else; null when no zone can be given.
std::shared_ptr<Placemark> zoneOnlyPlacemark(const Location& location) {
    // Returns null both when there is no shared lookup and when the lookup knows no zone for the
    // spot.
    const auto lookup = TimeZoneLookup::shared();
    auto zone = lookup ? lookup->timeZoneForCoordinate(location.latitude(), location.longitude()) : std::nullopt;
    if (!zone)
        return nullptr;
    auto placemark = std::make_shared<Placemark>(location);
    placemark->timeZone = std::move(zone);
    return placemark;
}

// True for a placemark that names nothing (the zone-only one of a place found before the towns were
// read, or a spot at sea): such a place is looked up again when it is read back.
bool namesNothing(const Placemark& placemark) {
    return !placemark.name && !placemark.locality && placemark.formattedAddressLines.empty();
}

} // namespace

// Digits are read left to right as one decimal number, skipping signs and points. If each
// coordinate has six decimals, latitude 12.5 and longitude -3.25 give 12500000 and 3250000, so the
// result is 125000003250000.
std::uint64_t TRLocationHashForCoordinate(double latitude, double longitude) {
    const std::string text = formatFixed6(latitude) + formatFixed6(longitude);
    std::uint64_t value = 0;
    int digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            continue;
        // A valid coordinate gives at most 17 digits; stop before overflow on anything else.
        if (++digits > 19)
            break;
        // Nineteen digits are at most 9999999999999999999, which is below the largest uint64_t, so
        // this step cannot wrap.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

TRLocation::TRLocation(Token, const Location& location) : clLocation_(location) {}

std::shared_ptr<TRLocation> TRLocation::initWithCLLocation(const Location& location) {
    if (!location.coordinate().isValid())
        return nullptr;
    // geocode runs only after make_shared, because it needs shared_from_this.
    auto place = std::make_shared<TRLocation>(Token{}, location);
    place->geocode();
    return place;
}

std::shared_ptr<TRLocation> TRLocation::initWithPlacemark(std::shared_ptr<Placemark> placemark) {
    if (!placemark || !placemark->location.coordinate().isValid())
        return nullptr;
    auto place = std::make_shared<TRLocation>(Token{}, placemark->location);
    place->placemark_ = std::move(placemark);
    place->placemarkStatus_ = TRPlacemarkStatusFound;
    return place;
}

void TRLocation::geocode() {
    // Pending is set first, so observers see the lookup begin even when it ends within this call.
    setPlacemarkStatus(TRPlacemarkStatusPending);
    auto geocoder = TRReverseGeocoding::make();
    // An answer at once ends the lookup here, on the calling thread, and no completion follows.
    if (auto placemark = geocoder->placemarkAtOnce(clLocation_)) {
        setPlacemark(std::move(placemark));
        setPlacemarkStatus(TRPlacemarkStatusFound);
        return;
    }
    if (!geocoder->hasNames()) {
        // The towns are still being read (the first moments after the start): the place holds the
        // zone of its spot at once, from the zone boundaries, but stays pending (its lines "---", its
        // saved record looked up again) until the names are in; it is not "found" with no name.
        if (!placemark_)
            placemark_ = zoneOnlyPlacemark(clLocation_);
        // The pointer is weak, so waiting does not keep an otherwise unheld place alive. When the
        // names are ready, refreshPlacemark keeps the zone-only placemark as the fallback and
        // looks up again.
        std::weak_ptr<TRLocation> weak = weak_from_this();
        geocoder->whenNamesReady([weak] {
            if (auto self = weak.lock())
                self->refreshPlacemark();
        });
        return;
    }
    // The request holds the place until its completion has run.
    geocoder->reverseGeocodeLocation(
        clLocation_, [self = shared_from_this()](std::vector<std::shared_ptr<Placemark>> placemarks,
                                                 std::optional<PlatformError> error) {
            // An empty list is treated like an error. On failure the fallback is restored, and the
            // status becomes Found if there is one and Failed if not. In both branches the
            // placemark is set before the status, so status observers read the new placemark.
            std::shared_ptr<Placemark> first = placemarks.empty() ? nullptr : placemarks.front();
            if (error || !first) {
                self->setPlacemark(self->cachedPlacemark_);
                self->setPlacemarkStatus(self->placemark_ ? TRPlacemarkStatusFound : TRPlacemarkStatusFailed);
            } else {
                self->setPlacemark(std::move(first));
                self->setPlacemarkStatus(TRPlacemarkStatusFound);
            }
        });
}

void TRLocation::refreshPlacemark() {
    cachedPlacemark_ = placemark_;
    geocode();
}

void TRLocation::encodeWithCoder(KeyedArchiver& coder) const {
    // isSaved and isSimulated are not written; initWithCoder marks every place it reads as saved.
    coder.encodeObject(placemark_, TRLocationPlacemarkKey);
    coder.encodeLocation(clLocation_, TRLocationCLLocationKey);
    coder.encodeInteger(placemarkStatus_, TRLocationPlacemarkStatusKey);
    coder.encodeString(nickname_, TRLocationNicknameKey);
    coder.encodeString(notes_, TRLocationNotesKey);
}

std::shared_ptr<TRLocation> TRLocation::initWithCoder(KeyedUnarchiver& coder) {
    const std::optional<Location> fix = coder.decodeLocation(TRLocationCLLocationKey);
    if (coder.error())
        return nullptr;
    if (!fix || !fix->coordinate().isValid()) {
        coder.failWithError("a place needs a valid location fix");
        return nullptr;
    }
    std::shared_ptr<Placemark> placemark = coder.decodeObjectOfClass<Placemark>(TRLocationPlacemarkKey);
    const std::int64_t status = coder.decodeInteger(TRLocationPlacemarkStatusKey);
    std::optional<std::string> notes = coder.decodeString(TRLocationNotesKey);
    std::optional<std::string> nickname = coder.decodeString(TRLocationNicknameKey);
    if (coder.error())
        return nullptr;

    auto place = std::make_shared<TRLocation>(Token{}, *fix);
    place->placemark_ = std::move(placemark);
    // Values outside the known set are kept out of the record; such a place is looked up again.
    place->placemarkStatus_ = status == TRPlacemarkStatusFound    ? TRPlacemarkStatusFound
                              : status == TRPlacemarkStatusFailed ? TRPlacemarkStatusFailed
                                                                  : TRPlacemarkStatusPending;
    place->notes_ = std::move(notes);
    if (nickname)
        nickname = boundedText(std::move(*nickname), TRLocationMaxNicknameCharacters);
    place->nickname_ = std::move(nickname);
    // Only an absent nickname is replaced.
    if (!hasText(place->nickname_)) {
        if (place->placemark_ && place->placemark_->locality)
            place->nickname_ = *place->placemark_->locality;
        else
            place->nickname_ = "(" + coordinatePair(place->clLocation_, ", ") + ")";
    }
    place->isSaved_ = true;
    // The refresh keeps the stored placemark as the fallback, so a place that had one still ends
    // Found with it if the relookup fails.
    if (!place->placemark_ || place->placemarkStatus_ != TRPlacemarkStatusFound || namesNothing(*place->placemark_))
        place->refreshPlacemark();
    return place;
}

std::uint64_t TRLocation::hash() const {
    return TRLocationHashForCoordinate(clLocation_.latitude(), clLocation_.longitude());
}

std::string TRLocation::formattedAddress() const {
    if (placemark_ && !placemark_->formattedAddressLines.empty()) {
        const auto& lines = placemark_->formattedAddressLines;
        if (lines.size() == 1)
            return lines[0];
        if (lines.size() == 2)
            return lines[0] + "\n" + lines[1];
        // With three or more lines, the first two stand on lines of their own and the rest are
        // joined by ", ". For example, lines A, B, C, D give "A\nB\nC, D".
        std::string rest;
        for (std::size_t i = 2; i < lines.size(); ++i) {
            if (i > 2)
                rest += ", ";
            rest += lines[i];
        }
        return lines[0] + "\n" + lines[1] + "\n" + rest;
    }
    if (placemark_) {
        if (placemark_->name)
            return *placemark_->name;
        if (placemark_->subThoroughfare && placemark_->thoroughfare)
            return *placemark_->subThoroughfare + " " + *placemark_->thoroughfare;
        if (placemark_->thoroughfare)
            return *placemark_->thoroughfare;
        if (placemark_->subLocality)
            return *placemark_->subLocality;
    }
    return coordinatePair(clLocation_, ", ");
}

std::shared_ptr<TRLocation> TRLocation::copy() const {
    // The copy takes the placemark's own location, not clLocation_. A placemark with an invalid
    // coordinate falls through to a fresh place made from the fix.
    if (placemark_)
        if (auto place = initWithPlacemark(placemark_->copy()))
            return place;
    return initWithCLLocation(clLocation_);
}

std::optional<TimeZone> TRLocation::addressTimeZone() const {
    // A pending place holding only its zone-only placemark gives no zone here.
    if (placemarkStatus_ != TRPlacemarkStatusFound || !placemark_)
        return std::nullopt;
    return placemark_->timeZone;
}

void TRLocation::setPlacemarkStatus(TRPlacemarkStatus status) { statusHooks_.set(placemarkStatus_, status); }

void TRLocation::setNickname(std::optional<std::string> nickname) {
    nicknameHooks_.set(nickname_, std::move(nickname));
}

ObservationToken TRLocation::observePlacemarkStatus(StatusObserver observer, bool wantsPrior) {
    return statusHooks_.observe(std::move(observer), wantsPrior);
}

ObservationToken TRLocation::observeNickname(NicknameObserver observer, bool wantsPrior) {
    return nicknameHooks_.observe(std::move(observer), wantsPrior);
}

} // namespace tarvo
