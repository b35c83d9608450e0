#include "platform/ui/KeyboardNavigation.h"

#include "platform/ui/PhoneWindow.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WalkthroughOverlay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <algorithm>
#include <map>

namespace tarvo {

namespace {

// The actions one screen registered, kept as its child so they go with it.
class KeyActionSet : public QObject {
public:
    explicit KeyActionSet(QObject* parent) : QObject(parent) {}
    std::map<KeyAction, std::function<void()>> actions;
};

KeyActionSet* actionSetOf(const QWidget* screen) {
    if (!screen)
        return nullptr;
    for (QObject* child : screen->children()) {
        if (auto* set = dynamic_cast<KeyActionSet*>(child))
            return set;
    }
    return nullptr;
}

// The ring drawn around the focused control (a child of the window above everything else), wholly
// outside it: its blue and white lines (four pixels) never cover the control's own text.
class FocusRing : public QWidget {
public:
    static constexpr int kMargin = 4;
    explicit FocusRing(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setAttribute(Qt::WA_TranslucentBackground, true);
        setFocusPolicy(Qt::NoFocus);
    }

    // The control's place in the ring's coordinates: the ring leaves it alone, its rounded corners too.
    void setControlRect(const QRect& control) { control_ = control; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(control_)));
        KeyboardNavigation::paintRing(p, rect());
    }

private:
    QRect control_;
};

KeyboardNavigation*& instance() {
    static KeyboardNavigation* nav = nullptr;
    return nav;
}

bool isInside(const QWidget* w, const QWidget* ancestor) {
    return w && ancestor && (w == ancestor || ancestor->isAncestorOf(w));
}

WalkthroughOverlay* walkthroughOf(QWidget* window) {
    WalkthroughOverlay* overlay = Walkthrough::runningOverlay();
    if (!overlay || !window || overlay->window() != window || !overlay->isVisible())
        return nullptr;
    return overlay;
}

// What the walkthrough leaves reachable: its own controls and the widgets shown in its holes.
bool reachableUnderWalkthrough(const QWidget* w, const WalkthroughOverlay* overlay) {
    if (isInside(w, overlay))
        return true;
    for (const auto& hole : overlay->holes()) {
        if (isInside(w, hole.view))
            return true;
    }
    return false;
}

bool isTextInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// Rows from top to bottom (a control whose centre lies within the row's first control starts no
// new row), left to right inside a row.
void sortInVisibleOrder(std::vector<QWidget*>& widgets, QWidget* window) {
    struct Item {
        QWidget* w;
        QRect r;
    };
    std::vector<Item> items;
    for (QWidget* w : widgets)
        items.push_back({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.r.center().y() < b.r.center().y(); });
    std::vector<std::vector<Item>> rows;
    for (const Item& item : items) {
        if (!rows.empty()) {
            const QRect& first = rows.back().front().r;
            if (item.r.center().y() <= first.bottom()) {
                rows.back().push_back(item);
                continue;
            }
        }
        rows.push_back({item});
    }
    widgets.clear();
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const Item& a, const Item& b) { return a.r.left() < b.r.left(); });
        for (const Item& item : row)
            widgets.push_back(item.w);
    }
}

bool takesTab(QWidget* w, QWidget* window) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window) || !w->isVisible())
        return false;
    if (qobject_cast<ViewController*>(w))
        return false; // screens take keys, Tab visits their controls
    // a control scrolled or moved out of sight is not visited
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    return r.intersects(window->rect()) && w->width() > 0 && w->height() > 0;
}

void collect(QWidget* root, QWidget* window, std::vector<QWidget*>& out) {
    if (!root || !root->isVisible())
        return;
    if (takesTab(root, window))
        out.push_back(root);
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible())
            collect(w, window, out);
    }
}

