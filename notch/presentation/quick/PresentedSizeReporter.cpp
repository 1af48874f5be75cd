#include "PresentedSizeReporter.h"

void PresentedSizeReporter::setSize(QSizeF size) {
    if (size == m_size)
        return;
    m_size = size;
    emit presentedSizeChanged(size);
}
