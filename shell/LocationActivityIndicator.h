#pragma once
// A spinning activity indicator in the phone's large style: twelve white spokes, 37 points
// across, hidden while stopped.
#include <QWidget>

class QTimer;

namespace tarvo {

class LocationActivityIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 37;

    explicit LocationActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    // Centres the indicator on its parent widget (and keeps it there while the parent resizes).
    void centreInParent();

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer* timer_ = nullptr;
    int step_ = 0;
    bool animating_ = false;
    bool following_ = false;
};

} // namespace tarvo
