#include "shell/WalkthroughLabelView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/StaticLabel.h"
#include "shell/CustomWalkthroughView.h"
#include "platform/ui/TRColors.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tarvo {

WalkthroughLabelView::WalkthroughLabelView(QWidget* parent) : QWidget(parent) { commonInit(); }

void WalkthroughLabelView::commonInit() {
    setObjectName(QStringLiteral("WalkthroughLabelView"));
    setAttribute(Qt::WA_TranslucentBackground, true);
    // the card's rounded edges blend a unit apart painted straight and through the kept picture: the
    // first frame goes through the picture too, so the card looks the same from the first frame on
    look_.setPaintsFirstFrameDirectly(false);

    // laid over the moving camera picture, the text is painted once and its picture copied after
    textLabel_ = new StaticLabel(this);
    textLabel_->setObjectName(QStringLiteral("WalkthroughText"));
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setWordWrap(true);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 18));
    QPalette pal = textLabel_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    textLabel_->setPalette(pal);
    textLabel_->setText(text_);

    skipButton_ = new Button(QStringLiteral("Skip Tutorial"), this);
    skipButton_->setObjectName(QStringLiteral("SkipTutorialButton"));
    skipButton_->setTitleColor(colorWithHex(TRPalette::kBlue));
    skipButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Bold"), 16));
    connect(skipButton_, &Button::clicked, this, &WalkthroughLabelView::skipTutorial);
    layoutSubviews();
}

void WalkthroughLabelView::setText(const QString& text) {
    text_ = text;
    textLabel_->setText(text);
}

void WalkthroughLabelView::skipTutorial() {
    if (walkthroughView_)
        walkthroughView_->skipTutorial();
}

void WalkthroughLabelView::paintEvent(QPaintEvent*) {
    // Navy card, corner radius 5, a 1-point border in the moon grey (drawn inside the bounds).
    // (painted again at every frame of a moving picture under it: the look is kept)
    QPainter painter(this);
    look_.draw(painter, size(), QString(), [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 4.5, 4.5);
        p.fillPath(path, colorWithHex(TRPalette::kNavy));
        p.setPen(QPen(colorWithHex(TRPalette::kMoon), 1));
        p.drawPath(path);
    });
}

void WalkthroughLabelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void WalkthroughLabelView::layoutSubviews() {
    const QSizeF s = skipButton_->intrinsicContentSize();
    const double w = width(), h = height();
    const QRectF label(15, 10, w - 30, h - 40 - s.height());
    textLabel_->setGeometry(label.toRect());
    skipButton_->setGeometry(
        QRectF(w - s.width() - 15, label.y() + label.height() + 10, s.width(), s.height()).toAlignedRect());
}

} // namespace tarvo
