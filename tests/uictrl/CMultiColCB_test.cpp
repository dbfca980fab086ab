/*
 * Checks a combo box whose rows have several columns, and a combo box that lists fonts with a
 * sample beside each name. FormatComboBox must succeed first, as it fixes the column count and the
 * bound column; after that widths can be set and rows added. One column supplies the entry's own
 * text while the full row is kept in per-column lists, and the tests compare the two to see that
 * they stay in step. Layout is checked as numbers from LayoutRow and as pixels from DrawRow.
 */
#include "uictrl/CMultiColCB.h"
#include "uictrl/CFontPreviewCombo.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(CMultiColCBTest, SortedInsertionKeepsRowsAligned) {
    // The second argument turns sorting on; the default constructor used further down keeps the
    // rows in the order they were added.
    CMultiColCB combo(nullptr, true);
    // Column 1 is the bound column, so its text is both the entry's text and the sort key.
    ASSERT_TRUE(combo.FormatComboBox(2, 1));
    // AddRow returns 1 for success and 0 for a refusal, not a row index: the next row goes in at
    // position 0 and still returns 1.
    EXPECT_EQ(combo.AddRow({"row-zeta", "zeta"}), 1);
    EXPECT_EQ(combo.AddRow({"row-alpha", "alpha"}), 1);
    // The second row sorts first: it is entry 0 of the combo and of both lists.
    EXPECT_EQ(combo.itemText(0), "alpha");
    EXPECT_EQ(combo.ColumnText(0, 0), "row-alpha");
    EXPECT_EQ(combo.ColumnText(1, 1), "zeta");

    // The mixed case matters, since a plain comparison by character code would put Mango and
    // Banana ahead of apple.
    const std::vector<std::string> keys = {"Mango", "apple", "kiwi", "Banana", "cherry", "date"};
    for (const std::string& k : keys) {
        combo.AddRow({QString::fromStdString("row-" + k), QString::fromStdString(k)});
    }
    ASSERT_EQ(combo.count(), 8);
    for (int i = 0; i < combo.count(); ++i) {
        // Column 0 repeats the key behind a prefix, so a list that was shifted against the other
        // shows up as a mismatch.
        EXPECT_EQ(combo.ColumnText(0, i), "row-" + combo.ColumnText(1, i)) << i;
        EXPECT_EQ(combo.itemText(i), combo.ColumnText(1, i));
        if (i > 0) {
            EXPECT_LE(
                QString::compare(combo.itemText(i - 1), combo.itemText(i), Qt::CaseInsensitive), 0);
        }
    }
    combo.ResetContent();
    EXPECT_EQ(combo.count(), 0);
    // Asking for a row that no longer exists gives an empty text.
    EXPECT_EQ(combo.ColumnText(0, 0), QString());
}

TEST(CMultiColCBTest, UnsortedAppendsAndBadCountsAreRefused) {
    CMultiColCB combo;
    // The bound column counts from 0, so with two columns 1 is the highest valid value.
    EXPECT_FALSE(combo.FormatComboBox(2, 2));  // bound column outside the row
    EXPECT_FALSE(combo.FormatComboBox(0, 0));
    // The refused calls above leave the combo unformatted, and rows are refused until a format
    // succeeds.
    EXPECT_EQ(combo.AddRow({"a", "b"}), 0);  // not formatted
    ASSERT_TRUE(combo.FormatComboBox(3, 0));
    // A row needs one text for each column. The refused one leaves nothing behind, as entry 0 is z
    // afterwards.
    EXPECT_EQ(combo.AddRow({"only", "two"}), 0);
    EXPECT_EQ(combo.AddRow({"z", "1", "x"}), 1);
    EXPECT_EQ(combo.AddRow({"a", "2", "y"}), 1);
    EXPECT_EQ(combo.itemText(0), "z");
    EXPECT_EQ(combo.itemText(1), "a");
    // Lists whose length differs from the three columns are refused in the same way.
    EXPECT_FALSE(combo.SetColumnWidth({10, 20}));
    EXPECT_FALSE(combo.SetColumnAlignStyle({CMultiColCB::DT_LEFT}));
}

