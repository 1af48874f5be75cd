// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWindow;

// Saves a visualization file's own bytes (not the page the viewer shows) where the user chooses.
// Cancelling, undecodable data and a failed write all end silently.
struct VisualizationSaver {
    // Asks for a destination, proposing the file's name, and writes there. Modal.
    static void save(const QString& name, const QString& base64Data, QWindow* over);

    // The save dialog in the home folder, proposing `name` unchanged (no suffix is added); of a name
    // with folders in it only the last part.
    static std::unique_ptr<QFileDialog> dialog(const QString& name);

    // Decodes the data and replaces whatever is at `destination` with it; false when the data is not
    // Base64 or the file cannot be written (an existing file is then left as it was).
    static bool write(const QString& base64Data, const QString& destination);
};
