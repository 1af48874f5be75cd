// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A deterministic live snapshot of `count` messages as the tool prints it (compact JSON, keys in
// order): bodies from SyntheticBodies, a few senders, scopes and labels, replies, and an HTML chart
// attached to one message in fifty.

#include "SyntheticBodies.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

inline QByteArray syntheticSnapshot(int count) {
    SyntheticBodies gen;
    static const char* slugs[] = {"needs-response", "updates-context", "feedback-ideas", "design-review",
                                  "qa-pass"};
    static const char* kinds[] = {"direct", "thread", "inbox"};
    static const char* senders[] = {"Mira Ostrova", "ana_lucia", "Bo Berg", "Tavrin Bot", "Émile Zola"};
    // Written one message at a time (the same bytes as one document built whole), so that 100,000
    // messages do not need a JSON tree of them all.
    QByteArray out =
        R"({"account":{"id":"100001","origin":"https://tavrin.test","provider":"x"},"fetchedAt":1712345679.25,"messages":[)";
    for (int i = 0; i < count; ++i) {
        QJsonObject m{{"id", QStringLiteral("rec_%1_%2").arg(i).arg(gen.next(), 8, 16, QLatin1Char('0'))},
                      {"messageId", QStringLiteral("msg_%1").arg(i)},
                      {"scopeId", gen.below(3) ? "personal" : QStringLiteral("team-%1").arg(gen.below(4))},
                      {"conversationId", QStringLiteral("conv_%1").arg(i / 3)},
                      {"senderId", QString::number(100000 + gen.below(50))},
                      {"sender", senders[gen.below(5)]},
                      {"subject", gen.sentence()},
                      {"body", gen.body()},
                      {"categories", QJsonArray{slugs[gen.below(5)]}},
                      {"kind", kinds[gen.below(3)]},
                      {"createdAt", 1712345678000.0 + i * 1000.5},
                      {"unread", gen.below(4) == 0},
                      {"focused", gen.below(10) == 0},
                      {"focusIndex", i},
                      {"conversationTitle", "Launch"}};
        if (i % 3)
            m.insert("replyTo", QStringLiteral("msg_%1").arg(i - 1));
        if (i % 50 == 7) {
            QByteArray html = "<!doctype html><html><body><h1>Chart</h1><svg width='400' height='200'>";
            for (int k = 0; k < 120; ++k)
                html += "<rect x='" + QByteArray::number(k * 3) + "' y='10' width='2' height='" +
                        QByteArray::number(gen.below(180)) + "'/>";
            html += "</svg></body></html>";
            m.insert("files", QJsonArray{QJsonObject{{"name", "chart.html"},
                                                     {"type", "text/html"},
                                                     {"data", QString::fromLatin1(html.toBase64())}}});
        }
        if (i)
            out += ',';
        out += QJsonDocument(m).toJson(QJsonDocument::Compact);
    }
    out +=
        R"(],"scopes":[{"colors":{"Needs response":"#ff8800"},"id":"personal","name":"Personal inbox"}],"version":1})";
    return out;
}
