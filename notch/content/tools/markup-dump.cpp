// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Reads a message body on stdin and prints, as one JSON array, the blocks and styled runs the
// reader would show for it (the attachment block, if any, is taken off first).

#include "MessageContent.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

static QJsonObject runObject(const StyledRun& run) {
    return QJsonObject{{"text", run.text},
                       {"strong", run.strong},
                       {"emphasis", run.emphasis},
                       {"code", run.code},
                       {"strike", run.strike},
                       {"link", run.link ? QJsonValue(*run.link) : QJsonValue(QJsonValue::Null)}};
}

int main() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        std::fputs("markup-dump: cannot read standard input\n", stderr);
        return 1;
    }
    const QByteArray bytes = input.readAll();
    const MessageContent content(QString::fromUtf8(bytes));

    QJsonArray blocks;
    for (const auto& block : content.blocks()) {
        QJsonArray runs;
        if (block.kind == MessageContent::Block::Kind::code) {
            runs.append(runObject(StyledRun::plain(block.code)));
        } else {
            for (const auto& run : block.text.runs)
                runs.append(runObject(run));
        }
        blocks.append(QJsonObject{{"kind", block.kindName()},
                                  {"marker", block.kind == MessageContent::Block::Kind::item
                                                 ? QJsonValue(block.marker)
                                                 : QJsonValue(QJsonValue::Null)},
                                  {"runs", runs}});
    }
    const QByteArray out = QJsonDocument(blocks).toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
