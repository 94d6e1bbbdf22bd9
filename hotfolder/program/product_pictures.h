// The pictures of the hot-folder program, drawn at run time: the product
// picture, the three status pictures of the main dialog and the icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// Waiting: running, but sources of a failed job wait before they are
// offered again (shown in the running picture's place).
enum class WorkStatus { Idle, Running, Stopping, Waiting };

QPixmap ProductPicture(const QSize& size);
QPixmap StatusPicture(WorkStatus status, const QSize& size);
QIcon ProgramIcon();
