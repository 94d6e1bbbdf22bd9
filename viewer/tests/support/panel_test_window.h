// A main window for the tests of its side panels: built from a store that
// holds only the language, any box of the start rejected and recorded, and
// the window's own left and right copies of a panel at hand.
#pragma once

#include <QMessageBox>
#include <QSettings>
#include <memory>

#include "modal_answerer.h"
#include "viewer/config/viewer_settings.h"
#include "viewer/shell/zirida_viewer.h"

namespace viewer_testing {

class PanelTestWindow {
  public:
    PanelTestWindow() {
        QSettings store(CViewerSettings::kOrganisation, CViewerSettings::kApplication);
        store.clear();
        store.setValue(QStringLiteral("language"), 0);
        store.sync();
        ModalAnswerer answerer;
        m_window = std::make_unique<ZiridaViewer>(nullptr, Qt::Window);
    }
    ~PanelTestWindow() {
        m_window.reset();
        QSettings(CViewerSettings::kOrganisation, CViewerSettings::kApplication).clear();
    }
    PanelTestWindow(const PanelTestWindow&) = delete;
    PanelTestWindow& operator=(const PanelTestWindow&) = delete;

    ZiridaViewer& operator*() { return *m_window; }
    ZiridaViewer* operator->() { return m_window.get(); }

    template <typename Panel>
    Panel* Left(int32_t id) {
        return qobject_cast<Panel*>(m_window->LeftEntry(id)->panel);
    }
    template <typename Panel>
    Panel* Right(int32_t id) {
        return qobject_cast<Panel*>(m_window->RightEntry(id)->panel);
    }

  private:
    std::unique_ptr<ZiridaViewer> m_window;
};

}  // namespace viewer_testing
