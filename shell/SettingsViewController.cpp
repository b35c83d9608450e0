/*
 * Builds and runs the settings page: a header with Done above a scrolling form of titled sections,
 * each row a caption with a control. Changes go to the standard PreferenceStore or, for reminders,
 * to the notification centre. refresh copies the stored values into the controls, at construction
 * and each time the page will appear. Choice buttons write and then refresh, switches and the
 * field-of-view box write on their own signals, and the text fields are saved together by
 * commitTextFields. The feedback fields are checked on every change so their notes say why an
 * address would be refused, and a refused address is not stored. presentOverCurrentWindow opens
 * the page or reuses an open one, and it can bring the feedback section into view once the page
 * has appeared.
 */
#include "shell/SettingsViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/feedback/FeedbackMail.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/panorama/PanoramaService.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/system/MainThread.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "services/TRSettingsManager.h"
#include "platform/ui/TRColors.h"

#include <QDoubleSpinBox>
#include <QWheelEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace tarvo {

// Registers this class under the main storyboard's settings scene; presentOverCurrentWindow
// instantiates the page through the same two identifiers, so the two places must stay in step.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneSettingsViewController, SettingsViewController);

namespace {

// Left and right inset, in pixels, of every row and section title.
constexpr int kMargin = 20;

// A number box that leaves the wheel to the page until it is focused (a click or Tab), so
// scrolling the page over it never changes its value. Its step buttons are styled by the page; their
// arrows are drawn here (a style sheet draws no arrow of its own), dimmed where the value cannot step.
class WheelWhenFocusedSpinBox : public QDoubleSpinBox {
public:
    // Strong focus is taken by a click or Tab but never by the wheel, so turning the wheel over an
    // unfocused box cannot focus it and then change its value.
    explicit WheelWhenFocusedSpinBox(QWidget* parent) : QDoubleSpinBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus())
            QDoubleSpinBox::wheelEvent(event);
        else
            event->ignore();
    }
    void paintEvent(QPaintEvent* event) override {
        // The base paint draws the box and its styled step buttons first; the arrows are painted
        // over them.
        QDoubleSpinBox::paintEvent(event);
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        // A disabled box dims both arrows. Otherwise each arrow follows stepEnabled, so at this
        // page's limits of 0 and 170 the down arrow and the up arrow, respectively, are dimmed.
        const StepEnabled enabled = isEnabled() ? stepEnabled() : StepEnabled();
        for (const auto& [control, flag, up] : {std::tuple{QStyle::SC_SpinBoxUp, StepUpEnabled, true},
                                                std::tuple{QStyle::SC_SpinBoxDown, StepDownEnabled, false}}) {
            const QRectF button = style()->subControlRect(QStyle::CC_SpinBox, &option, control, this);
            const QPointF c = button.center();
            // With the 20-pixel buttons of the page's style sheet, half is min(5, 6.67) = 5 and
            // rise is 3. The base lies 3 pixels on one side of the centre and the tip 3 pixels on
            // the other, making a 10 by 6 triangle; the negated rise turns the down button's
            // triangle upside down.
            const double half = std::min(5.0, button.width() / 3.0), rise = half * 0.6 * (up ? 1 : -1);
            QPainterPath arrow;
            arrow.moveTo(c.x() - half, c.y() + rise);
            arrow.lineTo(c.x() + half, c.y() + rise);
            arrow.lineTo(c.x(), c.y() - rise);
            arrow.closeSubpath();
            p.fillPath(arrow, (enabled & flag) ? QColor(Qt::white) : colorWithHex(TRPalette::kMoon));
        }
    }
};

// Every preference on this page goes through the one standard store.
PreferenceStore& store() { return PreferenceStore::standard(); }

QLabel* label(const QString& text, double points, std::uint32_t colour, QWidget* parent,
              const char* face = "AvenirNext-Medium") {
    auto* l = new QLabel(text, parent);
    // Plain text, so a caption or note is never read as rich-text markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(Fonts::font(QString::fromLatin1(face), points));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colorWithHex(colour));
    l->setPalette(pal);
    return l;
}

