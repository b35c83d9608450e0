#include "platform/ui/AlertController.h"

#include "platform/system/MainThread.h"
#include "platform/ui/Button.h"
#include "platform/ui/FillParent.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiLog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <cmath>
#include <deque>

// Every alert shown is told at info level (off unless asked for: QT_LOGGING_RULES="tarvo.alerts.info=true").
Q_LOGGING_CATEGORY(lcAlerts, "tarvo.alerts", QtWarningMsg)

namespace tarvo {

namespace {

constexpr int kCardWidth = 270;
constexpr int kButtonHeight = 44;
// Lighter than the panels of popups, with a blue rim and a shadow, so an alert stands out over any
// popup beneath it.
const QColor kCardColor(0x2B, 0x4D, 0x72);
const QColor kRim(0x24, 0x86, 0xF8, 150);
const QColor kAccent(0x24, 0x86, 0xF8);
const QColor kDestructive(0xFF, 0x45, 0x3A);
const QColor kSeparator(255, 255, 255, 46);
const QColor kDim(0, 0, 0, 102);

class Card : public QWidget {
public:
    using QWidget::QWidget;
    QList<QLineF> separators;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fillRoundedPanel(p, QRectF(rect()), 14, kCardColor);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kRim, 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
        p.setPen(QPen(kSeparator, 1));
        for (const auto& l : separators)
            p.drawLine(l);
    }
};

// Longest title and message an alert shows; the rest is cut off with an ellipsis. A reminder or a
// file name may carry any amount of text, and laying out a megabyte froze the window for seconds.
constexpr qsizetype kMaxTitleCharacters = 200;
constexpr qsizetype kMaxMessageCharacters = 4000;
// The card keeps this much of the window's height free around it.
constexpr int kCardMargin = 20;

// A plain-text label that wraps at word boundaries and, where a word is wider than the line (a
// long path or address), inside the word, so no text ever runs past the card.
class AlertTextLabel : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QTextLayout layout;
        return static_cast<int>(std::ceil(lay(layout, width)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout;
        lay(layout, width());
        layout.draw(&p, QPointF(0, 0));
    }

private:
    // Lays out the text at `width`; returns its height.
    qreal lay(QTextLayout& layout, int width) const {
        QString shown = text();
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(shown);
        layout.setFont(font());
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const QFontMetricsF metrics(font());
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += std::max(line.height(), metrics.lineSpacing());
        }
        layout.endLayout();
        return y;
    }
};

QLabel* makeLabel(QWidget* parent, const QFont& font, const QColor& color) {
    auto* label = new AlertTextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

} // namespace

QString boundedAlertText(const std::string& text, qsizetype maxCharacters) {
    QString bounded = QString::fromStdString(text);
    if (bounded.size() <= maxCharacters)
        return bounded;
    qsizetype cut = maxCharacters;
    if (bounded.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    bounded.truncate(cut);
    bounded.append(QChar(0x2026));
    return bounded;
}

AlertController::AlertController(Alert alert, QWidget* parent) : ViewController(parent), alert_(std::move(alert)) {
    setObjectName(QStringLiteral("AlertController"));
    setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    setFocusPolicy(Qt::StrongFocus);
    setProperty(PhoneWindow::kStatusBarDimProperty, kDim);
    card_ = new Card(this);
    card_->setObjectName(QStringLiteral("AlertCard"));
    titleLabel_ = makeLabel(card_, Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17), Qt::white);
    titleLabel_->setObjectName(QStringLiteral("AlertTitle"));
    // The message scrolls inside the card when it is taller than the room the window leaves.
    messageScroll_ = new QScrollArea(card_);
    messageScroll_->setObjectName(QStringLiteral("AlertMessageScroll"));
    messageScroll_->setFrameShape(QFrame::NoFrame);
    messageScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    messageScroll_->setFocusPolicy(Qt::NoFocus);
    // Clear, so the card shows through.
    QPalette clear = messageScroll_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    messageScroll_->setPalette(clear);
    messageScroll_->viewport()->setAutoFillBackground(false);
    // A thin light handle on the card, as the panels' lists have.
    messageScroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    messageLabel_ = makeLabel(nullptr, Fonts::font(QStringLiteral("AvenirNext-Medium"), 14), QColor(0xE6, 0xE6, 0xE6));
    messageLabel_->setObjectName(QStringLiteral("AlertMessage"));
    messageLabel_->setAutoFillBackground(false);
    messageScroll_->setWidget(messageLabel_);
    titleLabel_->setText(boundedAlertText(alert_.title.value_or(std::string()), kMaxTitleCharacters));
    messageLabel_->setText(boundedAlertText(alert_.message.value_or(std::string()), kMaxMessageCharacters));
    titleLabel_->setVisible(alert_.title.has_value() && !alert_.title->empty());
    const bool hasMessage = alert_.message.has_value() && !alert_.message->empty();
    messageScroll_->setVisible(hasMessage);
    messageLabel_->setVisible(hasMessage);

    const auto preferred = alert_.preferredActionIndex;
    const bool anyPreferred = preferred && *preferred < alert_.actions.size();
    for (std::size_t i = 0; i < alert_.actions.size(); ++i) {
        const AlertAction& a = alert_.actions[i];
        auto* b = new Button(QString::fromStdString(a.title), card_);
        b->setObjectName(QStringLiteral("AlertAction%1").arg(i));
        const bool bold = anyPreferred ? (*preferred == i) : a.style == AlertActionStyle::Cancel;
        b->setTitleFont(
            Fonts::font(bold ? QStringLiteral("AvenirNext-DemiBold") : QStringLiteral("AvenirNext-Medium"), 17));
        b->setTitleColor(a.style == AlertActionStyle::Destructive ? kDestructive : kAccent);
        b->setAdjustsFontSizeToFitWidth(true, 0.7);
        connect(b, &Button::clicked, this, [this, i] { chooseAction(i); });
        buttons_.append(b);
    }
    // The keyboard lands on the default action (Return's, else the cancel action, else the first),
    // so Return answers it and Tab moves on from there.
    std::optional<std::size_t> focused = returnActionIndex();
    if (!focused)
        focused = cancelActionIndex();
    if (!focused && !buttons_.isEmpty())
        focused = 0;
    if (focused)
        setFocusProxy(buttons_[static_cast<qsizetype>(*focused)]);
    layoutCard();
}

