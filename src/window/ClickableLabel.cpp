/*
 * A label that acts as a link, with mouse, keyboard and screen reader all ending in the one signal
 * `clicked`. The constructor makes it focusable and installs the factory through which Qt gets an
 * AccessibleLink for it. Painting adds a focus ring on top of what QLabel draws.
 */
#include "window/ClickableLabel.h"

#include "window/AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(ClickableLabel* link)
        : QAccessibleWidget(link, QAccessible::Link) {}

    // Only an empty name is replaced by the label's text; descriptions and other kinds of text
    // stay as the base gives them.
    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        return Link()->text();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // The press action raises the label's own signal, so slots cannot tell it from a click; other
    // actions, such as setting the focus, go to the base.
    void doAction(const QString& action) override {
        if (action == pressAction())
            emit Link()->clicked();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor takes nothing but a ClickableLabel.
    ClickableLabel* Link() const { return static_cast<ClickableLabel*>(widget()); }
};

// Qt's accessibility cache owns the interface once the factory has returned it.
QAccessibleInterface* MakeLink(ClickableLabel* link) {
    return new AccessibleLink(link);
}

} // namespace

ClickableLabel::ClickableLabel(QWidget* parent)
    : QLabel(parent) {
    // Reached with Tab, as links are; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    InstallAccessibleFactory<ClickableLabel, MakeLink>();
}

// The click counts on release and only inside the label, so dragging off before letting go calls
// it off. The label is used again after `clicked`, so a slot must not delete it directly.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key held down clicks once; its repeats are still consumed here and do not reach
        // QLabel.
        if (!event->isAutoRepeat())
            emit clicked();
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Two rings, the highlight colour outside and white within, so that the focus shows on the
    // banner's dark pictures as on the light page.
    QPainter painter(this);
    // A pen straddles its line: 2 wide and inset by 1, it covers 0 to 2 from the edge. The white
    // one, 1 wide and inset by 2.5, covers 2 to 3, so the rings touch without overlapping and
    // neither is clipped.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
}
