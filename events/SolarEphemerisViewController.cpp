/*
 * Builds and fills the sun's ephemeris page: a day-length readout beside a sun picture, one row
 * per day event with its reminder bell, and four season rows. Two constant tables drive it,
 * pairing each row's title and label name with member pointers into TRSolarEphemeris, so that
 * construction, labelling and formatting all walk the same index. computeRecord fills ephemeris_
 * for the page's place and event day through the sun object. updateRows then turns that record
 * into label texts, choosing a formatter by each event's kind. Without a place or a sun object the
 * record is a default TRSolarEphemeris and the day length shows the missing text.
 */
#include "events/SolarEphemerisViewController.h"

#include "events/EphemerisRows.h"
#include "events/EphemerisTexts.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TRColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneSolarEphemerisViewController, SolarEphemerisViewController);

namespace {

// Chooses the formatter in updateRows: Single is one time (or two when a later event is set),
// Morning and Evening are intervals, and Noon is a single time.
enum class EventKind { Single, Morning, Evening, Noon };

// One day-event row. Member pointers that a kind does not use are null: end and open are read only
// for Morning and Evening, and later only when it is set on a Single.
struct DayEvent {
    const char* title;
    const char* labelName;
    EventKind kind;
    TRSolarEphemeris::Event (TRSolarEphemeris::*at)() const;    // the event, or an interval's start
    TRSolarEphemeris::Event (TRSolarEphemeris::*end)() const;   // an interval's end
    bool (TRSolarEphemeris::*open)() const;                     // an interval that does not end
    TRSolarEphemeris::Event (TRSolarEphemeris::*later)() const; // a second event of the kind that day
};

// By reminder type, in the order of the day.
constexpr DayEvent kDayEvents[SolarEphemerisViewController::kEventCount] = {
    {"Astronomical Dawn", "astroDawnLabel", EventKind::Single, &TRSolarEphemeris::astronomicalDawn, nullptr, nullptr,
     nullptr},
    {"Nautical Dawn", "nauticalDawnLabel", EventKind::Single, &TRSolarEphemeris::nauticalDawn, nullptr, nullptr,
     nullptr},
    {"Civil Dawn", "civilDawnLabel", EventKind::Single, &TRSolarEphemeris::civilDawn, nullptr, nullptr, nullptr},
    {"Morning Blue Hour", "morningBlueHourLabel", EventKind::Morning, &TRSolarEphemeris::morningBlueHourStart,
     &TRSolarEphemeris::morningBlueHourEnd, &TRSolarEphemeris::morningBlueHourOpen, nullptr},
    {"Sunrise", "sunriseLabel", EventKind::Single, &TRSolarEphemeris::sunrise, nullptr, nullptr,
     &TRSolarEphemeris::laterSunrise},
    {"Morning Golden Hour", "morningGoldenHourLabel", EventKind::Morning, &TRSolarEphemeris::morningGoldenHourStart,
     &TRSolarEphemeris::morningGoldenHourEnd, &TRSolarEphemeris::morningGoldenHourOpen, nullptr},
    {"Solar Noon", "solarNoonLabel", EventKind::Noon, &TRSolarEphemeris::solarNoon, nullptr, nullptr, nullptr},
    {"Evening Golden Hour", "eveningGoldenHourLabel", EventKind::Evening, &TRSolarEphemeris::eveningGoldenHourStart,
     &TRSolarEphemeris::eveningGoldenHourEnd, &TRSolarEphemeris::eveningGoldenHourOpen, nullptr},
    {"Sunset", "sunsetLabel", EventKind::Single, &TRSolarEphemeris::sunset, nullptr, nullptr,
     &TRSolarEphemeris::laterSunset},
    {"Evening Blue Hour", "eveningBlueHourLabel", EventKind::Evening, &TRSolarEphemeris::eveningBlueHourStart,
     &TRSolarEphemeris::eveningBlueHourEnd, &TRSolarEphemeris::eveningBlueHourOpen, nullptr},
    {"Civil Dusk", "civilDuskLabel", EventKind::Single, &TRSolarEphemeris::civilDusk, nullptr, nullptr, nullptr},
    {"Nautical Dusk", "nauticalDuskLabel", EventKind::Single, &TRSolarEphemeris::nauticalDusk, nullptr, nullptr,
     nullptr},
    {"Astronomical Dusk", "astroDuskLabel", EventKind::Single, &TRSolarEphemeris::astronomicalDusk, nullptr, nullptr,
     nullptr},
};

// A season row: its date and time come from at, and color tints the row's accent, so both
// equinoxes share one colour.
struct Season {
    const char* title;
    const char* labelName;
    std::uint32_t color;
    TRSolarEphemeris::Event (TRSolarEphemeris::*at)() const;
};

constexpr Season kSeasons[4] = {
    {"March Equinox", "springEquinoxLabel", TRPalette::kEquinox, &TRSolarEphemeris::vernalEquinox},
    {"June Solstice", "summerSolsticeLabel", TRPalette::kJuneSolstice, &TRSolarEphemeris::summerSolstice},
    {"September Equinox", "autumnalEquinoxLabel", TRPalette::kEquinox, &TRSolarEphemeris::autumnalEquinox},
    {"December Solstice", "winterSolsticeLabel", TRPalette::kDecemberSolstice, &TRSolarEphemeris::winterSolstice},
};

} // namespace

