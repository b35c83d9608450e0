#include "platform/recording/RecordingPreviewViewController.h"
#include "platform/recording/MediaFolders.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <unistd.h>

namespace tarvo {

namespace {
constexpr double kBarHeight = 56;
constexpr double kMargin = 16;

QString durationText(double seconds)
{
    const int whole = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::lround(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

RecordingPreviewViewController::RecordingPreviewViewController(std::filesystem::path file, QImage poster,
                                                               double seconds, QWidget* parent)
    : ViewController(parent), file_(std::move(file)), poster_(std::move(poster)), seconds_(seconds)
{
    setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    discardButton_ = new Button(QStringLiteral("Discard"), this);
    saveButton_ = new Button(QStringLiteral("Save"), this);
    for (Button* button : {discardButton_, saveButton_})
        button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    titleLabel_ = new QLabel(QStringLiteral("Screen Recording"), this);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    durationLabel_ = new QLabel(durationText(seconds_), this);
    durationLabel_->setTextFormat(Qt::PlainText);
    durationLabel_->setAlignment(Qt::AlignCenter);
    durationLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 15));
    connect(discardButton_, &Button::clicked, this, [this] { discard(); });
    connect(saveButton_, &Button::clicked, this, [this] { save(); });
    setOverrideUserInterfaceStyle(UserInterfaceStyle::Dark);
    layoutViews();
}

RecordingPreviewViewController::~RecordingPreviewViewController()
{
    if (!settled_ && !file_.empty())
        ::unlink(file_.c_str());
}

void RecordingPreviewViewController::setOverrideUserInterfaceStyle(UserInterfaceStyle style)
{
    style_ = style;
    const bool dark = style != UserInterfaceStyle::Light;
    const QColor text = dark ? QColor(Qt::white) : QColor(0x1C, 0x1C, 0x1E);
    const QColor accent = dark ? QColor(0x40, 0x9C, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    QPalette p = titleLabel_->palette();
    p.setColor(QPalette::WindowText, text);
    titleLabel_->setPalette(p);
    p.setColor(QPalette::WindowText, dark ? QColor(0xAE, 0xAE, 0xB2) : QColor(0x6C, 0x6C, 0x70));
    durationLabel_->setPalette(p);
    discardButton_->setTitleColor(accent);
    saveButton_->setTitleColor(accent);
    update();
}

std::optional<std::filesystem::path> RecordingPreviewViewController::save(std::optional<PlatformError>* error)
{
    if (settled_)
        return savedFile_.empty() ? std::nullopt : std::optional(savedFile_);
    std::string message;
    const std::filesystem::path saved =
        placeFileWithoutReplacing(file_, videosDirectory(), file_.stem().string(), ".mp4", &message);
    if (saved.empty()) {
        // the recording stays where it is; the user may try again or discard it
        PlatformError failure{kScreenRecorderErrorDomain, ScreenRecorderErrorFailedToSave, message};
        if (error)
            *error = failure;
        Alert alert;
        alert.title = "Recording Not Saved";
        alert.message = "The recording could not be saved to your Videos folder.\n" + message;
        alert.addAction("Okay", AlertActionStyle::Cancel);
        presentViewController(new AlertController(std::move(alert)), true);
        return std::nullopt;
    }
    savedFile_ = saved;
    settled_ = true;
    finish();
    return saved;
}

void RecordingPreviewViewController::discard()
{
    if (!settled_) {
        ::unlink(file_.c_str());
        settled_ = true;
    }
    finish();
}

void RecordingPreviewViewController::finish()
{
    if (delegate_)
        delegate_->previewControllerDidFinish(this);
}

void RecordingPreviewViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutViews();
}

void RecordingPreviewViewController::layoutViews()
{
    const int top = safeAreaInsets().top();
    discardButton_->setGeometry(static_cast<int>(kMargin), top + 8, 90, static_cast<int>(kBarHeight) - 16);
    saveButton_->setGeometry(width() - static_cast<int>(kMargin) - 90, top + 8, 90, static_cast<int>(kBarHeight) - 16);
    titleLabel_->setGeometry(110, top + 8, std::max(0, width() - 220), static_cast<int>(kBarHeight) - 16);
    durationLabel_->setGeometry(0, height() - 56 - safeAreaInsets().bottom(), width(), 32);
}

void RecordingPreviewViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = style_ != UserInterfaceStyle::Light;
    painter.fillRect(rect(), dark ? QColor(0x00, 0x00, 0x00) : QColor(0xF2, 0xF2, 0xF7));
    if (poster_.isNull())
        return;
    // the first picture of the recording, fitted between the bar and the length
    const double top = safeAreaInsets().top() + kBarHeight + 8;
    const double bottom = height() - 64 - safeAreaInsets().bottom();
    const QRectF area(kMargin * 2, top, width() - kMargin * 4, std::max(0.0, bottom - top));
    QSizeF size = QSizeF(poster_.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath clip;
    clip.addRoundedRect(target, 12, 12);
    painter.setClipPath(clip);
    painter.drawImage(target, poster_);
}

} // namespace tarvo
