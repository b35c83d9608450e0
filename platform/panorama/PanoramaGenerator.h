#pragma once
// Generated 360-degree photos: a sky, a ground, low hills and a few building outlines, drawn in
// equirectangular projection for a given heading of the image's centre (no grid or letters of
// their own: the screen's overlay draws the compass). The sample set a first run finds in an empty panorama folder is
// made from them, and so are the photos of the tests.
#include <QImage>
#include <QSize>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarvo {

// One generated photo: file name, where it stands and where its centre column looks.
struct SamplePanorama {
    const char* fileName;
    double latitude;
    double longitude;
    double centreHeading;
    int buildingSeed; // which building outlines stand around it
};

// The first-run set: three photos a few tens of metres apart beside the default simulated position
// (so each has the other two as neighbours).
inline constexpr SamplePanorama kSamplePanoramas[] = {
    {"tarvo-sample-1.jpg", 51.47790, -0.00150, 0.0, 1},
    {"tarvo-sample-2.jpg", 51.47815, -0.00120, 90.0, 2},
    {"tarvo-sample-3.jpg", 51.47772, -0.00188, 200.0, 3},
};

// The colour of the test grid's lines of heading (pure magenta, found nowhere else).
inline constexpr unsigned kPanoramaGridColor = 0xFF00FF;

// The picture of a generated photo (width = 2 x height). `compassGrid` adds what tests measure
// against: a line every 10 degrees of heading (kPanoramaGridColor) and of elevation, the horizon,
// the cardinal letters and the bearings every 30 degrees. The sample set has none of them.
QImage generatePanoramaImage(QSize size, double centreHeading, int buildingSeed, bool compassGrid = false);

// Writes a JPEG of `size` a strip of kJpegStripRows rows at a time: `paint` fills `strip` (the
// picture's width, RGB32, cleared to black) with the picture's rows from `top` on. A picture far
// larger than one would hold in memory is written holding one strip. False with `error` when the
// file cannot be written.
inline constexpr int kJpegStripRows = 256;
bool writeJpegInStrips(const std::filesystem::path& file, QSize size, int quality,
                       const std::function<void(QImage& strip, int top)>& paint, std::string* error = nullptr);

// Writes a generated photo as a JPEG with its GPS and GPano tags (drawn a strip at a time); false
// with `error` when it cannot be written.
bool writeGeneratedPanorama(const std::filesystem::path& file, double latitude, double longitude, double centreHeading,
                            int buildingSeed, QSize size, std::string* error = nullptr, bool compassGrid = false);

// Writes the sample set into `folder` (made when missing); returns the files written.
std::vector<std::filesystem::path> writeSamplePanoramas(const std::filesystem::path& folder,
                                                        QSize size = QSize(4096, 2048));

} // namespace tarvo
