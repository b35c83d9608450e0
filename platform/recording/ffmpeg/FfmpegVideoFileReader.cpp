/*
 * Decodes the best picture stream of a video file into 32-bit QImages, each with its time in
 * seconds. open finds the stream and starts a decoder. readFrame pulls decoded frames, feeding
 * packets of that stream when the decoder asks for more and sending the end once the file runs
 * out. It converts each frame with a cached scaler into a padded FFmpeg buffer, which the returned
 * QImage wraps and frees. Impl holds every FFmpeg object and close releases them all, so open, the
 * destructor and a failed open all start from nothing.
 */
#include "platform/recording/ffmpeg/FfmpegVideoFileReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
// The scaler writes whole SIMD blocks (up to 64 bytes with AVX-512) past the last pixel of a line
// and of the picture: it gets a picture from av_frame_get_buffer, aligned to this and padded, which
// the QImage handed out then wraps (and frees with it).
constexpr int kPictureAlignment = 64;

// Cleanup passed to QImage: frees the AVFrame whose buffer the picture wraps.
void freeFrame(void* frame) {
    auto* f = static_cast<AVFrame*>(frame);
    av_frame_free(&f);
}
} // namespace

namespace tarvo {

struct FfmpegVideoFileReader::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    // Set once the end has been sent to the decoder; from then on, a decoder that wants more input
    // has nothing left to get.
    bool flushing = false;

    // Each free call leaves its pointer null, so close may run any number of times.
    void close() {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
        flushing = false;
    }
};

FfmpegVideoFileReader::FfmpegVideoFileReader() : impl_(std::make_unique<Impl>()) {}

FfmpegVideoFileReader::~FfmpegVideoFileReader() { impl_->close(); }

bool FfmpegVideoFileReader::isOpen() const { return impl_->codec != nullptr; }

void FfmpegVideoFileReader::close() { impl_->close(); }

bool FfmpegVideoFileReader::open(const std::filesystem::path& file, std::string* error) {
    Impl& d = *impl_;
    d.close();
    // Every failure frees what was made so far, so isOpen stays false.
    auto fail = [&](const std::string& message) {
        d.close();
        if (error)
            *error = message;
        return false;
    };
    if (avformat_open_input(&d.format, file.c_str(), nullptr, nullptr) < 0)
        return fail("The video " + file.string() + " cannot be opened.");
    if (avformat_find_stream_info(d.format, nullptr) < 0)
        return fail("The video " + file.string() + " cannot be read.");
    const AVCodec* decoder = nullptr;
    // Also returns the decoder for the chosen stream; a stream with no decoder fails the open.
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder)
        return fail("The file " + file.string() + " has no picture that can be shown.");
    d.codec = avcodec_alloc_context3(decoder);
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.codec || !d.packet || !d.frame ||
        avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0)
        return fail("The video " + file.string() + " cannot be decoded.");
    return true;
}

bool FfmpegVideoFileReader::readFrame(QImage* picture, double* seconds, std::string* error) {
    Impl& d = *impl_;
    if (!d.codec)
        return false;
    for (;;) {
        // A frame is asked for first, because one packet may yield several frames or none yet.
        const int r = avcodec_receive_frame(d.codec, d.frame);
        if (r == 0)
            break;
        if (r == AVERROR_EOF)
            return false;
        if (r != AVERROR(EAGAIN)) {
            if (error)
                *error = "The video cannot be decoded.";
            return false;
        }
        if (d.flushing)
            return false;
        // the decoder wants more: the next packet of the picture stream, or the end
        bool sent = false;
        while (!sent) {
            // The end of the file and a read error both go to the decoder as the end, which then
            // gives out the frames it still holds.
            if (av_read_frame(d.format, d.packet) < 0) {
                avcodec_send_packet(d.codec, nullptr);
                d.flushing = true;
                sent = true;
                break;
            }
            // Packets of other streams are dropped and the next one is read.
            if (d.packet->stream_index == d.stream) {
                avcodec_send_packet(d.codec, d.packet);
                sent = true;
            }
            av_packet_unref(d.packet);
        }
    }
    const int w = d.frame->width;
    const int h = d.frame->height;
    // The byte order of QImage::Format_RGB32 words, the same as the encoder's source format.
    constexpr AVPixelFormat kPictureFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    d.scaler = sws_getCachedContext(d.scaler, w, h, static_cast<AVPixelFormat>(d.frame->format), w, h, kPictureFormat,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* converted = av_frame_alloc();
    bool ok = d.scaler && converted;
    if (ok) {
        converted->format = kPictureFormat;
        converted->width = w;
        converted->height = h;
        ok = av_frame_get_buffer(converted, kPictureAlignment) >= 0 &&
             sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, h, converted->data, converted->linesize) == h;
    }
    QImage image;
    if (ok) {
        // the QImage owns the frame from here: freed when the last copy of the picture goes
        image = QImage(converted->data[0], w, h, converted->linesize[0], QImage::Format_RGB32, &freeFrame, converted);
        ok = !image.isNull();
        if (!ok)
            av_frame_free(&converted);
    } else {
        av_frame_free(&converted);
    }
    if (!ok) {
        // The decoded frame is released on failure too, so the next call starts from an empty
        // frame.
        av_frame_unref(d.frame);
        if (error)
            *error = "The video's pictures cannot be converted.";
        return false;
    }
    // Seconds are the best-effort timestamp times the stream's time base: 90000 in 1/90000 gives
    // 1.0, and no timestamp gives 0.
    const AVRational base = d.format->streams[d.stream]->time_base;
    const std::int64_t pts = d.frame->best_effort_timestamp;
    if (seconds)
        *seconds = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * av_q2d(base);
    av_frame_unref(d.frame);
    if (picture)
        *picture = std::move(image);
    return true;
}

} // namespace tarvo
