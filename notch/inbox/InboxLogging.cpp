// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InboxLogging.h"

Q_LOGGING_CATEGORY(lcInbox, "tavrin.inbox", QtWarningMsg)