Button* choice(const QString& title, QWidget* parent) {
    auto* b = new Button(title, parent);
    b->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 15));
    b->setTitleColor(colorWithHex(TRPalette::kMoon));
    // Only the selected title turns white; refresh sets the selected background, not this
    // function.
    b->setTitleColor(Qt::white, Button::ControlState::Selected);
    b->setBackgroundColor(colorWithHex(TRPalette::kPanel));
    b->setMinimumHeight(36);
    return b;
}

// A caption over a control, with an optional explanation under it.
QWidget* row(const QString& caption, QWidget* control, const QString& note, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(kMargin, 10, kMargin, 10);
    v->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    QLabel* c = label(caption, 16, 0xFFFFFF, box);
    top->addWidget(c, 1);
    // A switch sits on the caption's line at its right edge; any other control gets its own line
    // under the caption.
    if (qobject_cast<Switch*>(control))
        top->addWidget(control, 0, Qt::AlignVCenter);
    v->addLayout(top);
    if (!qobject_cast<Switch*>(control))
        v->addWidget(control);
    // An empty note adds no label, so a row without a note has no blank space under its control.
    if (!note.isEmpty())
        v->addWidget(label(note, 12, TRPalette::kMoon, box, "AvenirNext-Regular"));
    return box;
}

QWidget* pair(Button* a, Button* b, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(a);
    h->addWidget(b);
    return w;
}

QWidget* fieldWithChooser(TextField* field, Button* chooser, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The field takes all the spare width (stretch 1), while the chooser keeps its own size.
    h->addWidget(field, 1);
    h->addWidget(chooser);
    return w;
}

// A field with its note under it, the note kept by the caller (it changes as the field is typed in).
QWidget* withNote(TextField* field, QLabel* note, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(field);
    v->addWidget(note);
    return w;
}

void showNote(QLabel* note, const QString& text, bool refused) {
    note->setText(text);
    QPalette pal = note->palette();
    // A refused text is light red and any other is the moon colour, so the same label changes back
    // once the text becomes acceptable.
    pal.setColor(QPalette::WindowText, refused ? QColor(0xFF, 0x8A, 0x80) : colorWithHex(TRPalette::kMoon));
    note->setPalette(pal);
}

QLabel* section(const QString& title, QWidget* parent) {
    // Section titles are upper-cased here, so callers pass them in normal case.
    QLabel* l = label(title.toUpper(), 12, TRPalette::kBlue, parent, "AvenirNext-DemiBold");
    l->setContentsMargins(kMargin, 18, kMargin, 2);
    return l;
}

void setTextPreference(const char* key, const QString& text, bool emptyRemoves) {
    // The text is trimmed first, so a text of spaces alone counts as empty and surrounding spaces
    // are never stored.
    const std::string value = text.trimmed().toStdString();
    const auto stored = store().stringForKey(key);
    // With emptyRemoves, an empty text removes the key, and only if the store has it; without
    // emptyRemoves, an empty string is stored like any other value.
    if (value.empty() && emptyRemoves) {
        if (store().dictionaryRepresentation().count(key))
            store().removeObjectForKey(key);
        return;
    }
    // Writes only when the value differs from the stored one; a stored "a" and a typed " a " lead
    // to no write.
    if (!stored || *stored != value)
        store().setString(key, value);
}

} // namespace

void SettingsViewController::installAsApplicationSettingsPage() {
    // The handler calls presentOverCurrentWindow with its section left at the default.
    ApplicationLinks::setSettingsPageHandler([] { return presentOverCurrentWindow(); });
}

