#pragma once
// What the place search screen asks of a search service: text completions while the user types,
// and a search by a chosen completion or by free text. The platform gazetteer search serves by
// default; tests install a factory that hands out fakes.
#include "platform/system/Geocoder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

class LocationSearchService {
public:
    using Completions = std::vector<PlaceSearchCompletion>;
    using ResultsHandler = std::function<void(const Completions&)>;
    using ErrorHandler = std::function<void(const PlatformError&)>;
    // Placemarks (best match first) or an error, once, later, on the GUI thread.
    using SearchCompletion = PlaceSearch::Completion;

    struct Request {
        std::optional<PlaceSearchCompletion> completion; // a chosen row
        std::string naturalLanguageQuery;                // the typed text, when no row was chosen
    };

    virtual ~LocationSearchService() = default;

    // The completer: results and failures of the latest fragment, later, on the GUI thread.
    virtual void setCompleterHandlers(ResultsHandler results, ErrorHandler failure) = 0;
    virtual void setQueryFragment(const std::string& fragment) = 0;
    // Starts a search; the service keeps it running until its completion has run.
    virtual void startSearch(const Request& request, SearchCompletion completion) = 0;

    using Factory = std::function<std::unique_ptr<LocationSearchService>()>;
    // A new service from the installed factory (the gazetteer search by default).
    static std::unique_ptr<LocationSearchService> make();
    // Installs a factory; an empty one goes back to the gazetteer search.
    static void setFactory(Factory factory);
};

} // namespace tarvo
