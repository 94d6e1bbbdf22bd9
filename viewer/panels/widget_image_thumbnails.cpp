#include "viewer/panels/widget_image_thumbnails.h"

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPixmap>

#include "viewer/panels/thumbnail_list_model.h"
#include "viewer/panels/thumbnail_loader.h"

CWidgetImageThumbnails::CWidgetImageThumbnails(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window), m_loader(std::make_unique<CThumbnailLoader>()) {
    Q_UNUSED(m_window);
    ui.setupUi(this);
    QListView* view = ui.pListViewThumbnails;
    view->setViewMode(QListView::IconMode);
    view->setIconSize(QSize(kIconSide, kIconSide));
    view->setResizeMode(QListView::Fixed);
    view->setWrapping(false);

    m_model = new ThumbnailListModel(this);
    // Connected before the view's selection model, which moves the current
    // row away from removed rows: that move is no choice of the user's.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_removingRows = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_removingRows = false; });
    view->setModel(m_model);
    view->setItemDelegate(&m_delegate);

    connect(view->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(listItemSelected(QModelIndex, QModelIndex)));
    connect(m_loader.get(), SIGNAL(signalImageLoaded(bool, QString, QSize, QImage)), this,
            SLOT(on_ImageLoaded(bool, QString, QSize, QImage)));
}

CWidgetImageThumbnails::~CWidgetImageThumbnails() {
    m_loader.reset();
    // The view outlives this body (it is a child widget); it must not keep
    // the delegate member that goes first.
    ui.pListViewThumbnails->setItemDelegate(nullptr);
}

void CWidgetImageThumbnails::discardAll() {
    m_loader->stop();
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_list.clear();
    if (m_model->rowCount() > 0) m_model->removeRows(0, m_model->rowCount());
}

bool CWidgetImageThumbnails::setImageFolder(const QString& folder, const QString& currentFile,
                                            const QStringList& files, bool folderScanFlag) {
    m_folderScanFlag = folderScanFlag;
    if (folder != m_currentFolder) {
        discardAll();
        m_currentFolder = folder;
    }
    int row = 0;
    if (m_list.setFiles(folder, currentFile, files, row)) m_model->setFromList(m_list);
    ui.pListViewThumbnails->setCurrentIndex(m_model->index(row));

    QStringList toLoad;
    m_list.takeRequests(folder, files, toLoad);
    m_loader->addFiles(folder, toLoad);
    return true;
}

bool CWidgetImageThumbnails::clearThumbnails() {
    discardAll();
    return true;
}

void CWidgetImageThumbnails::openRow(int row) {
    QString fileName;
    if (m_list.fileNameAt(row, fileName)) emit signalOpenImage(fileName);
}

void CWidgetImageThumbnails::listItemSelected(QModelIndex current, QModelIndex previous) {
    if (!m_removingRows && current.row() != previous.row()) openRow(current.row());
}

void CWidgetImageThumbnails::listItemClicked(QModelIndex current) { openRow(current.row()); }

void CWidgetImageThumbnails::on_ImageLoaded(bool ok, QString rFileName, QSize size, QImage image) {
    // A failed load shows the failed picture at once, the same tile the row
    // shows after the strip is rebuilt from the list.
    const QPixmap picture = QPixmap::fromImage(ok ? image : m_list.failedPicture());
    m_list.onImageLoaded(rFileName, ok, size, image);
    m_model->onImageLoaded(rFileName, picture);
}
