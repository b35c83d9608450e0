#pragma once
// Keeps a widget covering the whole of another one (its host) as the host is resized.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tarvo {

class FillParent : public QObject {
public:
    // Owned by `target`; stops following when either widget goes away.
    FillParent(QWidget* target, QWidget* host);
    ~FillParent() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    QPointer<QWidget> host_;
};

} // namespace tarvo
