// A thin clickable bar at one edge of the image area that shows or hides the
// panel column or strip at that edge. It draws an arrow for its state and
// tells its owner the new state; the owner does the showing and hiding.
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>
#include <cstdint>

class CShowHideBar : public QLabel {
    Q_OBJECT

  public:
    explicit CShowHideBar(QWidget* parent = nullptr);

    // side: 0 top, 1 bottom, 2 left, 3 right. The icons are loaded from the
    // paths; the tool tip follows the state.
    void initialize(int side, bool shown, const QString& shownIcon, const QString& hiddenIcon,
                    const QString& shownTip, const QString& hiddenTip);
    int side() const { return m_side; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    void toggleShown(bool& newState);

  signals:
    void signalShowHideBarClicked(bool doShow);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyState();

    int32_t m_side = 0;
    bool m_shown = true;
    QImage m_shownIcon;
    QImage m_hiddenIcon;
    QString m_shownTip;
    QString m_hiddenTip;
};