std::optional<std::size_t> AlertController::cancelActionIndex() const {
    for (std::size_t i = 0; i < alert_.actions.size(); ++i) {
        if (alert_.actions[i].style == AlertActionStyle::Cancel)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> AlertController::returnActionIndex() const {
    if (alert_.preferredActionIndex && *alert_.preferredActionIndex < alert_.actions.size()) {
        return alert_.preferredActionIndex;
    }
    if (alert_.actions.size() == 1)
        return std::size_t{0};
    return std::nullopt;
}

void AlertController::chooseAction(std::size_t index) {
    if (chosen_ || index >= alert_.actions.size())
        return;
    chosen_ = true;
    std::function<void()> handler = alert_.actions[index].handler;
    std::function<void()> closed = closed_;
    if (presentingViewController()) {
        dismissViewControllerAnimated(true, [handler, closed] {
            if (handler)
                handler();
            if (closed)
                closed();
        });
        return;
    }
    hide();
    deleteLater();
    if (handler)
        handler();
    if (closed)
        closed();
}

void AlertController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kDim);
    // The status strip follows the dim while the alert fades. Told only when the alpha changed:
    // an alert laid over the whole window also covers the strip, so the strip's repaint paints
    // the alert again, and telling it at every paint kept the two repainting each other.
    if (const double alpha = viewAlpha(); alpha != toldStatusBarAlpha_) {
        toldStatusBarAlpha_ = alpha;
        PhoneWindow::statusBarDimChanged(this);
    }
    // A soft shadow under the card, a little lower than it.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const QRectF card = QRectF(card_->geometry()).translated(0, 6);
    constexpr int kShadowSteps = 14;
    for (int i = kShadowSteps; i > 0; --i) {
        p.setBrush(QColor(0, 0, 0, 9));
        p.drawRoundedRect(card.adjusted(-i, -i, i, i), 14 + i, 14 + i);
    }
}

void AlertController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (auto i = cancelActionIndex())
            chooseAction(*i);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto i = returnActionIndex())
            chooseAction(*i);
        event->accept();
        return;
    }
    ViewController::keyPressEvent(event);
}

// Taps beside the card do nothing: an alert closes only through its actions.
void AlertController::mousePressEvent(QMouseEvent* event) { event->accept(); }

void AlertController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutCard();
}

