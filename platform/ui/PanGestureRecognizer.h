#pragma once
// A pan (left-button drag) recogniser on a view: it takes the drags that start on the view or on
// any widget inside it that does not take the press itself, and reports each movement. The
// translation is the distance moved since the drag began, or since it was last set.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace tarvo {

class PanGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Began, Changed, Ended };
    using Action = std::function<void(PanGestureRecognizer&)>;

    explicit PanGestureRecognizer(Action action, QObject* parent = nullptr);
    ~PanGestureRecognizer() override;

    // Starts recognising drags on `view` (and the widgets inside it); detaches from a former one.
    void addToView(QWidget* view);
    void removeFromView();
    QWidget* view() const { return view_; }

    State state() const { return state_; }
    QPointF translationInView() const { return translation_; }
    void setTranslation(QPointF translation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchTree(QWidget* root);
    Action action_;
    QPointer<QWidget> view_;
    State state_ = State::Ended;
    bool tracking_ = false;
    QPointF anchor_; // global position that corresponds to the translation
    QPointF translation_;
};

} // namespace tarvo
