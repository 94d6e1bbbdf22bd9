// The pictures of the hot-folder program, drawn at run time: the product
// picture, the three status pictures of the main dialog and the icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

enum class WorkStatus { Idle, Running, Stopping };

QPixmap ProductPicture(const QSize& size);
QPixmap StatusPicture(WorkStatus status, const QSize& size);
QIcon ProgramIcon();
