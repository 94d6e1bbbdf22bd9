// Fixture of the manual-corrections and resize/crop panel tests: a main
// window built from an empty configuration (English, no parameter file of a
// previous run) whose working state the tests set directly, and the boxes
// the code under test shows, answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

#include "modal_answerer.h"
#include "viewer/config/tab_item.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/driver/enhance.h"
#include "viewer/shell/zirida_viewer.h"

class CorrectionPanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearStore();
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        // No parameter file of an earlier window in this run: every test
        // starts from the same set.
        QCoreApplication::setApplicationName(QStringLiteral("ZiridaViewer"));
        QCoreApplication::setOrganizationName(QStringLiteral("Arvelle"));
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                      QStringLiteral("/ZiridaViewerLastPars.ini"));
        m_answerer = std::make_unique<viewer_testing::ModalAnswerer>();
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
        m_startBoxes = m_answerer->MessageBoxTexts().size();
    }
    void TearDown() override {
        if (m_answerer != nullptr) {
            EXPECT_TRUE(m_answerer->Unexpected().isEmpty())
                << m_answerer->Unexpected().join(QStringLiteral(", ")).toStdString();
        }
        m_window.reset();
        m_answerer.reset();
        ClearStore();
    }

    static void ClearStore() {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.sync();
    }

    // The window's working state.
    void SetImageState(int32_t state) { m_window->imageState = state; }
    int32_t ImageState() const { return m_window->imageState; }
    bool EngineReady() const { return m_window->enhancementAvailable; }
    void SetProcessingMode(int32_t mode) { m_window->processingMode = mode; }
    void SetRedEyeMode(int32_t on) { m_window->rerActive = on; }
    void SetEngineReady(bool ready) { m_window->enhancementAvailable = ready; }
    void SetShowOriginal(int32_t shown) { m_window->showOriginal = shown; }
    int32_t ShowOriginal() const { return m_window->showOriginal; }
    int32_t& CropSelectionActive() { return m_window->cropSelectionActive; }
    AV_EnhanceParFile& Set() { return m_window->parameterSet; }
    CViewerSettings& Settings() { return m_window->settings; }
    CResizeCroppingState& CropState() { return m_window->settings.resizeCroppingState; }
    CEnhance& Enhance() { return *m_window->enhance; }

    // The window's own copy of a panel in the left or right column.
    template <class Panel>
    Panel* WindowPanel(bool left, int32_t id) const {
        const ZiridaViewer::TabEntry* entry = left ? m_window->LeftEntry(id) : m_window->RightEntry(id);
        return entry != nullptr ? qobject_cast<Panel*>(entry->panel) : nullptr;
    }

    // "Title: text" of the boxes shown since the window was built.
    QStringList BoxesShown() const { return m_answerer->MessageBoxTexts().mid(m_startBoxes); }

    std::unique_ptr<viewer_testing::ModalAnswerer> m_answerer;
    std::unique_ptr<ZiridaViewer> m_window;
    int m_startBoxes = 0;
    // Names of the panel signals a test records, in the order they came.
    QStringList m_signals;
};