void AlertController::layoutCard() {
    const int width = std::min(kCardWidth, std::max(160, this->width() - 40));
    const int inner = width - 32;
    const int n = static_cast<int>(buttons_.size());
    const int buttonsHeight = (n == 2 ? 1 : n) * kButtonHeight;
    // Title and message share what the window leaves beside the margins and the buttons, which
    // always show; the title takes at most half of it, the message scrolls in the rest.
    const int room = std::max(2 * kButtonHeight, height() - 2 * kCardMargin - buttonsHeight - 40);
    int y = 20;
    if (titleLabel_->isVisibleTo(card_)) {
        const int h = std::min(titleLabel_->heightForWidth(inner), room / 2);
        titleLabel_->setGeometry(16, y, inner, h);
        y += h + 4;
    }
    if (messageScroll_->isVisibleTo(card_)) {
        const int visible = std::max(kButtonHeight, room - (y - 20));
        int h = messageLabel_->heightForWidth(inner);
        int labelWidth = inner;
        if (h > visible) {
            labelWidth = inner - messageScroll_->verticalScrollBar()->sizeHint().width();
            h = messageLabel_->heightForWidth(labelWidth);
        }
        messageLabel_->resize(labelWidth, h);
        messageScroll_->setGeometry(16, y, inner, std::min(h, visible));
        y += std::min(h, visible);
    }
    y += 20;
    auto* card = static_cast<Card*>(card_);
    card->separators.clear();
    if (n == 2) {
        // Side by side, the cancel action on the left.
        int first = 0, second = 1;
        if (alert_.actions[1].style == AlertActionStyle::Cancel &&
            alert_.actions[0].style != AlertActionStyle::Cancel) {
            first = 1;
            second = 0;
        }
        card->separators << QLineF(0, y + 0.5, width, y + 0.5)
                         << QLineF(width / 2.0, y, width / 2.0, y + kButtonHeight);
        buttons_[first]->setGeometry(0, y, width / 2, kButtonHeight);
        buttons_[second]->setGeometry(width / 2, y, width - width / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        // Stacked, the cancel action last.
        QList<int> order;
        for (int i = 0; i < n; ++i) {
            if (alert_.actions[static_cast<std::size_t>(i)].style != AlertActionStyle::Cancel)
                order << i;
        }
        for (int i = 0; i < n; ++i) {
            if (alert_.actions[static_cast<std::size_t>(i)].style == AlertActionStyle::Cancel)
                order << i;
        }
        for (int i : order) {
            card->separators << QLineF(0, y + 0.5, width, y + 0.5);
            buttons_[i]->setGeometry(0, y, width, kButtonHeight);
            y += kButtonHeight;
        }
    }
    card_->setGeometry((this->width() - width) / 2, std::max(0, (height() - y) / 2), width, y);
    card_->update();
}

// --- the global presenter ---------------------------------------------------------------------

namespace {

struct AlertQueue {
    std::deque<Alert> waiting;
    QPointer<AlertController> visible;
    QPointer<QWidget> ownWindow;
};

AlertQueue& queue() {
    static AlertQueue q;
    return q;
}

void showNext();

void showAlert(Alert alert) {
    AlertQueue& q = queue();
    QWidget* host = nullptr;
    if (PhoneWindow* phone = PhoneWindow::current(); phone && phone->isVisible())
        host = phone;
    if (!host) {
        if (!q.ownWindow) {
            auto* w = new QWidget();
            w->setObjectName(QStringLiteral("AlertWindow"));
            w->setWindowTitle(QStringLiteral("Tarvo"));
            w->resize(PhoneWindow::defaultSize());
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            q.ownWindow = w;
        }
        host = q.ownWindow;
        host->show();
    }
    qCInfo(lcAlerts).noquote() << "alert shown:" << boundedAlertText(alert.title.value_or(""), kMaxTitleCharacters)
                               << boundedAlertText(alert.message.value_or(""), kMaxMessageCharacters);
    std::function<void()> shown = std::move(alert.shown);
    alert.shown = nullptr;
    auto* controller = new AlertController(std::move(alert), host);
    new FillParent(controller, host);
    controller->setGeometry(host->rect());
    controller->setClosedCallback([] {
        AlertQueue& qq = queue();
        qq.visible = nullptr;
        if (qq.waiting.empty() && qq.ownWindow)
            qq.ownWindow->close();
        showNext();
    });
    q.visible = controller;
    controller->show();
    controller->raise();
    controller->setFocus(Qt::OtherFocusReason);
    controller->beginAppearanceTransition(true, false);
    controller->endAppearanceTransition();
    if (shown)
        shown();
}

void showNext() {
    AlertQueue& q = queue();
    if (q.visible || q.waiting.empty())
        return;
    Alert next = std::move(q.waiting.front());
    q.waiting.pop_front();
    showAlert(std::move(next));
}

} // namespace

void AlertPresenterWindow::present(Alert alert) {
    if (!isMainThread()) {
        auto shared = std::make_shared<Alert>(std::move(alert));
        runOnMainThread([shared] { AlertPresenterWindow().present(std::move(*shared)); });
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCWarning(lcUi) << "alert without an interface:" << QString::fromStdString(alert.message.value_or(""));
        return;
    }
    queue().waiting.push_back(std::move(alert));
    showNext();
}

void AlertPresenterWindow::install() { AlertPresenter::setShared(std::make_shared<AlertPresenterWindow>()); }

AlertController* AlertPresenterWindow::visibleAlert() { return queue().visible; }

} // namespace tarvo

namespace tarvo {

void AlertController::hideEvent(QHideEvent* event) {
    ViewController::hideEvent(event);
    toldStatusBarAlpha_ = -1;
    PhoneWindow::statusBarDimChanged(this);
}

} // namespace tarvo
