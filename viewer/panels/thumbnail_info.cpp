#include "viewer/panels/thumbnail_info.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "viewer/panels/cmyk_thumbnail.h"
#include "viewer/panels/thumbnail_limits.h"

namespace {

// An empty folder with a path as file name: the path's absolute folder and
// its last part. Anything else stays as given.
void Normalise(QString& folder, QString& fileName) {
    if (!folder.isEmpty() || !fileName.contains(QLatin1Char('/'))) return;
    const QFileInfo info(fileName);
    folder = info.absolutePath();
    fileName = info.fileName();
}

// The thumbnail size of an image: the longer side becomes kThumbnailSide
// (the width when the image is wider than high), the aspect kept and no
// side below one pixel.
QSize ThumbnailSize(const QSize& full) {
    const qint64 side = CThumbnailInfo::kThumbnailSide;
    const qint64 w = full.width();
    const qint64 h = full.height();
    if (h < w) return QSize(int(side), int(std::max<qint64>(1, h * side / w)));
    return QSize(int(std::max<qint64>(1, w * side / h)), int(side));
}

}  // namespace

CThumbnailInfo::CThumbnailInfo(QObject* parent) : QObject(parent) {}

CThumbnailInfo::CThumbnailInfo(const CThumbnailInfo& other)
    : QObject(nullptr),
      folder(other.folder),
      fileName(other.fileName),
      size(other.size),
      picture(other.picture),
      state(other.state),
      current(other.current) {}

CThumbnailInfo& CThumbnailInfo::operator=(const CThumbnailInfo& other) {
    folder = other.folder;
    fileName = other.fileName;
    size = other.size;
    picture = other.picture;
    state = other.state;
    current = other.current;
    return *this;
}

CThumbnailInfo::CThumbnailInfo(const QImage& picture, const QString& folder, const QString& fileName,
                               bool current)
    : QObject(nullptr), folder(folder), fileName(fileName), picture(picture), current(current) {
    Normalise(this->folder, this->fileName);
}

CThumbnailInfo::CThumbnailInfo(const QString& folder, const QString& fileName, bool current)
    : QObject(nullptr), folder(folder), fileName(fileName), current(current) {
    Normalise(this->folder, this->fileName);
}

bool CThumbnailInfo::matches(const QString& folder, const QString& name) const {
    QString otherFolder = folder;
    QString otherName = name;
    Normalise(otherFolder, otherName);
    return otherFolder == this->folder && otherName == fileName;
}

bool CThumbnailInfo::load() {
    // The reader learns the image size from the header and, where the
    // format can, decodes straight to the thumbnail size: a large photo
    // never needs its full pixels in memory on the loader thread.
    // A bare name without a folder (a relative entry of a batch list) is
    // read as it stands, not from the root folder.
    // A header declaring more than the library would decode is refused
    // before Qt's reader allocates for it.
    const QString path = folder.isEmpty() ? fileName : folder + QLatin1Char('/') + fileName;
    QImageReader reader(path);
    const QSize full = reader.size();
    QImage image;
    if (full.isValid() && !full.isEmpty()) {
        if (!viewer::WithinDecodeLimits(path, reader.format(), full)) {
            size = QSize();
            picture = QImage();
            return false;
        }
        // CMYK JPEG files are converted as the opened image is.
        bool isCmyk = false;
        if (reader.format() == "jpeg") {
            QFile file(path);
            const qint64 length = file.open(QIODevice::ReadOnly) ? file.size() : 0;
            const uchar* data = length > 0 ? file.map(0, length) : nullptr;
            if (data != nullptr &&
                viewer::DecodeCmykJpegThumbnail(data, size_t(length), ThumbnailSize(full), image, &isCmyk)) {
                size = full;
                picture = image;
                return true;
            }
        }
        if (isCmyk) {
            size = QSize();
            picture = QImage();
            return false;
        }
        reader.setScaledSize(ThumbnailSize(full));
        if (reader.read(&image)) {
            size = full;
            picture = image;
            return true;
        }
    } else if (reader.read(&image) && !image.isNull()) {
        size = image.size();
        picture = image.scaled(ThumbnailSize(size), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return true;
    }
    size = QSize();
    picture = QImage();
    return false;
}
