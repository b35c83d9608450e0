/*
 * Shows a transient notice with an optional action button at the bottom of a PhoneWindow's content
 * area. show finds the host, dismisses any live toast there, builds a new one, places it and fades
 * it in. A single-shot timer then dismisses it, but restarts instead while the pointer is over it
 * or its button has focus. dismiss marks the toast with the "tarvoDismissed" property, which
 * current uses to skip toasts that are fading out, and deletes the toast after the fade. Event
 * filters on the host and the button re-place the toast on resize and restart its timer on focus
 * loss.
 */
#include "platform/ui/Toast.h"

#include "platform/system/ApplicationLinks.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PhoneWindow.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace tarvo {

namespace {
constexpr int kMargin = 12;
constexpr int kMaximumWidth = 460;

// Only a widget inside a PhoneWindow has a host; otherwise show and current return nullptr.
QWidget* hostOf(QWidget* anyWidget) {
    auto* phone = anyWidget ? qobject_cast<PhoneWindow*>(anyWidget->window()) : nullptr;
    return phone ? phone->contentArea() : nullptr;
}
} // namespace

Toast::Toast(QWidget* host, const QString& text, const QString& actionTitle, std::function<void()> action)
    : QWidget(host), action_(std::move(action)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(12);
    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("toastText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 14));
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(p);
    row->addWidget(label_, 1);
    if (!actionTitle.isEmpty()) {
        button_ = new Button(actionTitle, this);
        button_->setObjectName(QStringLiteral("toastAction"));
        button_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 15));
        button_->setTitleColor(QColor(0x5A, 0xA8, 0xFF));
        button_->setMinimumWidth(static_cast<int>(button_->titleIntrinsicSize().width()) + 20);
        button_->setFixedHeight(36);
        // Losing focus arrives in eventFilter, which restarts the reading time.
        button_->installEventFilter(this); // it keeps the notice while it has the focus
        connect(button_, &QAbstractButton::clicked, this, [this] {
            // The action is copied first, so the callable the click runs does not depend on the
            // toast's own member once dismiss has started tearing it down.
            auto action = action_;
            dismiss();
            if (action)
                action();
        });
        row->addWidget(button_);
    }
    setAttribute(Qt::WA_Hover, true);
    host->installEventFilter(this); // follows the content area's size
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    // While hovered or focused the timer re-arms rather than dismissing, so the notice stays as
    // long as it is in use.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (underMouse() || (button_ && button_->hasFocus()))
            restartTimer();
        else
            dismiss();
    });
    restartTimer();
}

Toast* Toast::current(QWidget* anyWidget) {
    QWidget* host = hostOf(anyWidget);
    if (!host)
        return nullptr;
    // Only direct children are searched; the first that is visible and not yet dismissed counts as
    // current.
    for (Toast* toast : host->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (toast->isVisible() && toast->property("tarvoDismissed").isNull())
            return toast;
    }
    return nullptr;
}

Toast* Toast::show(QWidget* anyWidget, const QString& text, const QString& actionTitle, std::function<void()> action) {
    QWidget* host = hostOf(anyWidget);
    if (!host)
        return nullptr;
    // At most one live toast per host: the old one fades out while the new one fades in.
    if (Toast* old = current(anyWidget))
        old->dismiss();
    auto* toast = new Toast(host, text, actionTitle, std::move(action));
    toast->place();
    // Alpha is set to zero before the widget is shown, so it never appears at full opacity before
    // the fade begins.
    Animation::setAlpha(toast, 0.0);
    // The qualified call picks the widget's own show rather than Toast::show.
    toast->QWidget::show();
    toast->raise();
    Animation::fade(toast, 1.0, 0.2);
    return toast;
}

QString Toast::folderText(const std::filesystem::path& folder) {
    const QString path = QDir::cleanPath(QString::fromStdString(folder.string()));
    const QString home = QDir::cleanPath(QDir::homePath());
    // With home /home/a, /home/a gives "~" and /home/a/Pictures gives "~/Pictures". /home/ab is
    // left as it is because of the '/' check, and a home of "/" is never abbreviated.
    if (path == home)
        return QStringLiteral("~");
    if (!home.isEmpty() && home != QStringLiteral("/") && path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

Toast* Toast::showSavedFile(QWidget* anyWidget, const QString& what, const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    const QString text = QStringLiteral("%1 saved in %2").arg(what, folderText(folder));
    // The folder is captured by value, so the action stays valid after the caller's path is gone.
    return show(anyWidget, text, QStringLiteral("Open Folder"), [folder] {
        ApplicationLinks::openURLSayingFailure(
            QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString(), "Folder");
    });
}

void Toast::dismiss() {
    // Repeat calls, from the timer, the button or a newer toast, are ignored once the property is
    // set.
    if (!property("tarvoDismissed").isNull())
        return;
    setProperty("tarvoDismissed", true);
    timer_->stop();
    // Clicks pass through to the screen below while the toast fades out.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (button_ && button_->hasFocus())
        button_->clearFocus();
    // The guard skips deleteLater if the toast was destroyed, for example with its host, before
    // the fade ended.
    QPointer<Toast> self(this);
    Animation::fade(this, 0.0, 0.2, [self] {
        if (self)
            self->deleteLater();
    });
}

// reading time is not an animation: it is never shortened
void Toast::restartTimer() { timer_->start(static_cast<int>(kSeconds * 1000)); }

void Toast::place() {
    QWidget* host = parentWidget();
    if (!host)
        return;
    // A 390-wide host gives min(460, 390-24)=366. Height comes from heightForWidth, so the wrapped
    // label fits, but never less than the layout's minimum. The bottom edge sits 20 above the
    // host's.
    const int width = std::min(kMaximumWidth, host->width() - 2 * kMargin);
    const int height = std::max(layout()->heightForWidth(width), layout()->minimumSize().height());
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin - 8, width, height);
}

bool Toast::event(QEvent* event) {
    // Paints its own rounded dark panel and reports the paint as handled.
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(255, 255, 255, 40));
        p.setBrush(QColor(0x1F, 0x2A, 0x38, 245));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        return true;
    }
    return QWidget::event(event);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    // Host resizes re-centre the toast and recompute its height, since the width can change.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The full reading time starts again once the button loses focus.
    if (watched == button_ && event->type() == QEvent::FocusOut)
        restartTimer();
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvo
