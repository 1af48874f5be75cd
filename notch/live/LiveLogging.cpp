// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveLogging.h"

Q_LOGGING_CATEGORY(lcLive, "tavrin.live", QtWarningMsg)
