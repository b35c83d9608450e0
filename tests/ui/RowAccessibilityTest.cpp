// The hand-written sectioned list names its rows for assistive technology and moves, announces and
// chooses a row by keyboard across its sections. The announcement is heard as a screen reader hears
// it: a child run of this test on an X server of its own, with a private session bus and the
// accessibility bus on it, so that Qt's bridge to assistive technology is really active.
#include "platform/ui/RowAccessibility.h"
#include "platform/ui/SectionedTableView.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace tarvo {
namespace {

constexpr const char* kScreenReaderChild = "TARVO_SCREEN_READER_CHILD";

std::vector<QObject*>* focusEvents = nullptr;
void recordFocus(QAccessibleEvent* event) {
    if (focusEvents && event->type() == QAccessible::Focus)
        focusEvents->push_back(event->object());
}

// Two sections of three rows; cells are plain widgets with a day and a time label.
class TwoSections : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfSectionsInTableView(SectionedTableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(SectionedTableView*, int) override { return 3; }
    QWidget* tableViewCellForRowAtIndexPath(SectionedTableView*, IndexPath p) override {
        auto* cell = new QWidget;
        auto* layout = new QVBoxLayout(cell);
        layout->addWidget(new QLabel(QStringLiteral("Day %1.%2").arg(p.section).arg(p.row), cell));
        layout->addWidget(new QLabel(QString(), cell)); // empty: not read
        auto* hidden = new QLabel(QStringLiteral("hidden"), cell);
        hidden->hide();
        layout->addWidget(new QLabel(QStringLiteral("<b>07:%1</b>").arg(10 + p.row), cell));
        return cell;
    }
    int tableViewHeightForHeaderInSection(SectionedTableView*, int) override { return 20; }
    void tableViewDidSelectRowAtIndexPath(SectionedTableView*, IndexPath p) override { chosen.push_back(p); }
    std::vector<IndexPath> chosen;
};

QString rowName(IndexPath p) { return QStringLiteral("Day %1.%2, 07:%3").arg(p.section).arg(p.row).arg(10 + p.row); }

// A shown, focused table over TwoSections, about three rows in view under a header.
struct ShownTable {
    ShownTable() {
        table.setDataSource(&source);
        table.setDelegate(&source);
        table.setRowHeight(40);
        table.resize(200, 150);
        table.reloadData();
        table.show();
        table.activateWindow();
        table.setFocus();
    }
    TwoSections source;
    SectionedTableView table;
};

// Down from no current row takes the top row, then walks on into the next section and stops at the
// last row; Up walks back.
const struct {
    Qt::Key key;
    IndexPath expected;
} kWalk[] = {
    {Qt::Key_Down, {0, 0}}, {Qt::Key_Down, {0, 1}}, {Qt::Key_Down, {0, 2}}, {Qt::Key_Down, {1, 0}},
    {Qt::Key_Down, {1, 1}}, {Qt::Key_Down, {1, 2}}, {Qt::Key_Down, {1, 2}}, // stays on the last
    {Qt::Key_Up, {1, 1}},   {Qt::Key_Up, {1, 0}},   {Qt::Key_Up, {0, 2}},
};

TEST(RowAccessibility, CellTextsAreJoinedSkippingHiddenAndEmptyLabels) {
    TwoSections source;
    SectionedTableView table;
    std::unique_ptr<QWidget> cell(source.tableViewCellForRowAtIndexPath(&table, {1, 2}));
    EXPECT_EQ(accessibleTextOfCell(cell.get()), QStringLiteral("Day 1.2, 07:12"));
    EXPECT_EQ(accessibleTextOfCell(nullptr), QString());
}

TEST(RowAccessibility, SectionedListNamesRowsAndMovesAndChoosesByKeyboard) {
    ShownTable shown;
    SectionedTableView& table = shown.table;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    QWidget* first = table.cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), rowName({0, 0}));

    for (const auto& step : kWalk) {
        QTest::keyClick(&table, step.key);
        ASSERT_TRUE(table.currentIndexPath().has_value());
        const IndexPath now = *table.currentIndexPath();
        EXPECT_EQ(now, step.expected) << "after key " << step.key;
        // The current row is in view and named; a row scrolled in is named as it is made.
        QWidget* cell = table.cellForRowAtIndexPath(now);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->accessibleName(), rowName(now));
    }

    EXPECT_TRUE(shown.source.chosen.empty());
    QTest::keyClick(&table, Qt::Key_Return);
    ASSERT_EQ(shown.source.chosen.size(), 1u);
    EXPECT_EQ(shown.source.chosen.back(), (IndexPath{0, 2}));
}

// The child: Qt's bridge to the accessibility bus becomes active, and every row the keys move to
// reaches it as the focused object, named.
void announceRowsToTheActiveBridge() {
    QDeadlineTimer deadline(10000);
    while (!QAccessible::isActive() && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(QAccessible::isActive()) << "the accessibility bridge did not become active";

    ShownTable shown;
    SectionedTableView& table = shown.table;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    std::vector<QObject*> events;
    focusEvents = &events;
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordFocus);
    for (const auto& step : kWalk) {
        events.clear();
        QTest::keyClick(&table, step.key);
        QWidget* cell = table.cellForRowAtIndexPath(step.expected);
        ASSERT_NE(cell, nullptr);
        ASSERT_FALSE(events.empty()) << "after key " << step.key;
        EXPECT_EQ(events.back(), cell);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Name), rowName(step.expected));
    }
    QAccessible::installUpdateHandler(previous);
    focusEvents = nullptr;
}

TEST(RowAccessibility, TheCurrentRowIsAnnouncedToAScreenReader) {
    if (qEnvironmentVariableIsSet(kScreenReaderChild)) {
        announceRowsToTheActiveBridge();
        return;
    }
    for (const char* tool : {"dbus-run-session", "dbus-send", "xvfb-run"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir runtime; // the accessibility bus's socket and caches, not the user's
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kScreenReaderChild), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), runtime.path());
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // As when a screen reader has switched assistive technology on for the session.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    // Under AddressSanitizer: the X keyboard library reads its keymap names with strndup from buffers
    // without a closing zero, which strndup allows but the strict string check reports.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The accessibility bus is started on the private session bus before the program, as a desktop
    // session does; the program then finds it registered.
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                                "org.a11y.Bus.GetAddress >/dev/null || exit 77; exec xvfb-run -a \"$0\" \"$1\""),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=RowAccessibility.TheCurrentRowIsAnnouncedToAScreenReader")});
    ASSERT_TRUE(child.waitForStarted(5000));
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    if (child.exitCode() == 77)
        GTEST_SKIP() << "no accessibility bus (at-spi2-core) to start: " << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(RowAccessibility, KeysOnAnEmptyListDoNothing) {
    struct Empty : TableViewDataSource {
        int tableViewNumberOfRowsInSection(SectionedTableView*, int) override { return 0; }
        QWidget* tableViewCellForRowAtIndexPath(SectionedTableView*, IndexPath) override { return nullptr; }
    } source;
    TwoSections delegate;
    SectionedTableView table;
    table.setDataSource(&source);
    table.setDelegate(&delegate);
    table.resize(200, 150);
    table.reloadData();
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Up);
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_FALSE(table.currentIndexPath().has_value());
    EXPECT_TRUE(delegate.chosen.empty());
}

} // namespace
} // namespace tarvo