bool SettingsViewController::presentOverCurrentWindow(Section section) {
    PhoneWindow* window = PhoneWindow::current();
    // The page is presented over the current window's topmost controller; with no window or no
    // controller, nothing opens and false is returned.
    ViewController* top = window ? window->topViewController() : nullptr;
    if (!top)
        return false;
    // If the settings page is already on top, no second copy is made; the open page moves to the
    // section asked for.
    if (auto* open = qobject_cast<SettingsViewController*>(top)) {
        open->showSection(section); // already open
        return true;
    }
    auto* page = Storyboard::named(kStoryboardMain)->instantiate<SettingsViewController>(kSceneSettingsViewController);
    if (!page)
        return false;
    // The section is applied only in viewDidAppear, once the page is on screen.
    page->pendingSection_ = section;
    top->presentViewController(page, true);
    return true;
}

void SettingsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    showSection(pendingSection_);
    // Reset so that a later appearance of the page does not move to the section again.
    pendingSection_ = Section::Top;
}

void SettingsViewController::showSection(Section section) {
    // Only the feedback section is scrolled to; any other section, the top included, leaves the
    // scroll position unchanged.
    if (section != Section::Feedback)
        return;
    // the section's title at the top of the page, its first field ready for the address
    form_->layout()->activate();
    // Activating the layout first gives the title a current y within the form, which is the scroll
    // content, so that y works as the scroll offset.
    scroll_->verticalScrollBar()->setValue(feedbackSection_->y());
    feedbackSiteField_->setFocus(Qt::OtherFocusReason);
}