// The screen shown inside `layer` that registered actions, the deepest visible one.
QWidget* registeredScreenIn(QWidget* layer) {
    if (!layer || !layer->isVisible())
        return nullptr;
    if (auto* reveal = qobject_cast<RevealViewController*>(layer)) {
        if (reveal->isRearOpen())
            return nullptr;
        return registeredScreenIn(reveal->frontViewController());
    }
    QWidget* found = actionSetOf(layer) ? layer : nullptr;
    for (QObject* child : layer->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        if (QWidget* deeper = registeredScreenIn(w))
            found = deeper;
    }
    return found;
}

struct ShortcutKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyAction action;
    const char* keys;
    const char* what;
};

constexpr ShortcutKey kShortcuts[] = {
    {Qt::Key_Left, Qt::ControlModifier, KeyAction::PreviousDay, "Ctrl+Left", "previous day"},
    {Qt::Key_Right, Qt::ControlModifier, KeyAction::NextDay, "Ctrl+Right", "next day"},
    {Qt::Key_N, Qt::ControlModifier, KeyAction::Now, "Ctrl+N", "now (today at the current time)"},
    {Qt::Key_B, Qt::ControlModifier, KeyAction::SunMoon, "Ctrl+B", "switch between the sun and the moon"},
    {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, KeyAction::Screenshot, "Ctrl+Shift+S",
     "screenshot of the Sky View"},
};

} // namespace

KeyboardNavigation::KeyboardNavigation() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void KeyboardNavigation::install() {
    if (instance() || !qApp)
        return;
    instance() = new KeyboardNavigation();
    qApp->installEventFilter(instance());
}

void KeyboardNavigation::setAction(QWidget* screen, KeyAction action, std::function<void()> handler) {
    if (!screen)
        return;
    KeyActionSet* set = actionSetOf(screen);
    if (!set)
        set = new KeyActionSet(screen);
    set->actions[action] = std::move(handler);
}

void KeyboardNavigation::setButtonActions(QWidget* screen,
                                          std::initializer_list<std::pair<KeyAction, QAbstractButton*>> actions) {
    for (const auto& [action, button] : actions) {
        if (!button)
            continue;
        QPointer<QAbstractButton> guard(button);
        setAction(screen, action, [guard] {
            if (guard && guard->isVisible() && guard->isEnabled())
                guard->click();
        });
    }
}

bool KeyboardNavigation::trigger(QWidget* window, KeyAction action) {
    KeyActionSet* set = actionSetOf(frontScreen(window));
    if (!set)
        return false;
    const auto it = set->actions.find(action);
    if (it == set->actions.end() || !it->second)
        return false;
    it->second();
    return true;
}

QWidget* KeyboardNavigation::frontLayer(QWidget* window) {
    auto* phone = qobject_cast<PhoneWindow*>(window);
    if (!phone)
        return window;
    // alerts lie over the whole window, above the content area
    const QObjectList& top = phone->children();
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        auto* w = qobject_cast<ViewController*>(*it);
        if (w && w->isVisible())
            return w;
    }
    const QObjectList& children = phone->contentArea()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (!w || !w->isVisible() || qobject_cast<WalkthroughOverlay*>(w))
            continue;
        if (qobject_cast<ViewController*>(w))
            return w;
    }
    return phone->contentArea();
}

QWidget* KeyboardNavigation::frontScreen(QWidget* window) {
    if (walkthroughOf(window))
        return nullptr;
    return registeredScreenIn(frontLayer(window));
}

std::vector<QWidget*> KeyboardNavigation::tabOrder(QWidget* window) {
    std::vector<QWidget*> out;
    if (!window)
        return out;
    if (WalkthroughOverlay* overlay = walkthroughOf(window)) {
        // The step's own controls first, the tutorial's (its Skip) after them: Tab from the step's
        // control never lands on Skip before the step's other controls.
        for (const auto& hole : overlay->holes())
            collect(hole.view, window, out);
        out.erase(std::unique(out.begin(), out.end()), out.end());
        sortInVisibleOrder(out, window);
        std::vector<QWidget*> own;
        collect(overlay, window, own);
        sortInVisibleOrder(own, window);
        out.insert(out.end(), own.begin(), own.end());
        return out;
    }
    QWidget* layer = frontLayer(window);
    if (auto* reveal = qobject_cast<RevealViewController*>(layer); reveal && reveal->isRearOpen())
        layer = reveal->rearViewController();
    collect(layer, window, out);
    // a notice over the screens (its action button) is reached from every layer
    if (auto* phone = qobject_cast<PhoneWindow*>(window))
        for (Toast* toast : phone->contentArea()->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly))
            if (Toast::current(window) == toast)
                collect(toast, window, out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    sortInVisibleOrder(out, window);
    return out;
}

void KeyboardNavigation::paintRing(QPainter& p, const QRectF& rect) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    const QRectF r = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = std::min(10.0, std::min(r.width(), r.height()) / 2.0);
    // the accent blue with a thin white edge inside, visible on navy, on photos and on white
    p.setPen(QPen(QColor(0x24, 0x86, 0xF8), 3.0));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), std::max(0.0, radius - 2), std::max(0.0, radius - 2));
    p.restore();
}

