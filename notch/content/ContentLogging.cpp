// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ContentLogging.h"

Q_LOGGING_CATEGORY(lcContent, "tavrin.content", QtWarningMsg)
