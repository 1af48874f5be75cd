// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "PresentedSizeReporter.h"

void PresentedSizeReporter::setSize(QSizeF size) {
    if (size == m_size)
        return;
    m_size = size;
    emit presentedSizeChanged(size);
}