// Every row is built once here; updateRows only changes label texts. Each kDayEvents index must
// therefore match both the reminder type given to makeBell and the slot in eventLabels_.
SolarEphemerisViewController::SolarEphemerisViewController(QWidget* parent)
    : EphemerisPageViewController(QStringLiteral("SolarEphemerisViewController"), "Solar_ephemeris_tapped_alerts",
                                  kImageCalendarBlue, parent) {
    // Widgets are parented to the widget that holds contentColumn(), the layout they are then
    // added to.
    QWidget* content = contentColumn()->parentWidget();

    // The sun and the day's length.
    auto* lengthColumn = new QVBoxLayout;
    lengthColumn->setSpacing(0);
    QLabel* caption = ephemerisrows::makeLabel(content, QString(), QStringLiteral("AvenirNext-Medium"), 14,
                                               colorWithHex(TRPalette::kMoon));
    caption->setText(QStringLiteral("Day Length"));
    dayLengthLabel_ = ephemerisrows::makeLabel(content, QStringLiteral("dayLengthLabel"),
                                               QStringLiteral("AvenirNextCondensed-Bold"), 32);
    // The stretches above and below centre the caption and the value vertically beside the
    // 60-point sun picture.
    lengthColumn->addStretch(1);
    lengthColumn->addWidget(caption);
    lengthColumn->addWidget(dayLengthLabel_);
    lengthColumn->addStretch(1);
    sunImageView_ = addPictureRow(QStringLiteral("dayLengthView"), QStringLiteral("sunImageView"), 60, lengthColumn);
    sunImageView_->setPixmap(AssetCatalog::pixmap(QString::fromLatin1(kImageSun), QSize(60, 60)));

    auto* events = new EphemerisPanel(content);
    events->setObjectName(QStringLiteral("eventsPanel"));
    // The loop index is the reminder type handed to makeBell, so reordering kDayEvents changes
    // which reminder each bell controls.
    for (int type = 0; type < kEventCount; ++type) {
        const DayEvent& event = kDayEvents[type];
        const QString title = QString::fromLatin1(event.title);
        auto* row = new EphemerisRow(title, QString::fromLatin1(event.labelName), makeBell(type, title), events);
        eventLabels_[static_cast<std::size_t>(type)] = row->valueLabel();
        events->addRow(row);
    }
    contentColumn()->addWidget(events);

    contentColumn()->addWidget(ephemerisrows::makeCaption(content, QStringLiteral("SEASONS")));
    auto* seasons = new EphemerisPanel(content);
    seasons->setObjectName(QStringLiteral("seasonsPanel"));
    for (std::size_t i = 0; i < 4; ++i) {
        // Season rows pass no bell, so only the accent colour sets them apart.
        auto* row = new EphemerisRow(QString::fromLatin1(kSeasons[i].title), QString::fromLatin1(kSeasons[i].labelName),
                                     nullptr, seasons);
        row->setAccent(colorWithHex(kSeasons[i].color));
        seasonLabels_[i] = row->valueLabel();
        seasons->addRow(row);
    }
    contentColumn()->addWidget(seasons);
}

