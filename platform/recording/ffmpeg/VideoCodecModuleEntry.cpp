// The module's one exported symbol: the table the recorder's loader looks up.
#include "platform/recording/ffmpeg/FfmpegVideoEncoder.h"
#include "platform/recording/ffmpeg/FfmpegVideoFileReader.h"

namespace {
tarvo::VideoEncoderBackend* createEncoder() { return new tarvo::FfmpegVideoEncoder; }
tarvo::VideoReaderBackend* createReader() { return new tarvo::FfmpegVideoFileReader; }
std::string defaultCodecName() { return tarvo::FfmpegVideoEncoder::defaultCodecName(); }

const tarvo::VideoCodecModule kModule{tarvo::kVideoCodecModuleVersion, &createEncoder, &createReader,
                                      &defaultCodecName};
} // namespace

extern "C" const tarvo::VideoCodecModule* tarvo_video_codec_module() { return &kModule; }
