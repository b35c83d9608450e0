#pragma once
// The transparent view laid over the map of the map screen. It shows the sky in plan: the horizon
// is a circle around the selected place (radius R = half the shorter side less `margin`), the
// zenith its centre, and a body at altitude a and azimuth z lies on the ray of direction z at the
// distance R cos a from the centre. It draws the day's path of the sun or the moon (split into runs
// above and below the body's rise and set altitude), the sun's equinox and solstice paths, a compass
// ring, hourly dots and labels, and the rise, set and current directions; everything turns with
// the compass heading so that the direction faced points up.
//
// Angles: a "screen angle" is an azimuth in degrees minus 90 (north -90 is up, east 0 is right);
// a direction value above 360 means the event does not happen that day.
#include "astronomy/SkyObject.h"
#include "skydrawing/TRAROverlayText.h"
#include "skydrawing/TRARSkyObjectPosition.h"
#include "services/DateFormatter.h"
#include "services/SkyDisplaySwitches.h"
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

// A drawn curve and the width it is stroked with (round caps).
struct MapBezierPath {
    QPainterPath path;
    double lineWidth = 1.0;
};

// One season day's three curves: above the horizon, and the runs before and after it below.
struct MapSeasonPaths {
    MapBezierPath path;
    MapBezierPath belowHorizonPathOne;
    MapBezierPath belowHorizonPathTwo;
};

// The point lists a day split produced (kept for those who check the geometry).
struct MapDayRuns {
    std::vector<QPointF> aboveOne, aboveTwo, belowOne, belowTwo;
};
struct MapSeasonRuns {
    std::vector<QPointF> above, belowOne, belowTwo;
};

class MapOverlayView : public QWidget {
    Q_OBJECT
public:
    enum Season { Equinox = 0, SummerSolstice = 1, WinterSolstice = 2 };

    explicit MapOverlayView(QWidget* parent = nullptr);

    // The drawing for the rectangle `rect` (the view's bounds).
    void drawRect(QPainter& context, const QRectF& rect);

    // The zone of the hour labels (the shown place's, handed by the screen; the process default
    // zone until one is handed). Labels made after this are in it.
    void setTimeZone(std::optional<TimeZone> zone) { timeZone_ = std::move(zone); }
    // The hour-label formatter shared by every map overlay: 12-hour "ha" (am/pm) or a copy of the
    // 24-hour one, as the preference asks, in the view's zone.
    DateFormatter& timeFormatter() const;

    // --- samples and the geometry they give -------------------------------------------------------
    const std::vector<TRARSkyObjectPosition>& skyObjectPositions() const { return skyObjectPositions_; }
    // The day's samples with the directions of its rise and set: the curve is built once.
    void setDayPath(std::vector<TRARSkyObjectPosition> positions, double angleAtRise, double angleAtSet);
    // Sorts by time, stores, remakes the hour labels, then updateSkyObjectPath.
    void setSkyObjectPositions(std::vector<TRARSkyObjectPosition> positions);
    const std::vector<TRARSkyObjectPosition>& equinoxPathPositions() const { return seasonPositions_[Equinox]; }
    void setEquinoxPathPositions(std::vector<TRARSkyObjectPosition> positions);
    const std::vector<TRARSkyObjectPosition>& summerSolsticePathPositions() const {
        return seasonPositions_[SummerSolstice];
    }
    void setSummerSolsticePathPositions(std::vector<TRARSkyObjectPosition> positions);
    const std::vector<TRARSkyObjectPosition>& winterSolsticePathPositions() const {
        return seasonPositions_[WinterSolstice];
    }
    void setWinterSolsticePathPositions(std::vector<TRARSkyObjectPosition> positions);

    double angleAtRise() const { return angleAtRise_; }
    void setAngleAtRise(double angle);
    double angleAtSet() const { return angleAtSet_; }
    void setAngleAtSet(double angle);

    QPointF screenPositionForSkyObjectPosition(const TRARSkyObjectPosition& position) const;
    // The plan point of (altitude, screen angle - heading): already turned by the heading.
    QPointF screenObjectPositionForAltitudeDegrees(double altitude, double azimuthDegrees) const;

