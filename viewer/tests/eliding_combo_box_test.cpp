// The combo box of the narrow panels: it may be narrower than its longest
// item, then shows the current item cut with an ellipsis, and its opened list
// is wide enough for every item.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include "viewer/panels/eliding_combo_box.h"

namespace {

const QString kLong = QStringLiteral("Redimensionner après amélioration (=défaut)");

TEST(ElidingComboBox, NarrowBoxShowsTheItemCutWithAnEllipsis) {
    CElidingComboBox box;
    box.addItems({QStringLiteral("Court"), kLong});
    // Its minimum leaves room for a few characters only.
    EXPECT_LT(box.minimumSizeHint().width(), box.fontMetrics().horizontalAdvance(kLong));
    box.resize(box.minimumSizeHint().width() + 20, box.sizeHint().height());
    box.setCurrentIndex(1);
    const QString shown = box.shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(kLong.startsWith(shown.left(shown.size() - 1))) << shown.toStdString();
    EXPECT_EQ(box.currentText(), kLong);

    box.setCurrentIndex(0);
    EXPECT_EQ(box.shownText(), QStringLiteral("Court"));
    // Wide enough: the whole item.
    box.resize(box.fontMetrics().horizontalAdvance(kLong) + 80, box.height());
    box.setCurrentIndex(1);
    EXPECT_EQ(box.shownText(), kLong);
}

TEST(ElidingComboBox, OpenedListShowsTheLongestItemWhole) {
    CElidingComboBox box;
    box.addItems({QStringLiteral("Court"), kLong});
    box.resize(box.minimumSizeHint().width(), box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    EXPECT_GE(box.view()->width(), box.fontMetrics().horizontalAdvance(kLong));
    box.hidePopup();
}

}  // namespace
