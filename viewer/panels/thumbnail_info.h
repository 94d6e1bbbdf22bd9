// One entry of the thumbnail strip: the file, its thumbnail picture and how
// far its loading has come. Entries are copied between the strip's list and
// the loader's queue, so the QObject base gets a copy of its own (the copy
// has no parent).
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>

class CThumbnailInfo : public QObject {
    Q_OBJECT

  public:
    // Load states.
    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kRequested = 1;  // handed to the loader
    static constexpr int32_t kLoaded = 2;
    static constexpr int32_t kFailed = 3;

    // Width or height (whichever side is longer) of a loaded thumbnail.
    static constexpr int kThumbnailSide = 150;

    explicit CThumbnailInfo(QObject* parent = nullptr);
    CThumbnailInfo(const CThumbnailInfo& other);
    CThumbnailInfo& operator=(const CThumbnailInfo& other);
    // Both start waiting. An empty folder with a file name that holds a
    // path splits that path into its absolute folder and its last part.
    CThumbnailInfo(const QImage& picture, const QString& folder, const QString& fileName, bool current);
    CThumbnailInfo(const QString& folder, const QString& fileName, bool current);

    // Whether the entry stands for (folder, name); an empty folder with a
    // path as name compares the path's absolute folder and last part.
    bool matches(const QString& folder, const QString& name) const;
    // Reads folder/fileName (fileName alone when the folder is empty) with
    // Qt's image readers: stores the image's size and a thumbnail of
    // kThumbnailSide on its longer side. False (null thumbnail, invalid
    // size) when the file cannot be read or its header declares more than
    // the library's decoders would take.
    bool load();

    QString folder;
    QString fileName;
    QSize size;
    QImage picture;
    int32_t state = kWaiting;
    bool current = false;
};
