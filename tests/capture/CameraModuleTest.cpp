// The machine's cameras come through the camera module (Qt Multimedia), loaded only where a video
// device node says a camera can exist; frames of a camera's own buffer are read only when asked for.
#include "platform/camera/CameraModule.h"
#include "platform/camera/CaptureDevice.h"
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tarvo {
namespace {

// Whether a library whose file name contains `name` is loaded in this process.
bool isLoaded(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos)
            return true;
    }
    return false;
}

struct DeviceFolderScope {
    explicit DeviceFolderScope(const QTemporaryDir& dir) {
        qunsetenv(kSimulatedCameraEnvironmentVariable);
        SystemCaptureDeviceProvider::setDeviceNodeFolder(dir.path().toStdString());
    }
    ~DeviceFolderScope() {
        SystemCaptureDeviceProvider::setDeviceNodeFolder({});
        setCameraModuleFile({});
    }
};

TEST(SystemCameras, OnlyAVideoDeviceNodeLoadsQtMultimediaAndAMissingModuleIsSaidWhereTheCameraOpens) {
    QTemporaryDir devices;
    const DeviceFolderScope scope(devices);
    SystemCaptureDeviceProvider provider;

    // no device node: the simulated camera, known at once, and Qt Multimedia never loaded
    EXPECT_TRUE(provider.listsAtOnce());
    auto cameras = provider.devices();
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0]->uniqueID(), "tarvo.simulated-camera");
    EXPECT_FALSE(isLoaded(kCameraModuleFileName));
    EXPECT_FALSE(isLoaded("libQt6Multimedia"));

    // a device node but no module that can be loaded: a camera that says why when it is opened
    { std::ofstream((devices.path() + QStringLiteral("/video0")).toStdString()); }
    EXPECT_FALSE(provider.listsAtOnce());
    const std::string broken = (devices.path() + QStringLiteral("/not-a-module.so")).toStdString();
    { std::ofstream(broken) << "not a shared library"; }
    const std::string missing = (devices.path() + QStringLiteral("/") + kCameraModuleFileName).toStdString();
    for (const std::string& module : {missing, broken}) {
        SCOPED_TRACE(module);
        setCameraModuleFile(module);
        cameras = provider.devices();
        ASSERT_EQ(cameras.size(), 1u);
        std::string error;
        EXPECT_EQ(cameras[0]->makeProducer(&error), nullptr);
        EXPECT_EQ(error.rfind("Camera capture cannot be loaded: ", 0), 0u) << error;
    }

    // with the module, the machine's cameras as Qt Multimedia lists them, or the simulated camera
    // where it lists none
    setCameraModuleFile({});
    cameras = provider.devices();
    EXPECT_TRUE(isLoaded(kCameraModuleFileName));
    EXPECT_TRUE(isLoaded("libQt6Multimedia"));
    const CameraModule* module = loadCameraModule(nullptr);
    ASSERT_NE(module, nullptr);
    const std::vector<CameraInput> inputs = module->videoInputs();
    ASSERT_EQ(cameras.size(), std::max<std::size_t>(inputs.size(), 1));
    EXPECT_EQ(SystemCaptureDeviceProvider::usesSimulatedCamera(), inputs.empty());
    if (!inputs.empty()) {
        EXPECT_EQ(cameras[0]->uniqueID(), inputs[0].id);
    }
    // a camera gone since it was listed cannot be opened, and says so
    std::string error;
    EXPECT_EQ(module->createProducer({"no-such-camera", "Gone Cam"}, &error), nullptr);
    EXPECT_EQ(error, "The camera \"Gone Cam\" is no longer connected.");
}

// Pixels in a camera's buffer, as the camera module hands them over.
class BufferPixels : public CameraPixelBuffer {
public:
    explicit BufferPixels(QImage image) : image_(std::move(image)) {}
    bool isValid() const override { return true; }
    bool hasPixels() const override { return !image_.isNull(); }
    QSize size() const override { return image_.size(); }
    QImage toImage() const override {
        ++reads;
        return image_.copy();
    }
    mutable int reads = 0;

private:
    QImage image_;
};

TEST(CameraFrameBuffer, IsSharedByCopiesAndReadOnlyWhenThePixelsAreAskedFor) {
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto pixels = std::make_shared<BufferPixels>(picture);
    const CameraFrame frame(pixels, 6, 1.5);
    const CameraFrame copy = frame;
    EXPECT_TRUE(frame.isValid());
    EXPECT_TRUE(frame.hasPixelBuffer());
    EXPECT_FALSE(frame.holdsImage());
    EXPECT_EQ(frame.size(), QSize(8, 4));
    EXPECT_TRUE(copy.sharesPixelsWith(frame));
    EXPECT_EQ(pixels->reads, 0);
    EXPECT_EQ(frame.uprightImage().size(), QSize(4, 8));
    const CameraFrame own = frame.deepCopy();
    EXPECT_TRUE(own.holdsImage());
    EXPECT_FALSE(own.sharesPixelsWith(frame));
    EXPECT_EQ(own.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(pixels->reads, 2);
    // an empty buffer is no frame; one of no known format has no pixels to read
    EXPECT_FALSE(CameraFrame(std::make_shared<BufferPixels>(QImage())).hasPixelBuffer());
    EXPECT_TRUE(CameraFrame(std::make_shared<BufferPixels>(QImage())).image().isNull());
}

} // namespace
} // namespace tarvo