    void updateSkyObjectPath();
    void updateEquinoxPath() { updateSeasonPath(Equinox); }
    void updateSummerSolsticePath() { updateSeasonPath(SummerSolstice); }
    void updateWinterSolsticePath() { updateSeasonPath(WinterSolstice); }
    // Turned copies of all thirteen paths, then a redraw.
    void rotateBezierCurves();

    double heading() const { return heading_; }
    void setHeading(double heading);

    // --- plain properties ---------------------------------------------------------------------------
    bool setBeforeRise() const { return setBeforeRise_; }
    void setSetBeforeRise(bool v) { setBeforeRise_ = v; }
    // What the overlay draws: the map screen's switches once handed (until then its own, in memory,
    // all off); a change of one redraws.
    SkyDisplaySwitches& displaySwitches() const { return *displaySwitches_; }
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches);
    bool showsSeason(Season s) const;
    SkyObjectType skyObjectType() const { return skyObjectType_; }
    void setSkyObjectType(SkyObjectType t) { skyObjectType_ = t; }
    double margin() const { return margin_; }
    void setMargin(double m) { margin_ = m; }
    // A notice over the bottom of the view, this high (0: none): the ring shrinks to stay clear of it.
    void setNoticeRoom(double height);
    double noticeRoom() const { return noticeRoom_; }
    double currentAngle() const { return currentAngle_; }
    void setCurrentAngle(double a) { currentAngle_ = a; }
    double currentAltitude() const { return currentAltitude_; }
    void setCurrentAltitude(double a) { currentAltitude_ = a; }
    double hValue() const { return hValue_; }
    void setHValue(double h) { hValue_ = h; }

    const std::optional<TRARSkyObjectPosition>& equinoxCurrentPosition() const { return seasonCurrent_[Equinox]; }
    void setEquinoxCurrentPosition(std::optional<TRARSkyObjectPosition> p) { seasonCurrent_[Equinox] = p; }
    void setSummerSolsticeCurrentPosition(std::optional<TRARSkyObjectPosition> p) {
        seasonCurrent_[SummerSolstice] = p;
    }
    void setWinterSolsticeCurrentPosition(std::optional<TRARSkyObjectPosition> p) {
        seasonCurrent_[WinterSolstice] = p;
    }

    double equinoxRiseAngle() const { return seasonRise_[Equinox]; }
    void setEquinoxRiseAngle(double a) { seasonRise_[Equinox] = a; }
    double equinoxSetAngle() const { return seasonSet_[Equinox]; }
    void setEquinoxSetAngle(double a) { seasonSet_[Equinox] = a; }
    void setSummerSolsticeRiseAngle(double a) { seasonRise_[SummerSolstice] = a; }
    void setSummerSolsticeSetAngle(double a) { seasonSet_[SummerSolstice] = a; }
    void setWinterSolsticeRiseAngle(double a) { seasonRise_[WinterSolstice] = a; }
    void setWinterSolsticeSetAngle(double a) { seasonSet_[WinterSolstice] = a; }

    // Colours.
    QColor sunObjectPathColor, sunObjectColor, moonObjectPathColor, moonObjectColor, equinoxPathColor,
        summerSolsticePathColor, winterSolsticePathColor, belowHorizonPathColor, belowHorizonObjectColor;

    // --- what the updates made --------------------------------------------------------------------
    const MapBezierPath& skyObjectPathSegmentOne() const { return day_[0]; }
    const MapBezierPath& skyObjectPathSegmentTwo() const { return day_[1]; }
    const MapBezierPath& skyObjectBelowHorizonPathSegmentOne() const { return day_[2]; }
    const MapBezierPath& skyObjectBelowHorizonPathSegmentTwo() const { return day_[3]; }
    const MapBezierPath& rotatedSkyObjectPathSegmentOne() const { return rotatedDay_[0]; }
    const MapBezierPath& rotatedSkyObjectPathSegmentTwo() const { return rotatedDay_[1]; }
    const MapBezierPath& rotatedSkyObjectBelowHorizonPathSegmentOne() const { return rotatedDay_[2]; }
    const MapBezierPath& rotatedSkyObjectBelowHorizonPathSegmentTwo() const { return rotatedDay_[3]; }
    const MapSeasonPaths& seasonPaths(Season s) const { return season_[s]; }
    const MapSeasonPaths& rotatedSeasonPaths(Season s) const { return rotatedSeason_[s]; }
    const MapDayRuns& dayRuns() const { return dayRuns_; }
    const MapSeasonRuns& seasonRuns(Season s) const { return seasonRuns_[s]; }

    const std::vector<TRAROverlayText>& skyObjectLabels() const { return skyObjectLabels_; }
    // The hour labels the last drawing drew: the text, its rectangle, the screen point of its own
    // sample (the label stands kHourLabelDrop below it) and the sample's time.
    static constexpr double kHourLabelDrop = 15.0;
    struct DrawnHourLabel {
        QString text;
        QRectF rect;
        QPointF sample;
        Instant time;
    };
    const std::vector<DrawnHourLabel>& drawnHourLabels() const { return drawnHourLabels_; }
    const std::vector<TRAROverlayText>& compassPositionLabels() const { return compassPositionLabels_; }

    // Where the last drawing put the rise and set glyphs (hidden when that event is absent).
    bool riseIconVisible() const { return riseIconVisible_; }
    QPointF riseIconCenter() const { return riseIconCenter_; }
    bool setIconVisible() const { return setIconVisible_; }
    QPointF setIconCenter() const { return setIconCenter_; }

    // The centre and horizon radius of a rectangle.
    QPointF centerOf(const QRectF& rect) const { return rect.center(); }
    double radiusOf(const QRectF& rect) const;
    // True when `box` (in the view's coordinates) meets the drawing: the ring of the horizon with its
    // band and labels, and all within it.
    bool drawsWithin(const QRectF& box) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSeasonPath(Season s);
    void setSeasonPositions(Season s, std::vector<TRARSkyObjectPosition> positions);
    QPointF planPoint(double altitude, double screenAngle) const;
    QPointF rimPoint(double screenAngle) const { return planPoint(0.0, screenAngle); }
    void buildCurve(MapBezierPath& target, const std::vector<QPointF>& points) const;
    MapBezierPath turned(const MapBezierPath& p) const;
    void turnDay();
    void turnSeason(Season s);
    void drawCompassRing(QPainter& context, const QRectF& rect, const QPointF& c, double r);
    // The band, letters, degree labels and ticks of the ring, drawn into `ringPicture_` again only
    // when the size, the heading or the screen's ratio changed.
    void paintRingPicture(const QRectF& rect, const QPointF& c, double r, qreal dpr);
    void drawGlyph(QPainter& context, const QString& name, const QPointF& centre);

    MapBezierPath day_[4];
    MapBezierPath rotatedDay_[4];
    MapSeasonPaths season_[3];
    MapSeasonPaths rotatedSeason_[3];
    MapDayRuns dayRuns_;
    MapSeasonRuns seasonRuns_[3];
    std::vector<TRAROverlayText> skyObjectLabels_;
    std::vector<DrawnHourLabel> drawnHourLabels_;
    std::vector<TRAROverlayText> compassPositionLabels_;

    bool setBeforeRise_ = false;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;
    ObservationToken displaySwitchesObservation_;
    SkyObjectType skyObjectType_ = SkyObjectTypeSun;
    std::optional<TimeZone> timeZone_;
    double margin_ = 0.0;
    double noticeRoom_ = 0.0;
    double angleAtRise_ = 361.0;
    double angleAtSet_ = 361.0;
    double currentAngle_ = 0.0;
    double currentAltitude_ = 0.0;
    std::optional<TRARSkyObjectPosition> seasonCurrent_[3];
    double heading_ = 0.0;
    double hValue_ = 0.0;
    double seasonRise_[3] = {361.0, 361.0, 361.0};
    double seasonSet_[3] = {361.0, 361.0, 361.0};
    std::vector<TRARSkyObjectPosition> skyObjectPositions_;
    std::vector<TRARSkyObjectPosition> seasonPositions_[3];

    QImage ringPicture_;
    QRectF ringPictureRect_;
    double ringPictureHeading_ = 0.0;
    double ringPictureRadius_ = 0.0;

    bool riseIconVisible_ = false;
    bool setIconVisible_ = false;
    QPointF riseIconCenter_;
    QPointF setIconCenter_;
};

// The margin and colours the map screen gives its overlay (tests and timings draw the same).
void applyMapScreenStyle(MapOverlayView& overlay);

} // namespace tarvo
