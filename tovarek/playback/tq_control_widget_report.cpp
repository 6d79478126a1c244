#include "playback/tq_control_widget.h"

void TQControlWidget::onSaveReportFile(QString place)
{
    Q_UNUSED(place);
}
