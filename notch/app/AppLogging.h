// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLoggingCategory>

// Off unless turned on, for example with QT_LOGGING_RULES="tavrin.app.debug=true". Never a message
// body, a draft, a token or a ticket: only what happened, how long it took and how big it was.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
