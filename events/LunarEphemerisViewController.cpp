/*
 * The one-day moon page, built on the shared ephemeris page. The constructor lays out a picture
 * row with a grid of facts beside it, then three panels of rows. Each row carries a bell whose
 * reminder type runs from 13 to 21 (kFirstType to kLastType). viewDidLoad makes sure a moon
 * exists, computeRecord stores a fresh TRLunarEphemeris for the event day and place, and
 * updateRows writes the labels from that stored record and the page's formatters. updateRows does
 * no computing of its own, so it shows whatever computeRecord last produced.
 */
#include "events/LunarEphemerisViewController.h"

#include "events/EphemerisRows.h"
#include "events/EphemerisTexts.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/Storyboard.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneLunarEphemerisViewController, LunarEphemerisViewController);

namespace {
// This one side serves as both the picture row's size and the size the phase pixmap is drawn at,
// so the asset fills its row exactly.
constexpr int kMoonSide = 104;
} // namespace

LunarEphemerisViewController::LunarEphemerisViewController(QWidget* parent)
    : EphemerisPageViewController(QStringLiteral("LunarEphemerisViewController"), "Lunar_ephemeris_tapped_alerts",
                                  kImageCalendarBlue, parent) {
    // Every label and panel is parented to the widget that holds the content column, so they are
    // deleted with the page.
    QWidget* content = contentColumn()->parentWidget();

    // The phase picture beside its name, illumination, age and distance.
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(2);
    // The phase name spans both grid columns of row 0 and wraps, so a long name doesn't widen the
    // value column.
    phaseLabel_ =
        ephemerisrows::makeLabel(content, QStringLiteral("phaseLabel"), QStringLiteral("AvenirNext-DemiBold"), 21);
    phaseLabel_->setWordWrap(true);
    facts->addWidget(phaseLabel_, 0, 0, 1, 2);
    // Row 1 stays empty and serves only as a 6-pixel gap between the name and the facts.
    facts->setRowMinimumHeight(1, 6);
    // Each fact is a moon-coloured caption in column 0 and a value in column 1. The value's font
    // is then replaced by valueFont(16). The value label is returned so updateRows can fill it.
    auto addFact = [&](int row, const QString& title, const QString& name) {
        QLabel* caption = ephemerisrows::makeLabel(content, QString(), QStringLiteral("AvenirNext-Medium"), 14,
                                                   colorWithHex(TRPalette::kMoon));
        caption->setText(title);
        QLabel* value = ephemerisrows::makeLabel(content, name, QStringLiteral("AvenirNext-Medium"), 15);
        value->setFont(ephemerisrows::valueFont(16));
        facts->addWidget(caption, row, 0);
        facts->addWidget(value, row, 1);
        return value;
    };
    illuminationLabel_ = addFact(2, QStringLiteral("Illumination"), QStringLiteral("illuminationLabel"));
    ageLabel_ = addFact(3, QStringLiteral("Age"), QStringLiteral("ageLabel"));
    distanceLabel_ = addFact(4, QStringLiteral("Distance"), QStringLiteral("distanceLabel"));
    // Only the value column stretches, so the captions keep their natural width.
    facts->setColumnStretch(1, 1);
    // The stretches above and below centre the grid vertically beside the picture.
    auto* factsColumn = new QVBoxLayout;
    factsColumn->addStretch(1);
    factsColumn->addLayout(facts);
    factsColumn->addStretch(1);
    moonImageView_ =
        addPictureRow(QStringLiteral("phaseView"), QStringLiteral("moonImageView"), kMoonSide, factsColumn);

    // An empty caption adds no heading, which is how the rise/transit/set panel sits directly
    // under the picture.
    auto addPanel = [&](const QString& caption, const QString& name) {
        if (!caption.isEmpty())
            contentColumn()->addWidget(ephemerisrows::makeCaption(content, caption));
        auto* panel = new EphemerisPanel(content);
        panel->setObjectName(name);
        contentColumn()->addWidget(panel);
        return panel;
    };
    // `type` is the reminder type given to the row's bell. Only the value label is kept, since
    // updateRows writes nothing else.
    auto addRow = [&](EphemerisPanel* panel, int type, const QString& title, const QString& name) {
        auto* row = new EphemerisRow(title, name, makeBell(type, title), panel);
        panel->addRow(row);
        return row->valueLabel();
    };

    EphemerisPanel* day = addPanel(QString(), QStringLiteral("dayPanel"));
    riseLabel_ = addRow(day, 13, QStringLiteral("Moon Rise"), QStringLiteral("riseLabel"));
    transitLabel_ = addRow(day, 14, QStringLiteral("Transit"), QStringLiteral("transitLabel"));
    setLabel_ = addRow(day, 15, QStringLiteral("Moon Set"), QStringLiteral("setLabel"));

    EphemerisPanel* apsides = addPanel(QStringLiteral("NEXT PERIGEE AND APOGEE"), QStringLiteral("apsidesPanel"));
    perigeeLabel_ = addRow(apsides, 16, QStringLiteral("Perigee"), QStringLiteral("perigeeLabel"));
    apogeeLabel_ = addRow(apsides, 17, QStringLiteral("Apogee"), QStringLiteral("apogeeLabel"));
    // The apsis values hold two lines (when, then distance), so the widget holding each of them is
    // given room for both.
    for (QLabel* twoLines : {perigeeLabel_, apogeeLabel_})
        twoLines->parentWidget()->setMinimumHeight(54);

    EphemerisPanel* phases = addPanel(QStringLiteral("NEXT PHASES"), QStringLiteral("phasesPanel"));
    newMoonLabel_ = addRow(phases, 18, QStringLiteral("New Moon"), QStringLiteral("newMoonLabel"));
    firstQuarterLabel_ = addRow(phases, 19, QStringLiteral("First Quarter"), QStringLiteral("firstQuarterLabel"));
    fullMoonLabel_ = addRow(phases, 20, QStringLiteral("Full Moon"), QStringLiteral("fullMoonLabel"));
    lastQuarterLabel_ = addRow(phases, 21, QStringLiteral("Last Quarter"), QStringLiteral("lastQuarterLabel"));
}