TEST(CMultiColCBTest, WidthsAndHiddenZeroWidthColumns) {
    struct Case {
        std::vector<int> widths;
        unsigned bound;
        int total;
        int shown;
    };
    // Column 0 adds its width plus 7 even when it is hidden. A later column adds its width plus 1,
    // or nothing when its width is 0. So widths 60, 0 and 30 give 67 + 0 + 31 = 98.
    const Case cases[] = {
        {{40, 50, 30}, 1, 40 + 7 + 51 + 31, 1},
        {{0, 50, 30}, 1, 0 + 7 + 51 + 31, 1},
        {{60, 0, 30}, 1, 60 + 7 + 31, 0},  // the bound column hidden: the first shown one
        {{0, 0, 30}, 0, 7 + 31, 2},
    };
    for (const Case& c : cases) {
        CMultiColCB combo;
        ASSERT_TRUE(combo.FormatComboBox(3, c.bound));
        ASSERT_TRUE(combo.SetColumnWidth({c.widths[0], c.widths[1], c.widths[2]}));
        combo.AddRow({"c0", "c1", "c2"});
        EXPECT_EQ(combo.DroppedWidth(), c.total);
        // The bound column is the one shown unless its width is 0; then the first column with a
        // width takes over, as column 2 does in the last case.
        EXPECT_EQ(combo.ShownColumn(), c.shown);
        EXPECT_EQ(combo.currentText(), QString("c%1").arg(c.shown));
        // Only columns of non-zero width get a cell; a grid line before all
        // but the first of them.
        const auto layout = combo.LayoutRow(0);
        std::vector<unsigned> shownColumns;
        for (const auto& cell : layout.cells) {
            shownColumns.push_back(cell.column);
            EXPECT_EQ(cell.right - cell.left, c.widths[cell.column]);
        }
        std::vector<unsigned> expected;
        for (unsigned col = 0; col < 3; ++col) {
            if (c.widths[col] != 0) {
                expected.push_back(col);
            }
        }
        EXPECT_EQ(shownColumns, expected);
        // Every case shows at least one column, so the unsigned subtraction cannot wrap.
        EXPECT_EQ(layout.gridX.size(), expected.size() - 1);
    }
}

TEST(CMultiColCBTest, RowLayoutAndGridPixels) {
    CMultiColCB combo;
    ASSERT_TRUE(combo.FormatComboBox(3, 0));
    ASSERT_TRUE(combo.SetColumnWidth({40, 0, 30}));
    combo.AddRow({"left", "hidden", "right"});
    // The first cell starts at 3 and ends at 3 + 40 = 43, where the grid line is. The next starts
    // one pixel later at 44 and ends at 74. The hidden column takes up neither a cell nor a line.
    const auto layout = combo.LayoutRow(0);
    ASSERT_EQ(layout.cells.size(), 2u);
    EXPECT_EQ(layout.cells[0].left, 3);
    EXPECT_EQ(layout.cells[0].right, 43);
    EXPECT_EQ(layout.gridX, std::vector<int>{43});
    EXPECT_EQ(layout.cells[1].left, 44);
    EXPECT_EQ(layout.cells[1].right, 74);

    QImage img(80, 16, QImage::Format_RGB32);
    QPainter painter(&img);
    combo.DrawRow(painter, QRect(0, 0, 80, 16), 0, false, false);
    painter.end();
    const QRgb grid = combo.palette().color(QPalette::Midlight).rgb();
    EXPECT_EQ(img.pixel(43, 3), grid);   // between the two shown columns
    EXPECT_EQ(img.pixel(60, 15), grid);  // along the bottom of an unselected row
    QImage selected(80, 16, QImage::Format_RGB32);
    QPainter selectedPainter(&selected);
    combo.DrawRow(selectedPainter, QRect(0, 0, 80, 16), 0, true, false);
    selectedPainter.end();
    // A selected row has no grid line: the pixel that held one above now shows the highlight
    // colour.
    EXPECT_EQ(selected.pixel(43, 3), combo.palette().color(QPalette::Highlight).rgb());
}

