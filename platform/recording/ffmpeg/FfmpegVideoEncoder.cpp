#include "platform/recording/ffmpeg/FfmpegVideoEncoder.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace tarvo {

namespace {
constexpr AVRational kTimeBase{1, 1000}; // frame times in milliseconds
// Line alignment of the pictures handed to FFmpeg: its SIMD code reads and writes whole blocks (up
// to 64 bytes with AVX-512) past the last pixel of a line and of a picture, so every picture it
// touches comes from av_frame_get_buffer, which aligns lines to this and pads the buffer's end.
constexpr int kPictureAlignment = 64;
// QImage's 32-bit formats are 0xAARRGGBB words: B, G, R, A in memory on a little-endian machine
constexpr AVPixelFormat kSourceFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void setError(std::string* error, const std::string& message) {
    if (error)
        *error = message;
}

// Gives `frame` (format and size set) buffers aligned for FFmpeg and cleared, padding included: the
// scaler reads a little past the last pixel of a line, and what it reads there is then defined.
int allocatePicture(AVFrame* frame) {
    const int r = av_frame_get_buffer(frame, kPictureAlignment);
    for (int i = 0; r >= 0 && i < AV_NUM_DATA_POINTERS && frame->buf[i]; ++i)
        std::memset(frame->buf[i]->data, 0, frame->buf[i]->size);
    return r;
}
} // namespace

struct FfmpegVideoEncoder::Impl {
    std::filesystem::path file;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* source = nullptr; // the picture handed in, copied into FFmpeg's aligned and padded lines
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    QSize size;
    int framesPerSecond = 30;
    std::int64_t lastPts = -1;
    int encoded = 0;
    bool fileCreated = false;
    bool open = false;

    ~Impl() { close(true); }

    // Frees everything; removes the file when asked.
    void close(bool removeFile) {
        if (format && format->pb)
            avio_closep(&format->pb);
        if (format)
            avformat_free_context(format);
        format = nullptr;
        stream = nullptr;
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_frame_free(&source);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        scaler = nullptr;
        if (removeFile && fileCreated)
            ::unlink(file.c_str());
        fileCreated = false;
        open = false;
    }

    // Copies `image` (32 bits a pixel) into `source`, made anew when the size changes; 0 or an
    // FFmpeg error code.
    int copySource(const QImage& image) {
        if (source->width != image.width() || source->height != image.height() || !source->data[0]) {
            av_frame_unref(source);
            source->format = kSourceFormat;
            source->width = image.width();
            source->height = image.height();
            if (const int r = allocatePicture(source); r < 0)
                return r;
        }
        av_image_copy_plane(source->data[0], source->linesize[0], image.constBits(),
                            static_cast<int>(image.bytesPerLine()), image.width() * 4, image.height());
        return 0;
    }

    // Writes every packet the encoder has ready.
    bool drainPackets(std::string* error) {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                setError(error, "The video encoder failed: " + averror(r));
                return false;
            }
            // a frame lasts one period unless told otherwise; without a duration the file's edit
            // list would end where the last frame starts, and players would drop that frame
            if (packet->duration <= 0)
                packet->duration = std::max(1, 1000 / framesPerSecond);
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int w = av_interleaved_write_frame(format, packet);
            av_packet_unref(packet);
            if (w < 0 || (format->pb && format->pb->error < 0)) {
                setError(error, "The video could not be written: " + averror(w < 0 ? w : format->pb->error));
                return false;
            }
        }
    }
};

FfmpegVideoEncoder::FfmpegVideoEncoder() : impl_(std::make_unique<Impl>()) {}

FfmpegVideoEncoder::~FfmpegVideoEncoder() = default;

std::string FfmpegVideoEncoder::defaultCodecName() {
    for (const char* name : {"libx264", "libopenh264", "mpeg4"}) {
        if (avcodec_find_encoder_by_name(name))
            return name;
    }
    return {};
}

