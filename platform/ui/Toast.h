#pragma once
// A short notice at the foot of the window's content area, over every screen, as desktop
// applications show one ("toast"): a line or two of text and an optional action button. It stays
// long enough to be read (kSeconds), longer while the pointer is over it or its button has the
// focus, and Tab reaches its button from whatever screen is in front. A new notice replaces the one
// shown. Used for files the user made: "Screenshot saved" with the folder and "Open Folder".
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>

class QLabel;
class QTimer;

namespace tarvo {

class Button;

class Toast : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSeconds = 6.0;
    static constexpr const char* kObjectName = "toast";

    // Shows `text` in the window of `anyWidget` (nothing without one); `actionTitle` empty: no button.
    static Toast* show(QWidget* anyWidget, const QString& text, const QString& actionTitle = {},
                       std::function<void()> action = {});
    // "<what> saved" with the folder it went to (home written as ~) and "Open Folder", which hands
    // the folder to the desktop's file manager.
    static Toast* showSavedFile(QWidget* anyWidget, const QString& what, const std::filesystem::path& file);
    // The notice shown in the window of `anyWidget`, if any.
    static Toast* current(QWidget* anyWidget);
    // How a folder is named in a notice: the home folder as ~.
    static QString folderText(const std::filesystem::path& folder);

    QLabel* label() const { return label_; }
    Button* actionButton() const { return button_; }
    // Closes it now (also what its timer does).
    void dismiss();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* host, const QString& text, const QString& actionTitle, std::function<void()> action);
    void place();
    void restartTimer();
    QLabel* label_ = nullptr;
    Button* button_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void()> action_;
};

} // namespace tarvo
