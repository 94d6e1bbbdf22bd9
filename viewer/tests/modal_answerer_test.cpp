// The test harness itself: queued answers reach message boxes and Qt's own
// file dialogs, and a modal widget without an answer is closed and reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/modal_answerer.h"

namespace {

using viewer_testing::ModalAnswerer;

// No is not the default button Yes, so a pass shows the queued button was pressed rather than the
// box being dismissed with its default.
TEST(ModalAnswerer, AnswersAMessageBoxWithTheQueuedButton) {
    ModalAnswerer answerer;
    answerer.AnswerMessageBox(QMessageBox::No);
    const auto answer = QMessageBox::question(nullptr, QStringLiteral("Title"), QStringLiteral("Proceed?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    EXPECT_EQ(answer, QMessageBox::No);
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 1);
    // The recorded text is the title and the message joined by ": ".
    EXPECT_EQ(answerer.MessageBoxTexts().front(), QStringLiteral("Title: Proceed?"));
    EXPECT_TRUE(answerer.Unexpected().isEmpty());
}

// Qt's open dialog accepts only an existing file, so the file is created before the dialog opens.
TEST(ModalAnswerer, FillsQtsOwnOpenDialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    ModalAnswerer answerer;
    answerer.AnswerFileDialog(path);
    // DontUseNativeDialog forces Qt's widget dialog, the one the answerer fills.
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), dir.path(),
                                                        QStringLiteral("Images (*.jpg)"), nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    // Both sides are normalised, so a path spelled with other separators or redundant parts still
    // matches.
    EXPECT_EQ(QDir::cleanPath(chosen), QDir::cleanPath(path));
    // Zero pending answers shows the queued answer was used up.
    EXPECT_EQ(answerer.Pending(), 0u);
}

TEST(ModalAnswerer, CancelsAFileDialog) {
    ModalAnswerer answerer;
    // A cancelled dialog makes getSaveFileName return an empty string.
    answerer.CancelFileDialog();
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), QDir::tempPath(),
                                                        QString(), nullptr, QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST(ModalAnswerer, ClosesAndReportsAnUnexpectedBox) {
    ModalAnswerer answerer;
    // With nothing queued, the answerer closes the box and records its class name, so the call
    // returns instead of waiting.
    QMessageBox::warning(nullptr, QStringLiteral("Error"), QStringLiteral("Unexpected"));
    ASSERT_EQ(answerer.Unexpected().size(), 1);
    EXPECT_EQ(answerer.Unexpected().front(), QStringLiteral("QMessageBox"));
}

// Standard config and data locations must lie under the temp folder, so the viewer's settings
// file, which other tests clear, is kept apart from the user's own.
TEST(TestEnvironment, SettingsAndDataLiveInATemporaryFolder) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_TRUE(config.startsWith(QDir::tempPath())) << config.toStdString();
    EXPECT_TRUE(data.startsWith(QDir::tempPath())) << data.toStdString();
    QSettings settings(QStringLiteral("Arvelle"), QStringLiteral("ZIRIDA Viewer"));
    EXPECT_TRUE(settings.fileName().startsWith(config)) << settings.fileName().toStdString();
}

}  // namespace
