#pragma once
// The world's populated places (GeoNames "cities15000": every place of 15000 people or more), with
// their country and first-level region names, for reverse geocoding, place search and time zones.
// Plain C++ on ICU. Read once, either from GeoNames' three tab-separated files or from the index
// made of them at build time (gazetteer.bin, checked whole before use); the bytes are read into
// memory, never mapped, so a file changed or cut short on disk leaves the places as they were read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// One place. Its texts are views into the gazetteer's copy of its files (the country and region
// names into that copy too: one per country or region): they stay valid as
// long as the Gazetteer object that gave the place (it may be moved), and no longer. Copy what must
// outlive it. Nothing here owns memory, so all the places are one allocation.
struct Place {
    std::string_view name;                // UTF-8, as the place calls itself ("Zürich")
    std::string_view asciiName;           // plain ASCII ("Zurich")
    std::string_view alternateNamesField; // other names and spellings, any script, comma-separated
    std::string_view featureCode;         // "PPL", "PPLA", "PPLC" (capital) ...
    std::string_view countryCode;         // ISO 3166 alpha-2 ("FR")
    std::string_view countryName;         // "France"; empty when the country file lacks it
    std::string_view admin1Code;          // "11"
    std::string_view admin1Name;          // "Île-de-France"; empty when unknown
    std::string_view timeZoneId;          // Olson identifier ("Europe/Paris"); may be empty
    double latitude = 0.0;                // degrees, north positive
    double longitude = 0.0;               // degrees, east positive
    std::int64_t population = 0;
    std::optional<int> elevation; // metres, surveyed; often unknown
    std::optional<int> dem;       // metres, from the terrain model; unknown over sea
    std::uint32_t geonameId = 0;

    // The surveyed elevation when known, else the terrain model's.
    std::optional<int> bestElevation() const { return elevation ? elevation : dem; }
    // The other names one by one, empty ones left out (views into alternateNamesField). They are
    // kept as one text: most are only read to build the search index.
    std::vector<std::string_view> alternateNames() const;
};

struct NearestPlace {
    const Place* place = nullptr; // owned by the gazetteer
    double distance = 0.0;        // great-circle distance in metres
};

struct PlaceMatch {
    enum class Quality { Exact = 0, Prefix = 1, WordPrefix = 2, Substring = 3 };
    const Place* place = nullptr; // owned by the gazetteer
    Quality quality = Quality::Substring;
};

class Gazetteer {
public:
    static constexpr const char* kCitiesFile = "cities15000.txt";
    static constexpr const char* kAdmin1File = "admin1Codes.txt";
    static constexpr const char* kCountryFile = "countryInfo.txt";
    static constexpr const char* kDirectoryVariable = "TARVO_GAZETTEER_DIR";
    static constexpr const char* kIndexFileName = "gazetteer.bin";
    static constexpr const char* kIndexVariable = "TARVO_GAZETTEER_FILE";

    // An empty gazetteer.
    Gazetteer();
    // Loads the three files from a directory. Malformed lines are skipped; a missing or unreadable
    // places file gives an empty gazetteer and error() says why (a missing country or region file
    // only leaves those names empty, and is reported too).
    explicit Gazetteer(const std::string& directory);
    ~Gazetteer();
    Gazetteer(Gazetteer&&) noexcept;
    Gazetteer& operator=(Gazetteer&&) noexcept;

    // Loads an index written by writeIndex(). A file that is not such an index, of another version
    // or byte order, or whose checksum or any reference does not hold, is refused whole: the
    // gazetteer is empty and error() says why.
    static Gazetteer fromIndex(const std::string& file);
    // Writes the places as an index for fromIndex(); false (and why in `error`) when it cannot.
    bool writeIndex(const std::string& file, std::string& error) const;

    // The process-wide gazetteer, loaded on first use (thread-safe): the text files of
    // $TARVO_GAZETTEER_DIR when that is set; else the index (defaultIndexFile()); when the index is
    // missing or refused, the text files of defaultDirectory() (and a message on stderr).
    static const Gazetteer& shared();
    static std::shared_ptr<const Gazetteer> sharedPointer(); // the same object, for owners
    static bool sharedIsLoaded();                            // without waiting: has it been read?
    static std::string defaultDirectory();                   // where the Debian package puts the files
    // $TARVO_GAZETTEER_FILE, else the first index that exists of: beside the program
    // (<exe>/../share/tarvo/), then under the install prefix.
    static std::string defaultIndexFile();

    bool isEmpty() const;
    std::size_t size() const;
    // Every place (an index's places are made as they are first asked for: this makes them all).
    std::span<const Place> places() const;
    // Empty when every file loaded; otherwise a readable account of what went wrong.
    const std::string& error() const;
    std::size_t skippedLines() const; // malformed lines left out

    // The place closest to a coordinate; nullopt for an empty gazetteer or an invalid coordinate
    // (NaN, latitude outside [-90, 90], longitude outside [-180, 180]).
    std::optional<NearestPlace> nearest(double latitude, double longitude) const;
    // The same, but nullopt when no place lies within maxDistance metres (faster far from places).
    std::optional<NearestPlace> nearest(double latitude, double longitude, double maxDistance) const;

    // The city a section of a city (GeoNames' feature code PPLX: "Mitte", "Kreuzberg") lies in: the
    // most populous place of its country and region within kSectionCityRadius, not itself a section,
    // more populous than it and with the same district codes where that place has them. nullptr for
    // other places and for a section no city is found for.
    const Place* cityOf(const Place& place) const;
    static constexpr double kSectionCityRadius = 30000.0; // metres

    // Places whose name, ASCII name or an alternate name matches the text, ignoring case and accents;
    // best match first (exact, then prefix, then the start of a later word, then anywhere), then the
    // most populous. The text index is built on the first search (thread-safe).
    std::vector<PlaceMatch> search(std::string_view text, std::size_t limit = 10) const;

    // The form names are compared in: lower case, accents and other marks removed, a few letters
    // spelt out ("ß" -> "ss", "ø" -> "o"), surrounding white space trimmed.
    static std::string foldForSearch(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarvo
