// A temporary folder of small generated image files for the thumbnail
// tests: each picture is one flat colour, so a thumbnail can be told apart
// by its pixels; a damaged file is plain text under an image name.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace viewer_testing {

class ImageFolder {
  public:
    ImageFolder() { EXPECT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.path(); }
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // Writes a picture of the given size and colour; the format follows
    // the name's suffix.
    QString write(const QString& name, QSize size = QSize(40, 30), QColor colour = Qt::red) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(pathOf(name))) << name.toStdString();
        return name;
    }
    // `count` JPEG files "img_00.jpg", "img_01.jpg", ... in name order.
    QStringList writeSeries(int count, const QString& prefix = QStringLiteral("img_")) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << write(QStringLiteral("%1%2.jpg").arg(prefix).arg(i, 2, 10, QLatin1Char('0')));
        return names;
    }
    QString writeDamaged(const QString& name) {
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no image, only text under an image name\n");
        return name;
    }

  private:
    QTemporaryDir m_dir;
};

}  // namespace viewer_testing
