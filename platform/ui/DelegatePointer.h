#pragma once
// A delegate a control or screen does not own. A delegate that is also a QObject is forgotten when
// it is destroyed; any other delegate must outlive its use.
#include <QObject>
#include <QPointer>

namespace tarvo {

template <class Delegate> class DelegatePointer {
public:
    Delegate* get() const { return (guarded_ && !guard_) ? nullptr : delegate_; }

    void set(Delegate* delegate) {
        delegate_ = delegate;
        guard_ = dynamic_cast<QObject*>(delegate);
        guarded_ = !guard_.isNull();
    }

private:
    Delegate* delegate_ = nullptr;
    QPointer<QObject> guard_;
    bool guarded_ = false;
};

} // namespace tarvo
