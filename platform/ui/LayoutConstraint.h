#pragma once
// A layout constant that a screen reads when it places a view (for example a vertical offset);
// changing it tells the screen to lay out again.
#include <QObject>
#include <cmath>

namespace tarvo {

class LayoutConstraint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double constant() const { return constant_; }
    void setConstant(double constant) {
        if (!std::isfinite(constant))
            constant = 0.0;
        if (constant == constant_)
            return;
        constant_ = constant;
        emit changed();
    }
signals:
    void changed();

private:
    double constant_ = 0.0;
};

} // namespace tarvo
