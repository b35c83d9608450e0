#pragma once
// An alert: a title, a message and a row or column of actions on a card over a dimmed screen.
// Every string is shown as plain text. Esc chooses the cancel action, Return the preferred one
// (or the only action). The alert opens with its default action's button focused (the preferred
// or only one, else the cancel action), so Return answers the button that shows the focus. Present
// it from a screen (presentViewController) or hand the Alert to the global presenter
// (AlertPresenter::shared().present).
#include "platform/system/AlertPresenter.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QScrollArea;

namespace tarvo {

class Button;

// `text` as an alert shows it: at most `maxCharacters` UTF-16 units, a longer one cut with "…".
QString boundedAlertText(const std::string& text, qsizetype maxCharacters);

class AlertController : public ViewController {
    Q_OBJECT
public:
    explicit AlertController(Alert alert, QWidget* parent = nullptr);

    const Alert& alert() const { return alert_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* messageLabel() const { return messageLabel_; }
    // Holds the message; it scrolls when the message is taller than the window leaves room for.
    QScrollArea* messageScrollArea() const { return messageScroll_; }
    QWidget* card() const { return card_; }
    // The action buttons in the order of the alert's actions.
    QList<Button*> actionButtons() const { return buttons_; }

    // Chooses an action as the user would: the alert closes, then the action's handler runs.
    void chooseAction(std::size_t index);
    // Called once when the alert has closed (after the handler), for the global presenter.
    void setClosedCallback(std::function<void()> callback) { closed_ = std::move(callback); }

    std::optional<std::size_t> cancelActionIndex() const;
    std::optional<std::size_t> returnActionIndex() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutCard();
    Alert alert_;
    QWidget* card_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QScrollArea* messageScroll_ = nullptr;
    double toldStatusBarAlpha_ = -1;
    QList<Button*> buttons_;
    std::function<void()> closed_;
    bool chosen_ = false;
};

// The global alert presenter: shows each alert over the current phone window (or, without one,
// in a window of its own), one at a time in the order they came.
class AlertPresenterWindow : public AlertPresenter {
public:
    void present(Alert alert) override;
    // Installs a new presenter of this kind as AlertPresenter::shared().
    static void install();
    // The alert on screen now, if any.
    static AlertController* visibleAlert();
};

} // namespace tarvo
