// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Keeps the notch quiet on the terminal: a normal start and the first visualization print nothing.
// Drops two kinds of messages that Qt's web engine writes on every first use and that no user can act
// on (the type registration notes of its QML module, and its context report when it renders in
// software); every other message reaches the handler that was installed before. The context report is
// kept when QT_LOGGING_RULES is set, so a developer who asks for Qt's logs still gets it.
void installQuietStart();
