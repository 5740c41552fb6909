/*
 * Emits clicked() on a mouse release without passing the event on to QLabel.
 */
#include "utils/widgets/CustomLabel.h"

#include <QMouseEvent>

CustomLabel::CustomLabel(QWidget *parent)
    : QLabel(parent)
{
}

void CustomLabel::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit clicked();
}
