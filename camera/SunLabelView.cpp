/*
 * Gives the sun's marker its picture and an hour label. setTime and setTimeZone store the value
 * through SkyObjectView and then rebuild the text with a formatter shared by all sun markers.
 * paintContent draws the picture and, only when there is text, the text centred on the painter's
 * origin.
 */
#include "camera/SunLabelView.h"
#include "platform/ui/Fonts.h"
#include "platform/assets/AssetCatalog.h"
#include "skydrawing/ARLabelFormatters.h"
#include "skydrawing/ARShared.h"

namespace tarvo {

namespace {
ar::LabelFormatters& formatters() {
    static ar::LabelFormatters f;
    return f;
}
} // namespace

SunLabelView::SunLabelView(const QRectF& frame)
    : imageName_(QStringLiteral("sun_image")), labelText_(QStringLiteral("12pm")),
      labelFont_(Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 20)), labelColor_(Qt::red) {
    setFrame(frame);
}

// Starts from the "12pm" default, then setTime replaces it. The factory passes nullopt, so the
// text ends up empty.
SunLabelView::SunLabelView(const QRectF& frame, std::optional<Instant> time) : SunLabelView(frame) { setTime(time); }

DateFormatter& SunLabelView::dateFormatter() const { return formatters().forZone(timeZone()); }

void SunLabelView::setTime(std::optional<Instant> time) {
    SkyObjectView::setTime(time);
    setLabelText();
}

void SunLabelView::setTimeZone(std::optional<TimeZone> zone) {
    SkyObjectView::setTimeZone(std::move(zone));
    setLabelText();
}

void SunLabelView::setLabelText() {
    // Clearing the time empties the text, so the marker falls back to its picture alone.
    labelText_ = time() ? ar::withoutSpaces(dateFormatter().stringFromDate(*time())) : QString();
}

QImage SunLabelView::sharedPicture(qreal dpr) const {
    // without a visible hour text the marker is its picture alone
    return labelText_.isEmpty() ? AssetCatalog::image(imageName_, size(), dpr) : QImage();
}

void SunLabelView::paintContent(QPainter& painter, const QRectF& bounds) const {
    ARImageView picture(imageName_);
    picture.setSize(bounds.size());
    picture.paint(painter);
    if (labelText_.isEmpty())
        return;
    painter.setFont(labelFont_);
    painter.setPen(labelColor_);
    painter.drawText(QRectF(-27.5, -27.5, 55, 55), Qt::AlignCenter, labelText_);
}

} // namespace tarvo
