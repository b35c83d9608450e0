#pragma once
// The transparent view laid over the panorama: the selected body's path of the day with a dot and
// a time label at every hour, the March equinox, June solstice and December solstice paths with
// dated labels (sun only), the horizon with twelve bearing labels, and the body's picture at its
// current direction with a dot on the horizon below it. Touches pass through to the panorama.
#include "astronomy/SkyObject.h"
#include "mapviews/TRSVOverlayItem.h"
#include "mapviews/TRSVSkyObjectPosition.h"
#include "services/DateFormatter.h"
#include "services/SkyDisplaySwitches.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

class PanoramaView;

class TRSVOverlayView : public QWidget {
    Q_OBJECT
public:
    using Positions = std::optional<std::vector<TRSVSkyObjectPosition>>;

    explicit TRSVOverlayView(QWidget* parent = nullptr);
    ~TRSVOverlayView() override;

    // The shared formatters, given the selected place's zone (the process default zone while it
    // has none) at every call: the hour labels' formatter the time-format preference asks for, and
    // the "MMM d" date formatter.
    // The zone of the labels' times (the shown place's, handed by the screen; the process default
    // zone until one is handed).
    void setTimeZone(std::optional<TimeZone> zone) { timeZone_ = std::move(zone); }
    DateFormatter& timeFormatter() const;
    DateFormatter& dateLabelFormatter() const;

    void setSkyObjectPositions(Positions positions);
    void setEquinoxSkyObjectPositions(Positions positions);
    void setSummerSolsticeSkyObjectPositions(Positions positions);
    void setWinterSolsticeSkyObjectPositions(Positions positions);
    void setCurrentSkyObjectPosition(std::optional<TRSVSkyObjectPosition> position);
    // Recomputes every item's screen geometry from the panorama view's camera; draws nothing.
    void updateWithPanoramaView(const PanoramaView& panoramaView);
    // Asks for a redraw.
    void setNeedsDisplay();
    // Redraws asked for so far (tests).
    long needsDisplayCount() const { return needsDisplayCount_; }
    // Draws the whole overlay into `context` over `rect` (what a paint does).
    void drawRect(QPainter& context, const QRectF& rect);

    // What the overlay draws: the screen's switches once handed (until then its own, in memory, all
    // off); a change of one asks for a redraw.
    SkyDisplaySwitches& displaySwitches() const { return *displaySwitches_; }
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches);
    SkyObjectType skyObjectType() const { return skyObjectType_; }
    void setSkyObjectType(SkyObjectType type) { skyObjectType_ = type; }
    const QString& skyObjectImage() const { return skyObjectImage_; }
    void setSkyObjectImage(const QString& image) { skyObjectImage_ = image; }

    const Positions& skyObjectPositions() const { return skyObjectPositions_; }
    const Positions& equinoxSkyObjectPositions() const { return equinoxSkyObjectPositions_; }
    const Positions& summerSolsticeSkyObjectPositions() const { return summerSolsticeSkyObjectPositions_; }
    const Positions& winterSolsticeSkyObjectPositions() const { return winterSolsticeSkyObjectPositions_; }
    const std::optional<TRSVSkyObjectPosition>& currentSkyObjectPosition() const { return currentSkyObjectPosition_; }

    // The drawn items (tests).
    const std::vector<TRSVOverlayCircle>& skyObjectOverlayItems() const { return skyObjectOverlayItems_; }
    const std::vector<TRSVOverlayText>& skyObjectTextOverlayItems() const { return skyObjectTextOverlayItems_; }
    const std::vector<TRSVOverlayText>& equinoxSkyObjectTextOverlayItems() const {
        return equinoxSkyObjectTextOverlayItems_;
    }
    const std::vector<TRSVOverlayCircle>& equinoxSkyObjectOverlayItems() const { return equinoxSkyObjectOverlayItems_; }
    const std::vector<TRSVOverlayText>& summerSolsticeSkyObjectTextOverlayItems() const {
        return summerSolsticeSkyObjectTextOverlayItems_;
    }
    const std::vector<TRSVOverlayText>& horizonTextOverlayItems() const { return horizonTextOverlayItems_; }
    const TRSVOverlayHorizon& horizon() const { return horizon_; }
    const TRSVOverlayPath& skyObjectPath() const { return skyObjectPath_; }
    const TRSVOverlayPath& equinoxSkyObjectPath() const { return equinoxSkyObjectPath_; }
    const std::optional<TRSVOverlayImage>& currentPositionOverlay() const { return currentPositionOverlay_; }
    const std::optional<TRSVOverlayCircle>& currentPositionProjectionOverlay() const {
        return currentPositionProjectionOverlay_;
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<TimeZone> timeZone_;
    void initialize();
    void rebuildDayItems();
    void setSeasonPositions(Positions positions, std::uint32_t colour, TRSVOverlayPath& path,
                            std::vector<TRSVOverlayCircle>& dots, std::vector<TRSVOverlayText>& labels,
                            Positions& stored);

    std::vector<TRSVOverlayCircle> skyObjectOverlayItems_;
    std::vector<TRSVOverlayText> skyObjectTextOverlayItems_;
    std::vector<TRSVOverlayCircle> equinoxSkyObjectOverlayItems_;
    std::vector<TRSVOverlayText> equinoxSkyObjectTextOverlayItems_;
    std::vector<TRSVOverlayCircle> winterSolsticeSkyObjectOverlayItems_;
    std::vector<TRSVOverlayText> winterSolsticeSkyObjectTextOverlayItems_;
    std::vector<TRSVOverlayCircle> summerSolsticeSkyObjectOverlayItems_;
    std::vector<TRSVOverlayText> summerSolsticeSkyObjectTextOverlayItems_;
    std::vector<TRSVOverlayText> horizonTextOverlayItems_;
    TRSVOverlayHorizon horizon_;
    TRSVOverlayPath skyObjectPath_;
    TRSVOverlayPath equinoxSkyObjectPath_;
    TRSVOverlayPath winterSolsticeSkyObjectPath_;
    TRSVOverlayPath summerSolsticeSkyObjectPath_;
    std::optional<TRSVOverlayImage> currentPositionOverlay_;
    std::optional<TRSVOverlayCircle> currentPositionProjectionOverlay_;
    std::shared_ptr<SkyDisplaySwitches> displaySwitches_;
    ObservationToken displaySwitchesObservation_;
    SkyObjectType skyObjectType_ = SkyObjectTypeSun;
    Positions skyObjectPositions_;
    Positions equinoxSkyObjectPositions_;
    Positions summerSolsticeSkyObjectPositions_;
    Positions winterSolsticeSkyObjectPositions_;
    std::optional<TRSVSkyObjectPosition> currentSkyObjectPosition_;
    QString skyObjectImage_;
    long needsDisplayCount_ = 0;
};

} // namespace tarvo
