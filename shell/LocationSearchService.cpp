/*
 * Supplies the default search service, which wraps the platform's completer and place search, and
 * a factory hook that make consults first. The factory lives in a function-local static, so
 * setFactory affects every later make call.
 */
#include "shell/LocationSearchService.h"

namespace tarvo {

namespace {

// The gazetteer search of the platform.
class GazetteerSearchService : public LocationSearchService {
public:
    void setCompleterHandlers(ResultsHandler results, ErrorHandler failure) override {
        completer_.setOnResults(std::move(results));
        completer_.setOnError(std::move(failure));
    }

    void setQueryFragment(const std::string& fragment) override { completer_.setQueryFragment(fragment); }

    void startSearch(const Request& request, SearchCompletion completion) override {
        // A chosen completion takes precedence over the typed text; the text is used only when no
        // row is set.
        auto search = request.completion ? std::make_unique<PlaceSearch>(*request.completion)
                                         : std::make_unique<PlaceSearch>(request.naturalLanguageQuery);
        search->startWithCompletionHandler(std::move(completion));
        // Searches are few per screen; they are kept until the service goes away.
        searches_.push_back(std::move(search));
    }

private:
    PlaceSearchCompleter completer_;
    // Grows by one entry for each search, and nothing removes an entry before the service is
    // destroyed.
    std::vector<std::unique_ptr<PlaceSearch>> searches_;
};

LocationSearchService::Factory& installedFactory() {
    static LocationSearchService::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<LocationSearchService> LocationSearchService::make() {
    // An empty factory, or one that returns null, falls through to the gazetteer service.
    if (const auto& factory = installedFactory())
        if (auto service = factory())
            return service;
    return std::make_unique<GazetteerSearchService>();
}

void LocationSearchService::setFactory(Factory factory) { installedFactory() = std::move(factory); }

} // namespace tarvo
