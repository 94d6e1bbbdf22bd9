#include "viewer/panels/one_line_label.h"

#include <QEvent>
#include <QLabel>

COneLineLabel::COneLineLabel(QLabel* label, Qt::TextElideMode mode)
    : QObject(label), m_label(label), m_mode(mode) {
    m_label->setWordWrap(false);
    QSizePolicy policy = m_label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_label->setSizePolicy(policy);
    m_label->installEventFilter(this);
    m_text = m_label->text();
    m_toolTip = m_label->toolTip();
    show();
}

void COneLineLabel::setText(const QString& text) {
    m_text = text;
    show();
}

void COneLineLabel::setToolTip(const QString& tip) {
    m_toolTip = tip;
    show();
}

bool COneLineLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) show();
    return QObject::eventFilter(watched, event);
}

void COneLineLabel::show() {
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A label not on screen has no width of its own yet: it holds the whole
    // line until it is shown and laid out (its show and resize come here).
    QString shown = line;
    if (m_label->isVisible()) {
        // The elided text is measured in fractions of a pixel, the label in
        // whole ones: narrow the room until the rounded width fits too.
        const QFontMetrics metrics = m_label->fontMetrics();
        const int room = m_label->contentsRect().width();
        int width = room;
        shown = metrics.elidedText(line, m_mode, width);
        while (shown != line && width > 0 && metrics.size(Qt::TextSingleLine, shown).width() > room)
            shown = metrics.elidedText(line, m_mode, --width);
    }
    if (m_label->text() != shown) m_label->setText(shown);
    QString tip = m_toolTip;
    if (shown != line) tip = m_toolTip.isEmpty() ? m_text : m_text + QStringLiteral("\n\n") + m_toolTip;
    if (m_label->toolTip() != tip) m_label->setToolTip(tip);
}
