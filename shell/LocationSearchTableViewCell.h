#pragma once
// A row of the place search: the completion's title over its subtitle.
#include <QWidget>

namespace tarvo {

class LocationLabel;

class LocationSearchTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit LocationSearchTableViewCell(QWidget* parent = nullptr);

    LocationLabel* addressLineOneLabel() const { return addressLineOneLabel_; }
    LocationLabel* addressLineTwoLabel() const { return addressLineTwoLabel_; }

private:
    LocationLabel* addressLineOneLabel_ = nullptr;
    LocationLabel* addressLineTwoLabel_ = nullptr;
};

} // namespace tarvo