bool KeyboardNavigation::focusFirstControl(QWidget* screen) {
    if (!screen)
        return false;
    for (QWidget* w : tabOrder(screen->window())) {
        if (screen->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool KeyboardNavigation::focusRingVisible(QWidget* window) {
    KeyboardNavigation* nav = instance();
    return nav && nav->ring_ && nav->ring_->window() == window && nav->ring_->isVisible();
}

QRect KeyboardNavigation::focusRingRect(QWidget* window) {
    return focusRingVisible(window) ? instance()->ring_->geometry() : QRect();
}

QString KeyboardNavigation::shortcutList() {
    QString text = QStringLiteral("Tab, Shift+Tab  move between controls; Return or Space presses one\n"
                                  "Esc  close the popup, picker or tutorial in front\n"
                                  "F10, Ctrl+M  open or close the menu\n"
                                  "Ctrl+Q  quit, as closing the window does\n");
    for (const ShortcutKey& s : kShortcuts)
        text += QString::fromLatin1(s.keys) + QStringLiteral("  ") + QString::fromLatin1(s.what) + QLatin1Char('\n');
    text +=
        QStringLiteral("W/A/S/D, Q/E, Home  tilt, turn, roll and level the simulated device (Sky View, panorama)\n");
    return text;
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !qobject_cast<PhoneWindow*>(w->window()))
            break;
        return handleKey(w, static_cast<QKeyEvent*>(event));
    }
    case QEvent::MouseButtonPress:
        if (keyboardMode_ && watched->isWidgetType()) {
            keyboardMode_ = false;
            placeRing();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        for (const auto& w : ringWatched_) {
            if (w == watched) {
                placeRing();
                break;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

bool KeyboardNavigation::handleKey(QWidget* receiver, QKeyEvent* event) {
    QWidget* window = receiver->window();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!keyboardMode_) {
        keyboardMode_ = true;
        placeRing();
    }

    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        const std::vector<QWidget*> order = tabOrder(window);
        if (order.empty())
            return true;
        const bool back = key == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const auto at = std::find(order.begin(), order.end(), window->focusWidget());
        std::size_t next = 0;
        if (at == order.end()) {
            next = back ? order.size() - 1 : 0;
        } else {
            const std::size_t i = static_cast<std::size_t>(at - order.begin());
            next = back ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
        }
        order[next]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        placeRing();
        return true;
    }

    // Ctrl+Q closes the window from every screen, the tutorial's included, the same way as the
    // window manager's close: what the window asks before it closes is asked here too.
    if (key == Qt::Key_Q && mods == Qt::ControlModifier) {
        window->close();
        return true;
    }

    if (WalkthroughOverlay* overlay = walkthroughOf(window)) {
        // Esc closes the top popup first (a step of the tutorial may run inside one), then the tutorial
        auto* phone = qobject_cast<PhoneWindow*>(window);
        QWidget* layer = frontLayer(window);
        if (key == Qt::Key_Escape && phone && layer != phone->rootViewController() &&
            qobject_cast<ViewController*>(layer) && isInside(receiver, layer))
            return false;
        if (key == Qt::Key_Escape) {
            overlay->escapePressed();
            return true;
        }
        return !reachableUnderWalkthrough(receiver, overlay);
    }

    QWidget* layer = frontLayer(window);
    if ((key == Qt::Key_F10 && mods == Qt::NoModifier) || (key == Qt::Key_M && mods == Qt::ControlModifier)) {
        if (auto* reveal = qobject_cast<RevealViewController*>(layer))
            reveal->revealToggleAnimated(true);
        return true;
    }
    for (const ShortcutKey& s : kShortcuts) {
        if (key != s.key || mods != s.modifiers)
            continue;
        if (isTextInput(receiver) && (key == Qt::Key_Left || key == Qt::Key_Right))
            return false;
        trigger(window, s.action);
        return true;
    }

    // A key for something a presented screen covers (or for the window itself) goes to the screen
    // in front instead, so it never acts on what is hidden.
    const bool aboveLayer = receiver->isAncestorOf(layer) && !(receiver == window && !window->focusWidget());
    const bool inNotice = Toast::current(window) && isInside(receiver, Toast::current(window));
    // Only the key's first receiver (the focused control, or the window without one) is redirected:
    // a key an editor left to its parents (Return in a field that just closed its screen) is not
    // handed to whatever control has the focus by now.
    const bool propagated = receiver != window->focusWidget() && !(receiver == window && !window->focusWidget());
    if (layer && layer != window && !forwarding_ && !aboveLayer && !inNotice && !propagated &&
        !isInside(receiver, layer)) {
        QWidget* target = frontScreen(window);
        if (!target)
            target = layer;
        if (target->focusWidget() && target->isAncestorOf(target->focusWidget()))
            target = target->focusWidget();
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
        forwarding_ = true;
        QApplication::sendEvent(target, &copy);
        forwarding_ = false;
        return true;
    }
    return false;
}

void KeyboardNavigation::focusChanged(QWidget*) { placeRing(); }

void KeyboardNavigation::placeRing() {
    QWidget* focus = QApplication::focusWidget();
    const bool show = keyboardMode_ && focus && qobject_cast<PhoneWindow*>(focus->window()) &&
                      !qobject_cast<ViewController*>(focus) && focus->isVisible() &&
                      !(focus->focusPolicy() == Qt::NoFocus);
    if (focus != ringTarget_) {
        for (const auto& w : ringWatched_) {
            if (w)
                w->removeEventFilter(this);
        }
        ringWatched_.clear();
        ringTarget_ = focus;
        // qApp's filter already sees every event; the watched list only says which ones move the ring
        for (QWidget* p = focus; p && !p->isWindow(); p = p->parentWidget())
            ringWatched_.emplace_back(p);
    }
    if (!show) {
        if (ring_)
            ring_->hide();
        return;
    }
    QWidget* window = focus->window();
    if (!ring_ || ring_->window() != window) {
        delete ring_;
        ring_ = new FocusRing(window);
    }
    const QRect r(focus->mapTo(window, QPoint(0, 0)), focus->size());
    const QRect ring = r.adjusted(-FocusRing::kMargin, -FocusRing::kMargin, FocusRing::kMargin, FocusRing::kMargin)
                           .intersected(window->rect());
    ring_->setGeometry(ring);
    static_cast<FocusRing*>(ring_.data())->setControlRect(r.translated(-ring.topLeft()));
    ring_->show();
    ring_->raise();
    ring_->update();
}

} // namespace tarvo
