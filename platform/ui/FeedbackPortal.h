#pragma once
// The feedback portal: where users send ideas and questions. This is its configuration and the
// style sheet its screens are drawn with; the screens themselves are opened from the side menu.
#include <QColor>
#include <QFont>
#include <QImage>
#include <optional>
#include <string>

namespace tarvo {

struct FeedbackPortalConfiguration {
    std::string site;    // the portal's address
    std::string forumId; // the product's forum on that site
    bool showKnowledgeBase = true;
    bool showForum = true;
};

struct FeedbackPortalStyleSheet {
    QImage navigationBarBackgroundImage; // null: the bar paints its background colour
    QColor navigationBarBackgroundColor;
    QColor navigationBarTintColor; // bar buttons
    QColor navigationBarTextColor; // title
    bool navigationBarTranslucent = true;
    QFont navigationBarFont;
    QColor tintColor; // controls inside the portal's screens
};

class FeedbackPortal {
public:
    // Takes the configuration the portal's screens use from now on.
    static void initialize(const FeedbackPortalConfiguration& configuration);
    // nullopt until initialize has run (or after clearConfiguration).
    static std::optional<FeedbackPortalConfiguration> configuration();
    // Back to "not set up" (the settings no longer give a site); the style sheet stays.
    static void clearConfiguration();

    static void setStyleSheet(const FeedbackPortalStyleSheet& styleSheet);
    static FeedbackPortalStyleSheet styleSheet();

    // The portal's screens are shown in place (pushed in the side menu's front) rather than modally.
    static bool presentsModally();
    static void setPresentsModally(bool modal);

    // Back to "never initialised" (tests).
    static void resetForTesting();
};

} // namespace tarvo
