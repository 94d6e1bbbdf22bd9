/*
 * Shows an arrow for a shown or hidden state and reports each state change. Clicks, setShown and
 * toggleShown all change the state and then go through applyState, which emits the new state,
 * updates the tool tip and repaints. initialize sets the state without emitting.
 */
#include "viewer/panels/show_hide_bar.h"

#include <QMouseEvent>
#include <QPainter>

CShowHideBar::CShowHideBar(QWidget* parent) : QLabel(parent) {}

void CShowHideBar::initialize(int side, bool shown, const QString& shownIcon, const QString& hiddenIcon,
                              const QString& shownTip, const QString& hiddenTip) {
    m_side = side;
    m_shown = shown;
    m_shownTip = shownTip;
    m_hiddenTip = hiddenTip;
    m_shownIcon.load(shownIcon);
    m_hiddenIcon.load(hiddenIcon);
    // No signal here: the owner is expected to already match the initial state.
    setToolTip(m_shown ? m_shownTip : m_hiddenTip);
    update();
}

void CShowHideBar::applyState() {
    emit signalShowHideBarClicked(m_shown);
    setToolTip(m_shown ? m_shownTip : m_hiddenTip);
    update();
}

void CShowHideBar::setShown(bool shown) {
    m_shown = shown;
    // Emits even when shown is the current state.
    applyState();
}

void CShowHideBar::toggleShown(bool& newState) {
    m_shown = !m_shown;
    // The caller gets the new state before the signal is emitted.
    newState = m_shown;
    applyState();
}

void CShowHideBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_shown = !m_shown;
    applyState();
}

void CShowHideBar::paintEvent(QPaintEvent*) {
    // The frame, then the arrow; the label's placeholder text is not drawn.
    QPainter painter(this);
    drawFrame(&painter);
    const QImage& icon = m_shown ? m_shownIcon : m_hiddenIcon;
    // An icon that failed to load leaves only the frame.
    if (icon.isNull()) return;
    painter.drawImage(QPoint((width() - icon.width()) / 2, (height() - icon.height()) / 2), icon);
}
