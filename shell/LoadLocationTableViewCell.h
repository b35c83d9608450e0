#pragma once
// A row of the saved places: the nickname over the address (up to three lines).
#include <QWidget>

namespace tarvo {

class LocationLabel;

class LoadLocationTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit LoadLocationTableViewCell(QWidget* parent = nullptr);

    LocationLabel* nicknameLabel() const { return nicknameLabel_; }
    LocationLabel* addressLabel() const { return addressLabel_; }

private:
    LocationLabel* nicknameLabel_ = nullptr;
    LocationLabel* addressLabel_ = nullptr;
};

} // namespace tarvo
