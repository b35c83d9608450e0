#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"

#include <QLabel>
#include <QPainter>

namespace tarvo {

namespace {
constexpr double kPushSeconds = 0.25;

class NavigationBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), screenBackgroundColor());
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), QColor(255, 255, 255, 40));
    }
};
} // namespace

NavigationController::NavigationController(ViewController* root, QWidget* parent) : ViewController(parent) {
    setStyleSheet(QString());
    bar_ = new NavigationBar(this);
    bar_->setObjectName(QStringLiteral("NavigationBar"));
    titleLabel_ = new QLabel(bar_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18));
    QPalette pal = titleLabel_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    titleLabel_->setPalette(pal);
    backButton_ = new Button(QStringLiteral("\u2039 Back"), bar_);
    backButton_->setObjectName(QStringLiteral("NavigationBackButton"));
    backButton_->setTitleColor(Qt::white);
    backButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 17));
    backButton_->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(backButton_, &Button::clicked, this, [this] { popViewControllerAnimated(true); });
    stackArea_ = new QWidget(this);
    if (root) setViewControllers({root});
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> out;
    for (const auto& vc : stack_) {
        if (vc) out.append(vc.data());
    }
    return out;
}

ViewController* NavigationController::topViewController() const {
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

void NavigationController::pushViewController(ViewController* vc, bool animated) {
    if (!vc || stack_.contains(QPointer<ViewController>(vc))) return;
    ViewController* below = topViewController();
    appendScreen(vc);
    const bool onScreen = appearance() == Appearance::Appeared;
    if (onScreen) {
        if (below) below->beginAppearanceTransition(false, animated);
        vc->beginAppearanceTransition(true, animated);
    }
    refreshBar();
    QPointer<ViewController> b(below), top(vc);
    auto finish = [b, top, onScreen] {
        if (!onScreen) return;
        if (b) b->endAppearanceTransition();
        if (top) top->endAppearanceTransition();
    };
    if (below && animated) {
        Animation::crossDissolve(below, vc, kPushSeconds, finish);
    } else {
        if (below) below->hide();
        vc->show();
        finish();
    }
}

void NavigationController::popViewControllerAnimated(bool animated) {
    const auto list = viewControllers();
    if (list.size() < 2) return;
    ViewController* top = list.last();
    ViewController* below = list.at(list.size() - 2);
    stack_.removeAll(QPointer<ViewController>(top));
    const bool onScreen = appearance() == Appearance::Appeared;
    if (onScreen) {
        top->beginAppearanceTransition(false, animated);
        below->beginAppearanceTransition(true, animated);
    }
    below->setGeometry(stackArea_->rect());
    refreshBar();
    QPointer<ViewController> t(top), b(below);
    QPointer<NavigationController> self(this);
    auto finish = [t, b, self, onScreen] {
        if (onScreen) {
            if (t) t->endAppearanceTransition();
            if (b) b->endAppearanceTransition();
        }
        if (t && self) self->removeScreen(t);
    };
    if (animated) {
        Animation::crossDissolve(top, below, kPushSeconds, finish);
    } else {
        top->hide();
        below->show();
        finish();
    }
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
    while (viewControllers().size() > 2) {
        ViewController* second = viewControllers().at(viewControllers().size() - 2);
        stack_.removeAll(QPointer<ViewController>(second));
        removeScreen(second);
    }
    popViewControllerAnimated(animated);
}

void NavigationController::setViewControllers(const QList<ViewController*>& newStack) {
    const bool onScreen = appearance() == Appearance::Appeared;
    ViewController* oldTop = topViewController();
    const auto old = viewControllers();
    stack_.clear();
    for (ViewController* vc : newStack) {
        if (!vc) continue;
        appendScreen(vc);
    }
    ViewController* newTop = topViewController();
    if (onScreen && oldTop && oldTop != newTop) {
        oldTop->beginAppearanceTransition(false, false);
        oldTop->endAppearanceTransition();
    }
    for (ViewController* vc : old) {
        if (!newStack.contains(vc)) removeScreen(vc);
    }
    if (newTop) {
        newTop->show();
        if (onScreen && newTop != oldTop) {
            newTop->beginAppearanceTransition(true, false);
            newTop->endAppearanceTransition();
        }
    }
    refreshBar();
}

void NavigationController::appendScreen(ViewController* vc) {
    vc->setParent(stackArea_);
    vc->setGeometry(stackArea_->rect());
    vc->hide();
    stack_.append(vc);
    addChildViewController(vc);
    connect(vc->navigationItem(), &NavigationItem::changed, this, &NavigationController::refreshBar,
            Qt::UniqueConnection);
}

void NavigationController::removeScreen(ViewController* vc) {
    if (!vc) return;
    disconnect(vc->navigationItem(), nullptr, this, nullptr);
    vc->removeFromParentViewController();
    vc->hide();
    vc->deleteLater();
}

bool NavigationController::isNavigationBarHidden() const { return bar_->isHidden(); }

void NavigationController::setNavigationBarHidden(bool hidden) {
    bar_->setHidden(hidden);
    layoutStack();
}

int NavigationController::navigationBarHeight() const { return bar_->isHidden() ? 0 : kBarHeight; }

void NavigationController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutStack();
}

void NavigationController::layoutStack() {
    const int barH = navigationBarHeight();
    bar_->setGeometry(0, 0, width(), kBarHeight);
    stackArea_->setGeometry(0, barH, width(), std::max(0, height() - barH));
    for (ViewController* vc : viewControllers()) vc->setGeometry(stackArea_->rect());
    refreshBar();
}

void NavigationController::refreshBar() {
    ViewController* top = topViewController();
    const auto list = viewControllers();
    NavigationItem* item = top ? top->navigationItem() : nullptr;
    titleLabel_->setText(item ? item->title() : QString());

    if (shownLeft_ && (!item || shownLeft_ != item->leftBarButtonItem())) shownLeft_->hide();
    if (shownRight_ && (!item || shownRight_ != item->rightBarButtonItem())) shownRight_->hide();
    shownLeft_ = item ? item->leftBarButtonItem() : nullptr;
    shownRight_ = item ? item->rightBarButtonItem() : nullptr;

    const int w = bar_->width();
    const int h = kBarHeight;
    int leftEdge = 8;
    int rightEdge = w - 8;
    if (shownLeft_) {
        shownLeft_->setParent(bar_);
        const QSize s = shownLeft_->sizeHint().boundedTo(QSize(w / 3, h));
        shownLeft_->setGeometry(8, (h - s.height()) / 2, std::max(s.width(), 30), s.height());
        shownLeft_->show();
        leftEdge = shownLeft_->geometry().right() + 8;
    }
    const bool showBack = !shownLeft_ && list.size() > 1 && !(item && item->hidesBackButton());
    backButton_->setVisible(showBack);
    if (showBack) {
        backButton_->setGeometry(8, 0, 90, h);
        leftEdge = backButton_->geometry().right() + 8;
    }
    if (shownRight_) {
        shownRight_->setParent(bar_);
        const QSize s = shownRight_->sizeHint().boundedTo(QSize(w / 3, h));
        shownRight_->setGeometry(w - 8 - std::max(s.width(), 30), (h - s.height()) / 2, std::max(s.width(), 30),
                                 s.height());
        shownRight_->show();
        rightEdge = shownRight_->geometry().left() - 8;
    }
    const int side = std::max(leftEdge, w - rightEdge);
    titleLabel_->setGeometry(side, 0, std::max(0, w - 2 * side), h);
}

} // namespace tarvo