TEST(CMultiColCBTest, FormatSetsWidthsFromTheDropDown) {
    CMultiColCB combo;
    combo.resize(100, 24);
    ASSERT_TRUE(combo.FormatComboBox(2, 0));
    // Both columns get 100 - 4 = 96 pixels rather than a share of the width, so the list is 6 + 2
    // * 97 = 200 wide.
    EXPECT_EQ(combo.ColumnWidth(0), 96);
    EXPECT_EQ(combo.ColumnWidth(1), 96);
    EXPECT_EQ(combo.DroppedWidth(), 6 + 2 * 97);
    EXPECT_EQ(combo.ItemHeight(), QFontMetrics(combo.font()).height() - 1);
}

TEST(CMultiColCBTest, KeyboardFocusOpensTheList) {
    QWidget window;
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* combo = new CMultiColCB(&window);
    combo->move(0, 30);
    combo->FormatComboBox(2, 0);
    combo->AddRow({"a", "b"});
    window.show();
    // Another widget takes the focus first, so that the combo really gains it below.
    before->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(combo->IsDroppedDown());
    combo->setFocus(Qt::TabFocusReason);
    // Delivers queued events, so that an opening posted by the focus change has happened before
    // the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(combo->IsDroppedDown());
    combo->hidePopup();
    EXPECT_FALSE(combo->IsDroppedDown());
    // Closing the list must not queue another opening, which would show up after this second
    // delivery.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(combo->IsDroppedDown());
}

TEST(CFontPreviewComboTest, ListsInstalledFacesAndAlignsSamples) {
    CFontPreviewCombo combo;
    combo.Init();
    ASSERT_GT(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), 0);
    // Every face is one that fontconfig knows.
    QProcess fc;
    fc.start("fc-list", {":", "family"});
    // Where fc-list is missing or too slow, the comparison is skipped instead of failing.
    if (fc.waitForFinished(10000)) {
        QSet<QString> known;
        for (const QString& line : QString::fromUtf8(fc.readAllStandardOutput()).split('\n')) {
            // One line can list several names of the same family, separated by commas.
            for (const QString& name : line.split(',')) {
                known.insert(name.trimmed());
            }
        }
        for (int i = 0; i < combo.count(); ++i) {
            // Qt may add the foundry in brackets to a family name, and fc-list does not print it
            // that way.
            const QString face = combo.itemText(i).section(" [", 0, 0);
            EXPECT_TRUE(known.contains(face)) << face.toStdString();
        }
    }
    EXPECT_NE(combo.findText("NanumGothic"), -1);
    // Style 2: every sample starts after the widest name; in the field after
    // the entry's own name.
    int widest = 0;
    for (int i = 0; i < combo.count(); ++i) {
        widest =
            std::max(widest, QFontMetrics(combo.NameFont()).horizontalAdvance(combo.itemText(i)));
    }
    EXPECT_EQ(combo.m_iMaxNameWidth, widest);
    // The sample starts at the left edge 10, plus 2, plus the widest name, which lines the samples
    // up in the list.
    EXPECT_EQ(combo.SecondTextLeft(10, 0, false), 12 + widest);
    EXPECT_EQ(combo.SecondTextLeft(10, 0, true),
              12 + QFontMetrics(combo.NameFont()).horizontalAdvance(combo.itemText(0)));
    const int scroll = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    EXPECT_EQ(combo.DroppedWidth(), scroll + combo.m_iMaxSampleWidth + widest + 20);
    // The row height comes from the entry's own face, so rows can differ in height.
    EXPECT_EQ(combo.MeasureItem(0), QFontMetrics(combo.FaceFont(combo.itemText(0))).height());
}

}  // namespace
