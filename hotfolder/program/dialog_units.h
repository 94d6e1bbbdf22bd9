// Positions and sizes given in dialog units: a horizontal unit is a quarter
// of the dialog font's average character width, a vertical unit an eighth of
// its height.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const { return (units * averageWidth_ + 2) / 4; }
    int Y(int units) const { return (units * height_ + 4) / 8; }
    QRect Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }
    // Places widget at x, y with the size width x height, all in dialog units.
    void Place(QWidget* widget, int x, int y, int width, int height) const {
        widget->setGeometry(Rect(x, y, width, height));
    }

  private:
    int averageWidth_;
    int height_;
};
