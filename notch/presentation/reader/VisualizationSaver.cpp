// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "VisualizationSaver.h"

#include "MessageContent.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QWindow>

std::unique_ptr<QFileDialog> VisualizationSaver::dialog(const QString& name) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(QStringLiteral("Download visualization"));
    dialog->setDefaultSuffix(QString());
    dialog->setDirectory(QDir::home());
    // The name comes with the message: only its last part is proposed, so a name with folders in it
    // cannot point the dialog at some other place to overwrite.
    QString proposed = QFileInfo(name).fileName();
    if (proposed == QLatin1String(".") || proposed == QLatin1String(".."))
        proposed.clear();
    dialog->selectFile(proposed);
    return dialog;
}

void VisualizationSaver::save(const QString& name, const QString& base64Data, QWindow* over) {
    std::unique_ptr<QFileDialog> chooser = dialog(name);
    // The notch panel stays above other windows; the dialog has to stay above the panel.
    chooser->setWindowFlag(Qt::WindowStaysOnTopHint);
    chooser->winId();
    if (over && chooser->windowHandle())
        chooser->windowHandle()->setTransientParent(over);
    if (chooser->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = chooser->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    write(base64Data, chosen.first());
}

bool VisualizationSaver::write(const QString& base64Data, const QString& destination) {
    const std::optional<QByteArray> bytes = MessageContent::decodeBase64(base64Data);
    if (!bytes)
        return false;
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