SolarEphemerisViewController::~SolarEphemerisViewController() = default;

void SolarEphemerisViewController::viewDidLoad() {
    // The sun object is created only if absent, so one set beforehand is kept. It is made before
    // the base class loads, so computeRecord, which yields an empty record without a sun, finds
    // one.
    if (!sunObject_)
        sunObject_ = std::make_shared<SunObject>();
    EphemerisPageViewController::viewDidLoad();
}

QLabel* SolarEphemerisViewController::eventLabel(int type) const {
    // Types outside [0, kEventCount) give null instead of reading past the array, for example -1
    // or kEventCount itself.
    return type >= 0 && type < kEventCount ? eventLabels_[static_cast<std::size_t>(type)] : nullptr;
}

void SolarEphemerisViewController::computeRecord() {
    const auto place = placeLocation();
    // The event day and its offsets go to the sun object together. Without both a place and a sun,
    // the record is reset to a default ephemeris, so times from an earlier place do not linger.
    ephemeris_ = place && sunObject_ ? sunObject_->fullEphemerisForDate(eventDay(), *place, eventDayOffsets())
                                     : TRSolarEphemeris();
}

void SolarEphemerisViewController::updateRows() {
    const DateFormatter& time = *timeFormat();
    const auto place = placeLocation();
    // The text starts as the missing marker and is replaced only when a place and a sun exist.
    ephemeristext::DayLength length{ephemeristext::kMissing};
    if (place && sunObject_)
        length = ephemeristext::dayLength(ephemeris_, selectedDate(), calendar(), *sunObject_, *place);
    dayLengthLabel_->setText(QString::fromStdString(length.text));

    for (int type = 0; type < kEventCount; ++type) {
        const DayEvent& event = kDayEvents[type];
        std::string text;
        switch (event.kind) {
        case EventKind::Single:
            // Sunrise and Sunset carry a later event, and eventTimes formats the pair for a day
            // with two. The other Single events show one time.
            text = event.later ? ephemeristext::eventTimes((ephemeris_.*event.at)(), (ephemeris_.*event.later)(), time)
                               : ephemeristext::eventTime((ephemeris_.*event.at)(), time);
            break;
        case EventKind::Morning:
        case EventKind::Evening:
            // The open flag marks an interval that does not end that day. The evening flag and the
            // calendar go to period with both ends.
            text =
                ephemeristext::period((ephemeris_.*event.at)(), (ephemeris_.*event.end)(), (ephemeris_.*event.open)(),
                                      event.kind == EventKind::Evening, time, calendar());
            break;
        case EventKind::Noon:
            // The sun crosses the meridian in a polar night too (below the horizon): its noon is shown.
            text = ephemeristext::eventTime((ephemeris_.*event.at)(), time);
            break;
        }
        eventLabels_[static_cast<std::size_t>(type)]->setText(QString::fromStdString(text));
    }
    // Each season row shows a date with its time, formatted with the page's date formatter and the
    // time formatter read above.
    for (std::size_t i = 0; i < 4; ++i)
        seasonLabels_[i]->setText(
            QString::fromStdString(ephemeristext::dateAtTime((ephemeris_.*kSeasons[i].at)(), dateFormat(), time)));
}

} // namespace tarvo