SettingsViewController::SettingsViewController(QWidget* parent) : ViewController(parent) {
    setObjectName(QStringLiteral("SettingsViewController"));
    setTitle(QStringLiteral("Settings"));
    // The page fills its background with the palette's window colour, which is set to navy below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
    pal.setColor(QPalette::Base, colorWithHex(TRPalette::kPanel));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Button, colorWithHex(TRPalette::kPanel));
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, colorWithHex(TRPalette::kMoon));
    setPalette(pal);
    // The 22-pixel right padding keeps the number's text clear of the 20-pixel step buttons
    // defined below.
    setStyleSheet(QStringLiteral(
        "QLineEdit, QDoubleSpinBox { background: #1F3B58; color: white; border: 1px solid #2B4E73;"
        " border-radius: 6px; padding: 5px; selection-background-color: #2486F8; }"
        "QLineEdit:focus, QDoubleSpinBox:focus { border-color: #2486F8; }"
        // the box's own step buttons (the box draws their arrows)
        "QDoubleSpinBox { padding-right: 22px; }"
        "QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { subcontrol-origin: border; width: 20px;"
        " background: #2B4E73; border: none; }"
        "QDoubleSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 6px; }"
        "QDoubleSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 6px; }"
        "QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background: #2486F8; }"
        "QDoubleSpinBox::up-arrow, QDoubleSpinBox::down-arrow { image: none; border: none; width: 0; height: 0; }"
        "QScrollBar:vertical { background: #0F1C2C; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #2B4E73; border-radius: 4px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

    header_ = new ScreenHeaderBar(this);
    header_->setTitle(QStringLiteral("Settings"));
    doneButton_ = new Button(QStringLiteral("Done"), header_);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    doneButton_->setTitleFont(ScreenHeader::sideTextFont());
    doneButton_->setTitleColor(colorWithHex(TRPalette::kBlue));
    header_->setTrailingControl(doneButton_, ScreenHeader::kTrailingTextWidth);
    // Done commits the text fields before dismissing, so an edit not yet finished by Return or by
    // leaving the field is saved too.
    connect(doneButton_, &QAbstractButton::clicked, this, [this] {
        commitTextFields();
        dismissViewControllerAnimated(true);
    });

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // The form has no parent here; setWidget at the end hands it to the scroll area.
    form_ = new QWidget;
    form_->setAutoFillBackground(true);
    // The form is given the page's palette so that its own filled background is navy as well.
    form_->setPalette(pal);
    auto* v = new QVBoxLayout(form_);
    v->setContentsMargins(0, 0, 0, 24);
    v->setSpacing(0);

    metricButton_ = choice(QStringLiteral("Metric"), form_);
    imperialButton_ = choice(QStringLiteral("Imperial"), form_);
    hours24Button_ = choice(QStringLiteral("24-hour"), form_);
    hours12Button_ = choice(QStringLiteral("12-hour"), form_);
    // Each choice writes its preference and then calls refresh, which moves the selected look to
    // it.
    connect(metricButton_, &QAbstractButton::clicked, this, [this] { setUnits(true); });
    connect(imperialButton_, &QAbstractButton::clicked, this, [this] { setUnits(false); });
    connect(hours24Button_, &QAbstractButton::clicked, this, [this] { setTimeFormat(true); });
    connect(hours12Button_, &QAbstractButton::clicked, this, [this] { setTimeFormat(false); });

    remindersSwitch_ = new Switch(form_);
    // The switch sets the notification centre's authorization status directly, Authorized when on
    // and Denied when off; nothing goes to the preference store.
    connect(remindersSwitch_, &Switch::toggledByUser, this, [](bool on) {
        UserNotificationCenter::current().setAuthorizationStatus(on ? NotificationAuthorizationStatus::Authorized
                                                                    : NotificationAuthorizationStatus::Denied);
    });

    tileURLField_ = new TextField(form_);
    tileURLField_->setObjectName(QStringLiteral("TileURLTemplate"));
    tileURLField_->setPlaceholderText(QStringLiteral("No tile server (the built-in outline map)"));
    tileAttributionField_ = new TextField(form_);
    tileAttributionField_->setObjectName(QStringLiteral("TileAttribution"));
    tileAttributionField_->setPlaceholderText(QStringLiteral("None"));
    mbtilesField_ = new TextField(form_);
    mbtilesField_->setObjectName(QStringLiteral("MBTilesPath"));
    mbtilesField_->setPlaceholderText(QStringLiteral("No offline map file"));
    auto* mbtilesChooser = choice(QStringLiteral("Choose…"), form_);
    mbtilesChooser->setMinimumWidth(100);
    // A cancelled dialog returns an empty name and changes nothing. A chosen file is committed at
    // once, because setting the text does not emit editingFinished.
    connect(mbtilesChooser, &QAbstractButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QStringLiteral("Offline Map File"), mbtilesField_->text(),
                                         QStringLiteral("MBTiles (*.mbtiles);;All files (*)"));
        if (file.isEmpty())
            return;
        mbtilesField_->setText(file);
        commitTextFields();
    });
    panoramaFolderField_ = new TextField(form_);
    panoramaFolderField_->setObjectName(QStringLiteral("PanoramaFolder"));
    panoramaFolderField_->setPlaceholderText(QStringLiteral("Panoramas in your Pictures folder"));
    auto* folderChooser = choice(QStringLiteral("Choose…"), form_);
    folderChooser->setMinimumWidth(100);
    // As with the map file, cancelling changes nothing and a chosen folder is saved at once.
    connect(folderChooser, &QAbstractButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Panorama Folder"), panoramaFolderField_->text());
        if (folder.isEmpty())
            return;
        panoramaFolderField_->setText(folder);
        commitTextFields();
    });
    feedbackSiteField_ = new TextField(form_);
    feedbackSiteField_->setObjectName(QStringLiteral("FeedbackSite"));
    feedbackSiteField_->setPlaceholderText(QStringLiteral("Not set"));
    feedbackMailField_ = new TextField(form_);
    feedbackMailField_->setObjectName(QStringLiteral("FeedbackMailAddress"));
    feedbackMailField_->setPlaceholderText(QStringLiteral("Not set"));
    feedbackSiteNote_ =
        label(QString::fromLatin1(kFeedbackSiteNote), 12, TRPalette::kMoon, form_, "AvenirNext-Regular");
    feedbackMailNote_ =
        label(QString::fromLatin1(kFeedbackMailNote), 12, TRPalette::kMoon, form_, "AvenirNext-Regular");
    // Each change, whether typed or set by refresh, rechecks both feedback fields and rewrites
    // their notes.
    for (TextField* f : {feedbackSiteField_, feedbackMailField_})
        connect(f, &QLineEdit::textChanged, this, [this] { checkFeedbackFields(); });
    for (TextField* f : {tileURLField_, tileAttributionField_, mbtilesField_, panoramaFolderField_, feedbackSiteField_,
                         feedbackMailField_}) {
        f->setFont(Fonts::font(QStringLiteral("AvenirNext-Regular"), 14));
        // Each text field saves on Return or on losing focus; commitTextFields saves all six at
        // once, and only values that differ reach the store.
        connect(f, &QLineEdit::editingFinished, this, [this] { commitTextFields(); });
    }

    fieldOfViewBox_ = new WheelWhenFocusedSpinBox(form_);
    // 0, the bottom of the range, shows as Automatic; any other value up to 170 is a fixed field
    // of view in degrees.
    fieldOfViewBox_->setRange(0, 170);
    fieldOfViewBox_->setDecimals(1);
    fieldOfViewBox_->setSuffix(QStringLiteral("°"));
    fieldOfViewBox_->setSpecialValueText(QStringLiteral("Automatic"));
    fieldOfViewBox_->setFont(Fonts::font(QStringLiteral("AvenirNext-Regular"), 14));
    connect(fieldOfViewBox_, &QDoubleSpinBox::editingFinished, this, [this] {
        // Written only when an edit finishes, and only when the value differs from the stored one.
        if (store().doubleForKey(TRCameraFieldOfViewPreferenceKey) != fieldOfViewBox_->value())
            store().setDouble(TRCameraFieldOfViewPreferenceKey, fieldOfViewBox_->value());
    });

    resetSilencedSwitch_ = new Switch(form_);
    // Each user toggle writes the switch's state straight to the store.
    connect(resetSilencedSwitch_, &Switch::toggledByUser, this,
            [](bool on) { store().setBool(TRResetSilencedMessagesPreferenceKey, on); });

    v->addWidget(section(QStringLiteral("Display"), form_));
    v->addWidget(row(QStringLiteral("Units"), pair(metricButton_, imperialButton_, form_), {}, form_));
    v->addWidget(row(QStringLiteral("Time Format"), pair(hours24Button_, hours12Button_, form_), {}, form_));
    v->addWidget(section(QStringLiteral("Reminders"), form_));
    v->addWidget(row(QStringLiteral("Allow Reminders"), remindersSwitch_,
                     QStringLiteral("Sunrise, sunset and moon reminders appear as desktop notifications."), form_));
    v->addWidget(section(QStringLiteral("Map"), form_));
    v->addWidget(row(QStringLiteral("Tile Server"), tileURLField_,
                     QStringLiteral("An address with {z}, {x} and {y}. Empty: no tiles are downloaded."), form_));
    v->addWidget(row(QStringLiteral("Tile Attribution"), tileAttributionField_,
                     QStringLiteral("Shown on the map under another server's tiles; OpenStreetMap's names itself."),
                     form_));
    v->addWidget(row(QStringLiteral("Offline Map File"), fieldWithChooser(mbtilesField_, mbtilesChooser, form_),
                     QStringLiteral("An MBTiles file is used instead of the tile server."), form_));
    v->addWidget(section(QStringLiteral("Panorama"), form_));
    v->addWidget(row(QStringLiteral("Panorama Folder"), fieldWithChooser(panoramaFolderField_, folderChooser, form_),
                     QStringLiteral("Your 360° photos with their place in the photo."), form_));
    v->addWidget(section(QStringLiteral("Camera"), form_));
    v->addWidget(row(QStringLiteral("Field of View"), fieldOfViewBox_,
                     QStringLiteral("Along the long side of the picture. Automatic: as the camera reports."), form_));
    // Kept so that showSection can scroll to this title.
    feedbackSection_ = section(QStringLiteral("Feedback"), form_);
    v->addWidget(feedbackSection_);
    v->addWidget(
        row(QStringLiteral("Feedback Site"), withNote(feedbackSiteField_, feedbackSiteNote_, form_), {}, form_));
    v->addWidget(row(QStringLiteral("Feedback Mail Address"), withNote(feedbackMailField_, feedbackMailNote_, form_),
                     {}, form_));
    v->addWidget(section(QStringLiteral("Messages"), form_));
    v->addWidget(row(QStringLiteral("Reset Silenced Messages"), resetSilencedSwitch_,
                     QStringLiteral("Messages you chose not to see again show once more."), form_));
    v->addWidget(section(QStringLiteral("About"), form_));
    auto* about = new QWidget(form_);
    auto* aboutLayout = new QVBoxLayout(about);
    aboutLayout->setContentsMargins(kMargin, 10, kMargin, 10);
    aboutLayout->addWidget(
        label(QStringLiteral("Time zones of places come from the timezone-boundary-builder time zone boundaries, "
                             "\u00A9 OpenStreetMap contributors, available under the Open Database License (ODbL)."),
              12, TRPalette::kMoon, about, "AvenirNext-Regular"));
    // The notice label, the layout's only item, gets an object name so it can be found by that
    // name.
    aboutLayout->itemAt(0)->widget()->setObjectName(QStringLiteral("ZoneDataNotice"));
    v->addWidget(about);
    v->addStretch(1);
    scroll_->setWidget(form_);
    // Fills the controls from the store once at construction; viewWillAppear does the same on each
    // appearance.
    refresh();
}

void SettingsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    refresh();
}

void SettingsViewController::refresh() {
    // Metric is shown for every stored value except imperial, but 24-hour is shown only for
    // exactly the 24-hour value, so the two pairs treat an unexpected value differently.
    const bool metric = store().integerForKey(TRUnitsPreferenceKey) != TRUnitTypeImperial;
    metricButton_->setSelected(metric);
    imperialButton_->setSelected(!metric);
    const bool hours24 = store().integerForKey(TRTimeFormatPreferenceKey) == TRTimeFormat24Hour;
    hours24Button_->setSelected(hours24);
    hours12Button_->setSelected(!hours24);
    // Selection is also shown in the background: blue for the selected button of each pair and the
    // panel colour for the other.
    for (Button* b : {metricButton_, imperialButton_, hours24Button_, hours12Button_})
        b->setBackgroundColor(colorWithHex(b->isSelected() ? TRPalette::kBlue : TRPalette::kPanel));
    // The guard lets the callback find that the page has gone, closed before the centre answered,
    // and do nothing.
    QPointer<SettingsViewController> self(this);
    UserNotificationCenter::current().getNotificationSettings([self](NotificationAuthorizationStatus status) {
        runOnMainThread([self, status] { // answered on the centre's own queue
            if (self)
                self->remindersSwitch_->setOn(status == NotificationAuthorizationStatus::Authorized);
        });
    });
    // The default template is used only when the key is absent. A stored empty string stays empty,
    // which is why commitTextFields stores an empty tile server rather than removing it.
    tileURLField_->setText(QString::fromStdString(
        store().stringForKey(TRMapTileURLTemplatePreferenceKey).value_or(TRMapDefaultTileURLTemplate)));
    tileAttributionField_->setText(
        QString::fromStdString(store().stringForKey(TRMapTileAttributionPreferenceKey).value_or("")));
    mbtilesField_->setText(QString::fromStdString(store().stringForKey(TRMapMBTilesPathPreferenceKey).value_or("")));
    panoramaFolderField_->setText(
        QString::fromStdString(store().stringForKey(TRSVPanoramaFolderPreferenceKey).value_or("")));
    fieldOfViewBox_->setValue(store().doubleForKey(TRCameraFieldOfViewPreferenceKey));
    resetSilencedSwitch_->setOn(store().boolForKey(TRResetSilencedMessagesPreferenceKey));
    // Setting these texts emits textChanged, so checkFeedbackFields runs and both notes match the
    // stored values.
    feedbackSiteField_->setText(QString::fromStdString(store().stringForKey(TRFeedbackSitePreferenceKey).value_or("")));
    feedbackMailField_->setText(
        QString::fromStdString(store().stringForKey(TRFeedbackMailAddressPreferenceKey).value_or("")));
}

