// The hand-written sectioned list names its rows for assistive technology and moves, announces and
// chooses a row by keyboard across its sections.
#include "platform/ui/RowAccessibility.h"
#include "platform/ui/SectionedTableView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace tarvo {
namespace {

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

TEST(RowAccessibility, CellTextsAreJoinedSkippingHiddenAndEmptyLabels) {
    TwoSections source;
    SectionedTableView table;
    std::unique_ptr<QWidget> cell(source.tableViewCellForRowAtIndexPath(&table, {1, 2}));
    EXPECT_EQ(accessibleTextOfCell(cell.get()), QStringLiteral("Day 1.2, 07:12"));
    EXPECT_EQ(accessibleTextOfCell(nullptr), QString());
}

TEST(RowAccessibility, SectionedListNamesRowsAndMovesChoosesAndAnnouncesByKeyboard) {
    TwoSections source;
    SectionedTableView table;
    table.setDataSource(&source);
    table.setDelegate(&source);
    table.setRowHeight(40);
    table.resize(200, 150); // about three rows in view under a header
    table.reloadData();
    table.show();
    table.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    QWidget* first = table.cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Day 0.0, 07:10"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Day 0.0, 07:10"));

    std::vector<QObject*> events;
    focusEvents = &events;
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordFocus);
    QAccessible::setActive(true); // as when a screen reader listens

    // Down from nothing chosen takes the top row, then walks on into the next section.
    const struct {
        Qt::Key key;
        IndexPath expected;
    } steps[] = {
        {Qt::Key_Down, {0, 0}}, {Qt::Key_Down, {0, 1}}, {Qt::Key_Down, {0, 2}}, {Qt::Key_Down, {1, 0}},
        {Qt::Key_Down, {1, 1}}, {Qt::Key_Down, {1, 2}}, {Qt::Key_Down, {1, 2}}, // stays on the last
        {Qt::Key_Up, {1, 1}},   {Qt::Key_Up, {1, 0}},   {Qt::Key_Up, {0, 2}},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&table, step.key);
        ASSERT_TRUE(table.indexPathForSelectedRow().has_value());
        const IndexPath now = *table.indexPathForSelectedRow();
        EXPECT_EQ(now, step.expected) << "after key " << step.key;
        // The chosen row is in view and is what assistive technology was told about.
        QWidget* cell = table.cellForRowAtIndexPath(now);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->accessibleName(), QStringLiteral("Day %1.%2, 07:%3").arg(now.section).arg(now.row).arg(10 + now.row));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), cell);
    }
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous);
    focusEvents = nullptr;

    EXPECT_TRUE(source.chosen.empty());
    QTest::keyClick(&table, Qt::Key_Return);
    ASSERT_EQ(source.chosen.size(), 1u);
    EXPECT_EQ(source.chosen.back(), (IndexPath{0, 2}));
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
    EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
    EXPECT_TRUE(delegate.chosen.empty());
}

} // namespace
} // namespace tarvo