bool FfmpegVideoEncoder::open(const std::filesystem::path& file, QSize size, const Options& options,
                              std::string* error) {
    Impl& d = *impl_;
    d.close(true);
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR); // no encoder banners on the terminal
        return true;
    }();
    (void)quiet;
    const QSize even(size.width() & ~1, size.height() & ~1);
    if (even.width() < 2 || even.height() < 2) {
        setError(error, "A video needs a picture of at least 2 x 2 pixels.");
        return false;
    }
    const std::string codecName = options.codecName.empty() ? defaultCodecName() : options.codecName;
    const AVCodec* codec = codecName.empty() ? nullptr : avcodec_find_encoder_by_name(codecName.c_str());
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
        setError(error, "No video encoder \"" + codecName + "\" is available.");
        return false;
    }
    d.file = file;
    d.size = even;
    d.framesPerSecond = options.framesPerSecond > 0 ? options.framesPerSecond : 30;
    d.lastPts = -1;
    d.encoded = 0;

    int r = avformat_alloc_output_context2(&d.format, nullptr, "mp4", file.c_str());
    if (r < 0 || !d.format) {
        setError(error, "The video file cannot be made: " + averror(r));
        return false;
    }
    d.stream = avformat_new_stream(d.format, nullptr);
    d.codec = avcodec_alloc_context3(codec);
    d.frame = av_frame_alloc();
    d.source = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.stream || !d.codec || !d.frame || !d.source || !d.packet) {
        d.close(true);
        setError(error, "Out of memory while preparing the video encoder.");
        return false;
    }
    d.codec->width = even.width();
    d.codec->height = even.height();
    d.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    d.codec->time_base = kTimeBase;
    d.codec->framerate = AVRational{d.framesPerSecond, 1};
    d.codec->gop_size = d.framesPerSecond * 2;
    d.codec->max_b_frames = 0;
    // One thread: each of the encoder's threads keeps pictures of its own, and one keeps up with
    // the screen at the recorder's frame size.
    d.codec->thread_count = 1;
    if (options.bitRate > 0)
        d.codec->bit_rate = options.bitRate;
    if (d.format->oformat->flags & AVFMT_GLOBALHEADER)
        d.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codecName == "libx264") {
        // The quickest preset, which also holds the fewest pictures (no sub-pixel planes, no
        // look-ahead): about 25 MiB at 780 x 1688 against 38 for "superfast" on two threads, for a
        // bigger file. Constant quality.
        av_opt_set(d.codec->priv_data, "preset", "ultrafast", 0);
        av_opt_set(d.codec->priv_data, "tune", "zerolatency", 0);
        if (options.bitRate <= 0)
            av_opt_set(d.codec->priv_data, "crf", "23", 0);
    } else if (options.bitRate <= 0) {
        d.codec->bit_rate = static_cast<std::int64_t>(even.width()) * even.height() * 4;
    }
    r = avcodec_open2(d.codec, codec, nullptr);
    if (r < 0) {
        d.close(true);
        setError(error, "The video encoder \"" + codecName + "\" cannot start: " + averror(r));
        return false;
    }
    r = avcodec_parameters_from_context(d.stream->codecpar, d.codec);
    if (r < 0) {
        d.close(true);
        setError(error, "The video encoder cannot be described: " + averror(r));
        return false;
    }
    d.stream->time_base = kTimeBase;

    d.frame->format = AV_PIX_FMT_YUV420P;
    d.frame->width = even.width();
    d.frame->height = even.height();
    r = allocatePicture(d.frame);
    if (r < 0) {
        d.close(true);
        setError(error, "Out of memory for a video frame: " + averror(r));
        return false;
    }

    r = avio_open(&d.format->pb, file.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        d.close(false);
        setError(error, "The video file " + file.string() + " cannot be written: " + averror(r));
        return false;
    }
    d.fileCreated = true;
    r = avformat_write_header(d.format, nullptr);
    if (r < 0 || d.format->pb->error < 0) {
        d.close(true);
        setError(error, "The video file cannot be started: " + averror(r < 0 ? r : d.format->pb->error));
        return false;
    }
    d.open = true;
    return true;
}

bool FfmpegVideoEncoder::encode(const QImage& image, double seconds, std::string* error) {
    Impl& d = *impl_;
    if (!d.open) {
        setError(error, "The video is not open.");
        return false;
    }
    if (image.isNull()) {
        setError(error, "An empty picture cannot be recorded.");
        return false;
    }
    QImage source = image;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32 &&
        source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_RGB32);
    d.scaler = sws_getCachedContext(d.scaler, source.width(), source.height(), kSourceFormat, d.size.width(),
                                    d.size.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) {
        setError(error, "The picture cannot be converted for the video.");
        abandon();
        return false;
    }
    int r = av_frame_make_writable(d.frame);
    if (r >= 0)
        r = d.copySource(source);
    if (r < 0) {
        setError(error, "Out of memory for a video frame: " + averror(r));
        abandon();
        return false;
    }
    if (sws_scale(d.scaler, d.source->data, d.source->linesize, 0, source.height(), d.frame->data, d.frame->linesize) !=
        d.size.height()) {
        setError(error, "The picture cannot be converted for the video.");
        abandon();
        return false;
    }

    std::int64_t pts = std::isfinite(seconds) ? std::llround(seconds * 1000.0) : d.lastPts + 1;
    if (pts <= d.lastPts)
        pts = d.lastPts + 1000 / d.framesPerSecond;
    d.frame->pts = pts;
    d.lastPts = pts;
    r = avcodec_send_frame(d.codec, d.frame);
    if (r < 0) {
        setError(error, "The video encoder refused a frame: " + averror(r));
        abandon();
        return false;
    }
    if (!d.drainPackets(error)) {
        abandon();
        return false;
    }
    ++d.encoded;
    return true;
}

bool FfmpegVideoEncoder::finish(std::string* error) {
    Impl& d = *impl_;
    if (!d.open) {
        setError(error, "The video is not open.");
        return false;
    }
    int r = avcodec_send_frame(d.codec, nullptr);
    if (r < 0 || !d.drainPackets(error)) {
        if (r < 0)
            setError(error, "The video encoder failed to finish: " + averror(r));
        abandon();
        return false;
    }
    r = av_write_trailer(d.format);
    if (r < 0 || d.format->pb->error < 0) {
        setError(error, "The video could not be completed: " + averror(r < 0 ? r : d.format->pb->error));
        abandon();
        return false;
    }
    r = avio_closep(&d.format->pb);
    if (r < 0) {
        setError(error, "The video could not be completed: " + averror(r));
        abandon();
        return false;
    }
    d.fileCreated = false; // finished: the file stays
    d.close(false);
    return true;
}

void FfmpegVideoEncoder::abandon() { impl_->close(true); }

bool FfmpegVideoEncoder::isOpen() const { return impl_->open; }
QSize FfmpegVideoEncoder::frameSize() const { return impl_->size; }
int FfmpegVideoEncoder::encodedFrameCount() const { return impl_->encoded; }
const std::filesystem::path& FfmpegVideoEncoder::file() const { return impl_->file; }

} // namespace tarvo