void SettingsViewController::checkFeedbackFields() {
    const QString site = feedbackSiteField_->text().trimmed();
    const QString mail = feedbackMailField_->text().trimmed();
    // An empty field is never refused; it shows the default note.
    const bool siteRefused = !site.isEmpty() && !isUsableFeedbackSite(site);
    const bool mailRefused = !mail.isEmpty() && !isUsableFeedbackMailAddress(mail);
    // An address refused only for its host being one reserved for examples says so.
    const QUrl siteURL(site, QUrl::StrictMode);
    const QString siteHost = siteURL.host();
    // The mail host is the text after the first @ and before any second one; name@host gives host.
    const QString mailHost = mail.section(QLatin1Char('@'), 1);
    const bool webScheme = siteURL.scheme() == QLatin1String("https") || siteURL.scheme() == QLatin1String("http");
    // The reserved-host message needs a refused site that parses strictly as an http or https URL
    // with a host, and that host must be a placeholder; any other refusal gets the general refused
    // note.
    const bool siteReserved = siteRefused && siteURL.isValid() && webScheme && !siteHost.isEmpty() &&
                              isPlaceholderHost(siteHost.toStdString());
    // For mail, only a refused plain address whose host is a placeholder gets the reserved
    // message.
    const bool mailReserved = mailRefused && isPlainMailAddress(mail) && isPlaceholderHost(mailHost.toStdString());
    showNote(feedbackSiteNote_,
             siteReserved ? QString::fromLatin1(kFeedbackSiteReserved).arg(siteHost)
                          : QString::fromLatin1(siteRefused ? kFeedbackSiteRefused : kFeedbackSiteNote),
             siteRefused);
    showNote(feedbackMailNote_,
             mailReserved ? QString::fromLatin1(kFeedbackMailReserved).arg(mailHost)
                          : QString::fromLatin1(mailRefused ? kFeedbackMailRefused : kFeedbackMailNote),
             mailRefused);
}

