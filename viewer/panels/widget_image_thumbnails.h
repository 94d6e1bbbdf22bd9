// The thumbnail strip below the image: one cell per image file of the
// current folder (or of the batch list), the open file selected. The cells
// appear at once with a placeholder and fill in as the background loader
// delivers pictures; choosing a cell asks the main window to open its file.
#pragma once

#include <QImage>
#include <QModelIndex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "ui_widget_image_thumbnails.h"
#include "viewer/panels/thumbnail_delegate.h"
#include "viewer/panels/thumbnail_list.h"

class CThumbnailLoader;
class ThumbnailListModel;
class ZiridaViewer;

class CWidgetImageThumbnails : public QWidget {
    Q_OBJECT

  public:
    // Size of the icons in the strip.
    static constexpr int kIconSide = 60;

    CWidgetImageThumbnails(ZiridaViewer* window, QWidget* parent);
    // Stops the loader and waits for its thread before anything it could
    // report to goes away.
    ~CWidgetImageThumbnails() override;

    // Shows `files` of `folder` (an empty folder: full paths) with
    // `currentFile` selected, and queues the files never requested.
    // Another folder first empties the strip. Always true.
    bool setImageFolder(const QString& folder, const QString& currentFile, const QStringList& files,
                        bool folderScanFlag);
    // Stops the loader and empties list and strip; nothing queued before
    // reaches the strip afterwards. Always true.
    bool clearThumbnails();
    void setFolderScanFlag(bool flag) { m_folderScanFlag = flag; }
    bool folderScanFlag() const { return m_folderScanFlag; }

    // List, model, loader and form, for the tests.
    CThumbnailList& thumbnailList() { return m_list; }
    ThumbnailListModel* model() const { return m_model; }
    CThumbnailLoader* loader() const { return m_loader.get(); }
    const Ui::CWidgetImageThumbnailsClass& form() const { return ui; }

  signals:
    // The file name (without folder) of the chosen cell.
    void signalOpenImage(QString rOpenImage);
    void listItemChanged(QModelIndex current, QModelIndex previous);

  public slots:
    // Opens the new current row's file; a current row moved by removed
    // rows opens nothing.
    void listItemSelected(QModelIndex current, QModelIndex previous);
    void listItemClicked(QModelIndex current);
    void on_ImageLoaded(bool ok, QString rFileName, QSize size, QImage image);

  private:
    // Stops the loader, drops its deliveries still waiting in the event
    // queue and empties list and strip.
    void discardAll();
    void openRow(int row);

    Ui::CWidgetImageThumbnailsClass ui;
    ZiridaViewer* m_window;  // not owned
    bool m_folderScanFlag = false;
    bool m_removingRows = false;
    QString m_currentFolder;
    std::unique_ptr<CThumbnailLoader> m_loader;
    ThumbnailListModel* m_model = nullptr;  // child of the panel
    ThumbnailDelegate m_delegate;
    CThumbnailList m_list;
};
