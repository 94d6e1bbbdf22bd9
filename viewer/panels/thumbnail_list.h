// The entries of the thumbnail strip, in strip order, with the two
// placeholder pictures. The panel keeps one list for the folder it shows;
// loaded pictures survive when the same files are shown again.
#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "viewer/panels/thumbnail_info.h"

class CThumbnailList : public QObject {
    Q_OBJECT

  public:
    explicit CThumbnailList(QObject* parent = nullptr);
    ~CThumbnailList() override;

    // Makes the list show `files` of `folder` (an empty folder: files are
    // full paths) with `currentFile` marked. Returns whether the entries
    // were rebuilt; an unchanged list only moves the current marks.
    // currentRow: the last row of the current file, 0 when none.
    bool setFiles(const QString& folder, const QString& currentFile, const QStringList& files,
                  int& currentRow);
    void clear();
    // Marks every waiting entry as requested and returns the names to
    // load: file names, or with an empty folder the full paths of `files`.
    void takeRequests(const QString& folder, const QStringList& files, QStringList& toLoad);
    // The first entry of that file name becomes loaded (size and picture)
    // or failed (the failed picture).
    void onImageLoaded(const QString& fileName, bool ok, const QSize& size, const QImage& picture);

    // Iteration in strip order: null and atEnd true past the last entry.
    CThumbnailInfo* first(bool& atEnd);
    CThumbnailInfo* next(bool& atEnd);
    // The file name of a row; false and an empty text outside the list.
    bool fileNameAt(int row, QString& fileName) const;

    int count() const { return int(m_entries.size()); }
    const QImage& loadingPicture() const { return m_loadingPicture; }
    const QImage& failedPicture() const { return m_failedPicture; }

  private:
    CThumbnailInfo* at(bool& atEnd);

    QList<CThumbnailInfo*> m_entries;  // owned
    QMutex m_mutex;
    QImage m_loadingPicture;
    QImage m_failedPicture;
    int32_t m_cursor = 0;
};
