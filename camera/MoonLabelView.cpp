/*
 * Gives the moon's marker its phase picture and hour text. The phase picture is chosen once, in
 * the timed constructor: phaseDayForDate turns the instant into a day of the lunation, and
 * moonImageForPhaseDay looks that day up in a 30-name table. setTime and setTimeZone each pass the
 * change on to SkyObjectView and then rebuild the hour text with a formatter that every moon
 * marker shares. paintContent draws the picture and adds a shadowed line of text only when the
 * label is shown and has text; sharedPicture offers the bare picture for every other case.
 */
#include "camera/MoonLabelView.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/ui/TRColors.h"
#include "astronomy/AstroUtilities.h"
#include "skydrawing/ARLabelFormatters.h"
#include "skydrawing/ARShared.h"
#include "platform/ui/Fonts.h"
#include <array>
#include <cmath>

namespace tarvo {

namespace {
// Made on first use and shared by every MoonLabelView. SunLabelView.cpp keeps its own separate
// instance.
ar::LabelFormatters& formatters() {
    static ar::LabelFormatters f;
    return f;
}

constexpr double kSynodicMonth = 29.530588853;
constexpr double kReferenceNewMoon = 2451550.1;

// One name per whole day of the lunation, indexed 0 to 29. Some phases cover several days, such as
// three days of "moon_full" at indices 14 to 16.
const std::array<const char*, 30> kPhaseDayImages = {
    "moon_new",
    "moon_waxing_crescent_1",
    "moon_waxing_crescent_2",
    "moon_waxing_crescent_3",
    "moon_waxing_crescent_4",
    "moon_waxing_crescent_5",
    "moon_waxing_crescent_6",
    "moon_first_quarter",
    "moon_first_quarter",
    "moon_waxing_gibbous_1",
    "moon_waxing_gibbous_2",
    "moon_waxing_gibbous_3",
    "moon_waxing_gibbous_4",
    "moon_waxing_gibbous_5",
    "moon_full",
    "moon_full",
    "moon_full",
    "moon_waning_gibbous_4",
    "moon_waning_gibbous_3",
    "moon_waning_gibbous_2",
    "moon_waning_gibbous_1",
    "moon_waning_gibbous_1",
    "moon_last_quarter",
    "moon_last_quarter",
    "moon_last_quarter",
    "moon_waning_crescent_4",
    "moon_waning_crescent_3",
    "moon_waning_crescent_2",
    "moon_waning_crescent_1",
    "moon_new",
};
} // namespace

// The untimed marker has no time, so its label text stays empty and only the picture is drawn.
MoonLabelView::MoonLabelView(const QRectF& frame)
    : imageName_(QStringLiteral("moon_first_quarter")), labelFont_(Fonts::system(20)),
      labelColor_(colorWithHex(0x1B02C0)) {
    setFrame(frame);
}

MoonLabelView::MoonLabelView(const QRectF& frame, std::optional<Instant> time)
    : labelHidden_(true), labelFont_(Fonts::font(QStringLiteral("AvenirNextCondensed-Bold"), 20)),
      labelColor_(colorWithHex(0x1B02C0)) {
    setFrame(frame);
    // Without a time the picture is the new moon. The picture is set only here and never changes
    // with a later setTime.
    imageName_ = time ? moonImageForPhaseDay(phaseDayForDate(*time)) : QStringLiteral("moon_new");
    // Inside the constructor this resolves to MoonLabelView::setTime, so the label text is built
    // from the time and the zone, which is still unset here.
    setTime(time);
}

int MoonLabelView::phaseDayForDate(Instant date) {
    const double x = AstroUtilities::julianDateForDate(date) - kReferenceNewMoon;
    if (!std::isfinite(x))
        return 0; // an instant that is not a number has no phase; show the new moon
    // Takes the remainder in the range [0, month). Example: x = 100 days gives floor = 3 and r =
    // 100 - 88.59 = 11.41, which rounds to day 11, "moon_waxing_gibbous_3". For x = -10, floor =
    // -1 and r = 19.53, which rounds to day 20.
    double r = x - std::floor(x / kSynodicMonth) * kSynodicMonth;
    if (r < 0) // rounding at the very edge of a lunation
        r = 0;
    const int d = static_cast<int>(std::round(r));
    // Rounding can give 30 when r is above 29.5, and this wraps it to 0, the new moon.
    return d % 30;
}

QString MoonLabelView::moonImageForPhaseDay(long long phaseDay) {
    if (phaseDay < 0 || phaseDay >= static_cast<long long>(kPhaseDayImages.size()))
        return QStringLiteral("moon_full");
    return QString::fromLatin1(kPhaseDayImages[static_cast<std::size_t>(phaseDay)]);
}

DateFormatter& MoonLabelView::dateFormatter() const { return formatters().forZone(timeZone()); }

void MoonLabelView::setTime(std::optional<Instant> time) {
    SkyObjectView::setTime(time);
    setLabelText();
}

void MoonLabelView::setTimeZone(std::optional<TimeZone> zone) {
    SkyObjectView::setTimeZone(std::move(zone));
    setLabelText();
}

// With no time the previous text is left as it was.
void MoonLabelView::setLabelText() {
    if (!time())
        return;
    labelText_ = ar::withoutSpaces(dateFormatter().stringFromDate(*time()));
}

void MoonLabelView::setShowsTimeLabel(bool shows) {
    showsTimeLabel_ = shows;
    // labelHidden_ always holds the opposite of showsTimeLabel_.
    labelHidden_ = !shows;
}

QImage MoonLabelView::sharedPicture(qreal dpr) const {
    // without a visible hour text the marker is its picture alone
    return (labelHidden_ || labelText_.isEmpty()) ? AssetCatalog::image(imageName_, size(), dpr) : QImage();
}

void MoonLabelView::paintContent(QPainter& painter, const QRectF& bounds) const {
    ARImageView picture(imageName_);
    picture.setSize(bounds.size());
    picture.paint(painter);
    if (labelHidden_ || labelText_.isEmpty())
        return;
    painter.setFont(labelFont_);
    // a letterpress look: a light shadow up and to the left under the text
    painter.setPen(QColor(Qt::lightGray));
    // Both 55 x 55 boxes are centred on the painter's origin. The shadow's box sits one unit up
    // and to the left of the coloured one.
    painter.drawText(QRectF(-28.5, -28.5, 55, 55), Qt::AlignCenter, labelText_);
    painter.setPen(labelColor_);
    painter.drawText(QRectF(-27.5, -27.5, 55, 55), Qt::AlignCenter, labelText_);
}

} // namespace tarvo