LunarEphemerisViewController::~LunarEphemerisViewController() = default;

void LunarEphemerisViewController::viewDidLoad() {
    // A moon set through setMoonObject before loading is kept; otherwise a default one is made
    // before the base class's load runs.
    if (!moonObject_)
        moonObject_ = std::make_shared<MoonObject>();
    EphemerisPageViewController::viewDidLoad();
}

void LunarEphemerisViewController::computeRecord() {
    const auto place = placeLocation();
    // Without a place or a moon, the page holds an empty default record rather than keeping the
    // previous day's figures.
    ephemeris_ = place && moonObject_ ? moonObject_->fullEphemerisForDate(eventDay(), *place, eventDayOffsets())
                                      : TRLunarEphemeris();
}

std::string LunarEphemerisViewController::distanceText(double kilometres) const {
    // Read afresh for every distance, so a changed unit shows at the next redraw.
    return ephemeristext::distance(kilometres, LocationScreenServices::settingsManager().preferredUnitType());
}

void LunarEphemerisViewController::updateRows() {
    // The page's time formatter is dereferenced without a check, so it must exist before rows are
    // drawn.
    const DateFormatter& time = *timeFormat();
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };

    moonImageName_ = QString::fromStdString(ephemeris_.phaseImage());
    // An empty asset name gives an empty pixmap, so a record without a phase clears the picture
    // instead of looking up a nameless asset.
    moonImageView_->setPixmap(
        moonImageName_.isEmpty() ? QPixmap() : AssetCatalog::pixmap(moonImageName_, QSize(kMoonSide, kMoonSide)));
    // A missing phase name shows "---" like every other missing value.
    phaseLabel_->setText(ephemeris_.phaseName().empty() ? QString::fromLatin1(ephemeristext::kMissing)
                                                        : text(ephemeris_.phaseName()));
    illuminationLabel_->setText(text(ephemeristext::illumination(ephemeris_.illuminatedFraction())));
    ageLabel_->setText(text(ephemeristext::age(ephemeris_.age())));
    distanceLabel_->setText(text(distanceText(ephemeris_.distance())));

    riseLabel_->setText(text(ephemeristext::eventTime(ephemeris_.rise(), time)));
    transitLabel_->setText(text(ephemeristext::eventTime(ephemeris_.transit(), time)));
    setLabel_->setText(text(ephemeristext::eventTime(ephemeris_.set(), time)));

    // For an invalid instant only the "---" from dateAtTime is shown, with no distance line below
    // it. For a valid one the distance goes on a second line, e.g. "date at time" then "405500 km"
    // in the metric unit.
    const auto apsis = [&](Instant at, double kilometres) {
        const std::string when = ephemeristext::dateAtTime(at, dateFormat(), time);
        if (!at.isValid())
            return text(when);
        return text(when + "\n" + distanceText(kilometres));
    };
    perigeeLabel_->setText(apsis(ephemeris_.perigeeDate(), ephemeris_.perigeeDistance()));
    apogeeLabel_->setText(apsis(ephemeris_.apogeeDate(), ephemeris_.apogeeDistance()));

    newMoonLabel_->setText(text(ephemeristext::dateAtTime(ephemeris_.nextNewMoon(), dateFormat(), time)));
    fullMoonLabel_->setText(text(ephemeristext::dateAtTime(ephemeris_.nextFullMoon(), dateFormat(), time)));
    firstQuarterLabel_->setText(text(ephemeristext::dateAtTime(ephemeris_.nextFirstQuarter(), dateFormat(), time)));
    lastQuarterLabel_->setText(text(ephemeristext::dateAtTime(ephemeris_.nextLastQuarter(), dateFormat(), time)));
}

} // namespace tarvo
