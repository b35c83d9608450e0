#pragma once
// The logging category of the interface platform ("tarvo.ui").
#include <QLoggingCategory>

namespace tarvo {
Q_DECLARE_LOGGING_CATEGORY(lcUi)
} // namespace tarvo
