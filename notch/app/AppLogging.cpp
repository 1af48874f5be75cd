// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "tavrin.app", QtWarningMsg)
