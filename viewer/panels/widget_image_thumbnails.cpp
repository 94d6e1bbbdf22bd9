#include "viewer/panels/widget_image_thumbnails.h"

CWidgetImageThumbnails::CWidgetImageThumbnails(ZiridaViewer* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    Q_UNUSED(m_window);
    setObjectName(QStringLiteral("CWidgetImageThumbnailsClass"));
    resize(988, 130);
}
