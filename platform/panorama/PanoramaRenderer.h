#pragma once
// Draws an equirectangular picture through a rectilinear camera. The source position of every
// output pixel for heading 0 comes from a lookup that depends only on the view's size, its pixel
// ratio, the pitch and the field of view; turning the camera left or right only shifts the lookup's
// columns, so a drag across the panorama costs one pass of bilinear fetches. The lookup is kept as
// a coarse grid and filled in a row at a time as the pass draws, so a tilt (a new lookup) costs
// little more than a turn. Building the grid and the pass are split in bands over the renderer's
// own worker threads.
#include "platform/panorama/PanoramaCamera.h"

#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <array>
#include <cstdint>
#include <vector>

namespace tarvo {

class PanoramaRenderer {
public:
    // threads: threads that share a frame, the calling one included (0: the machine's cores, at most 4).
    explicit PanoramaRenderer(int threads = 0);
    ~PanoramaRenderer();
    PanoramaRenderer(const PanoramaRenderer&) = delete;
    PanoramaRenderer& operator=(const PanoramaRenderer&) = delete;

    // The equirectangular picture (any size, width 2 x height expected) and the heading its centre
    // column faces. A null picture clears the source. The renderer keeps its own padded copy only
    // (not the picture): hand the picture over with std::move and it is freed here.
    void setSource(QImage equirectangular, double centreHeading);
    // The same from a picture already laid out as the renderer keeps it (see readPadded): taken as
    // it is, without a copy.
    void setPaddedSource(QImage padded, double centreHeading);
    // Reads a picture from `reader` straight into the renderer's layout: a buffer one column wider
    // and one row taller than the picture, the extra column repeating the first and the extra row
    // the last. Where the reader can decode into that buffer (a JPEG at its own size), no second
    // copy of the picture is ever made. A null picture when it cannot be read.
    static QImage readPadded(QImageReader& reader);
    bool hasSource() const { return !padded_.isNull(); }
    // Gives back the source, the last picture and the lookup (a view put away); the next source
    // set and the next render make them anew.
    void clear();
    QSize sourceSize() const { return sourceSize_; }
    double centreHeading() const { return centreHeading_; }

    // The view as the camera sees it: `logicalSize` points at `dpr` pixels per point. The picture
    // is reused between calls (do not keep it across the next call).
    const QImage& render(const PanoramaCamera& camera, QSize logicalSize, double dpr);

    // Whether building the lookup and the pass may use the processor's vector instructions (on by
    // default; tests compare both: they draw the same frame).
    void setUsesVectorPass(bool uses) { useVectorPass_ = uses; }

    // How many times the lookup was built (tests and benchmarks).
    int lookupBuilds() const { return lookupBuilds_; }

private:
    void buildLookup(const PanoramaCamera& camera, QSize pixels, double dpr);
    template <class F> void inBands(int rows, F&& band);

    int workers_ = 1; // the calling thread and pool_'s threads
    QThreadPool pool_;
    // The source with its first column repeated after the last and its last row repeated below,
    // so a bilinear fetch never needs a bounds check.
    QImage padded_;
    QSize sourceSize_;
    double centreHeading_ = 0;
    QImage frame_;
    // The lookup: per output pixel, packed in 32 bits, the source column for heading 0 plus half
    // the width (high bits) and the source row (low bits), both in 1/2^fractionBits_ of a pixel.
    // Kept as the exactly worked-out nodes of a grid over the view (every 4th pixel), in doubles
    // and in fixed point (nodeBits_ more fraction bits), from which lookupRow fills a row's
    // entries, and the entries of the cells that are worked out pixel by pixel.
    struct ExactCell {
        int x;                                 // the cell's first column
        std::array<std::uint32_t, 16> entries; // 4 rows of 4
    };
    void lookupRow(int y, std::uint32_t* edges, std::uint32_t* out, bool vector) const;
    std::vector<double> gridColumns_, gridRows_;
    std::vector<std::uint32_t> nodeColumns_, nodeRows_;
    std::vector<std::vector<ExactCell>> exactCells_; // per row of cells
    int gridWidth_ = 0;
    int nodeBits_ = 0;
    int fractionBits_ = 4;
    int rowBits_ = 0;
    QSize lookupPixels_;
    double lookupDpr_ = 0;
    double lookupPitch_ = 1e9;
    double lookupFieldOfView_ = 0;
    QSize lookupSourceSize_;
    int lookupBuilds_ = 0;
    bool useVectorPass_ = true;
};

} // namespace tarvo
