// CBatchHost: what the batch worker needs of the window that owns the
// image data. The worker calls these from its own thread, and only while
// the window waits for the worker's next report, so an implementation
// needs no locks of its own as long as it keeps to that hand-over.
#pragma once

#include <QString>
#include <QStringList>

class CBatchHost {
  public:
    virtual ~CBatchHost() = default;

    // The names of the run's images, in processing order; not changed
    // while a run is active.
    virtual QStringList BatchImageList() const = 0;
    // The image in work: set before it is loaded, read for the report of
    // a finished image.
    virtual void SetBatchImageFile(const QString& fileName) = 0;
    virtual QString BatchImageFile() const = 0;
    // Loads the image in work without showing it. iccInfo: the colour
    // management text; alreadyEnhanced: the file carries the marker this
    // system writes into saved images.
    virtual bool BatchLoadImage(QString& iccInfo, bool& alreadyEnhanced, QString& errMsg) = 0;
    // Enhances the loaded image into a new version.
    virtual bool BatchEnhanceImage(QString& errMsg) = 0;
    // Saves the new version under the batch's save name.
    virtual bool BatchSaveImage(QString& errMsg) = 0;
    // True when a run saves the images it enhances.
    virtual bool BatchSavesImages() const = 0;
};