void SettingsViewController::setUnits(bool metric) {
    // Written and then refreshed, so both buttons of the pair change their look at once.
    store().setInteger(TRUnitsPreferenceKey, metric ? TRUnitTypeMetric : TRUnitTypeImperial);
    refresh();
}

void SettingsViewController::setTimeFormat(bool hours24) {
    store().setInteger(TRTimeFormatPreferenceKey, hours24 ? TRTimeFormat24Hour : TRTimeFormat12Hour);
    refresh();
}

void SettingsViewController::commitTextFields() {
    // The tile server's empty text is stored (it means "no tile server"); the others' is removed.
    setTextPreference(TRMapTileURLTemplatePreferenceKey, tileURLField_->text(), false);
    setTextPreference(TRMapTileAttributionPreferenceKey, tileAttributionField_->text(), true);
    setTextPreference(TRMapMBTilesPathPreferenceKey, mbtilesField_->text(), true);
    setTextPreference(TRSVPanoramaFolderPreferenceKey, panoramaFolderField_->text(), true);
    // A refused site or address is not stored (the field keeps the text and its note says why).
    if (feedbackSiteField_->text().trimmed().isEmpty() || isUsableFeedbackSite(feedbackSiteField_->text()))
        setTextPreference(TRFeedbackSitePreferenceKey, feedbackSiteField_->text(), true);
    if (feedbackMailField_->text().trimmed().isEmpty() ||
        isUsableFeedbackMailAddress(feedbackMailField_->text().trimmed()))
        setTextPreference(TRFeedbackMailAddressPreferenceKey, feedbackMailField_->text(), true);
}

void SettingsViewController::resizeEvent(QResizeEvent*) {
    // The header sits below the safe area's top inset, and the scroll area fills the rest; its
    // height is clamped to 0 when the window is shorter than the inset plus the header.
    const int top = safeAreaInsets().top();
    header_->setGeometry(0, top, width(), ScreenHeader::kHeight);
    const int below = top + ScreenHeader::kHeight;
    scroll_->setGeometry(0, below, width(), std::max(0, height() - below));
}

} // namespace tarvo
