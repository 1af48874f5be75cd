// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageContent.h"

#include <QTest>

// Covers the way from a raw message body to what can be displayed. VisualizationFile::split first
// separates the text from a fenced file list at the very end of the body; MessageContent then
// parses the text into blocks, decodes the HTML files and works out a cost. The two builders here
// produce the form split expects, with file contents in Base64 inside a JSON list. Size limits are
// tested at the limit and just past it, since the limit itself is still accepted.
static VisualizationFile html(const QString& name, const QByteArray& content) {
    return {name, QStringLiteral("text/html"), QString::fromLatin1(content.toBase64())};
}

// The leading blank line belongs to the delimiter, so "Hello" plus an envelope splits back into
// exactly "Hello". Nothing may follow the closing fence, not even a newline, or split no longer
// recognises the block.
static QString envelope(const QList<VisualizationFile>& files) {
    return QStringLiteral("\n\n```tavrin-files-v1\n") +
           QString::fromUtf8(VisualizationFile::encodeList(files)) + QStringLiteral("\n```");
}

class MessageContentTest : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void splitSizeLimit();
    void attachments();
    void base64_data();
    void base64();
    void decodedSizeLimit();
    void blocksAndCost();
};

void MessageContentTest::split_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("files");

    const auto one = QList<VisualizationFile>{html("a.html", "<b>a</b>")};
    QList<VisualizationFile> six, seven;
    // Files f0 to f5 go into six and only f6 into seven, which becomes complete when six is put in
    // front of it below.
    for (int i = 0; i < 7; ++i)
        (i < 6 ? six : seven).append(html(QStringLiteral("f%1.html").arg(i), "x"));
    seven = six + seven;

    QTest::newRow("no block") << "Hello\n```\ncode\n```"
                              << "Hello\n```\ncode\n```" << 0;
    QTest::newRow("one file") << "Hello" + envelope(one) << "Hello" << 1;
    QTest::newRow("empty text") << envelope(one) << "" << 1;
    QTest::newRow("six files") << "Hi" + envelope(six) << "Hi" << 6;
    // One file too many refuses the whole list rather than cutting it to six, yet the block is
    // still removed from the text. Malformed JSON and incomplete records end the same way.
    QTest::newRow("seven files refused, block removed") << "Hi" + envelope(seven) << "Hi" << 0;
    QTest::newRow("malformed JSON, block removed") << "Hi\n\n```tavrin-files-v1\n[{\"name\":\n```"
                                                   << "Hi" << 0;
    QTest::newRow("record missing a key")
        << "Hi\n\n```tavrin-files-v1\n[{\"name\":\"a\",\"type\":\"text/html\"}]\n```"
        << "Hi" << 0;
    // A block that is not properly closed is no block at all, so the body comes back unchanged,
    // unlike one that is closed but holds bad JSON.
    QTest::newRow("no closing fence keeps the text") << "Hi\n\n```tavrin-files-v1\n[]"
                                                     << "Hi\n\n```tavrin-files-v1\n[]" << 0;
    QTest::newRow("closing fence not at the end") << "Hi\n\n```tavrin-files-v1\n[]\n```\n"
                                                  << "Hi\n\n```tavrin-files-v1\n[]\n```\n"
                                                  << 0;
    // Everything from the first opening to the final fence is taken as the list. It starts with
    // "x" and contains the second opening, so it is not valid JSON and yields no files.
    QTest::newRow("first opening wins") << "A\n\n```tavrin-files-v1\nx\n\n```tavrin-files-v1\n[]\n```"
                                        << "A" << 0;
    // The single newline between the two fences serves as the end of the opening and the start of
    // the closing.
    QTest::newRow("opening and closing overlap") << "\n\n```tavrin-files-v1\n```"
                                                 << "" << 0;
    QTest::newRow("empty list") << "Hi\n\n```tavrin-files-v1\n[]\n```"
                                << "Hi" << 0;
}

void MessageContentTest::split() {
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(int, files);
    const auto result = VisualizationFile::split(body);
    QCOMPARE(result.text, text);
    QCOMPARE(result.files.size(), files);
}

void MessageContentTest::splitSizeLimit() {
    // The envelope is pure ASCII, so its size in UTF-16 units equals its size in bytes and can be
    // subtracted from the byte limit.
    const QString block = envelope({html("a.html", "<b>a</b>")});
    // Two-byte characters: fewer UTF-16 units than the limit, more UTF-8 bytes.
    const qsizetype limit = VisualizationFile::maximumEnvelopeBodyBytes;
    const QString atLimit = QString(limit - block.size(), u'a') + block;
    QCOMPARE(VisualizationFile::split(atLimit).files.size(), 1);
    const QString overByOne = QString(limit - block.size() + 1, u'a') + block;
    // Past the limit the body is returned whole, with the block still in it.
    QCOMPARE(VisualizationFile::split(overByOne).text, overByOne);
    QCOMPARE(VisualizationFile::split(overByOne).files.size(), 0);
    // With 100 bytes left this gives 51 characters, which take 102 bytes. The next check confirms
    // that the UTF-16 length is still below the limit, so only a byte count can refuse this body.
    const QString wide = QString((limit - block.size()) / 2 + 1, QChar(0xE9)) + block;
    QVERIFY(wide.size() < limit);
    QCOMPARE(VisualizationFile::split(wide).files.size(), 0);
}

void MessageContentTest::attachments() {
    // Only the first and last files are displayable, and their order is kept. The others fail in
    // turn on a type other than HTML, a line break inside the Base64, a Latin-1 byte that is not
    // valid UTF-8, and a two-byte UTF-8 sequence cut after its first byte. An empty page still
    // counts as an attachment.
    const QList<VisualizationFile> files{
        html("first.html", "<h1>caf\xc3\xa9</h1>"),
        {"notes.txt", "text/plain", QString::fromLatin1(QByteArray("plain").toBase64())},
        {"broken.html", "text/html", "PGI+\nPGI+"},
        {"latin1.html", "text/html", QString::fromLatin1(QByteArray("caf\xe9").toBase64())},
        {"truncated.html", "text/html", QString::fromLatin1(QByteArray("\xc3").toBase64())},
        html("last.html", ""),
    };
    const MessageContent content("Body" + envelope(files));
    QCOMPARE(content.attachments().size(), 2);
    QCOMPARE(content.attachments()[0].file, files[0]);
    QCOMPARE(content.attachments()[0].html, QString::fromUtf8("<h1>caf\u00e9</h1>"));
    QCOMPARE(content.attachments()[1].file.name, "last.html");
    QCOMPARE(content.attachments()[1].html, "");
    QCOMPARE(content.blocks().size(), 1);
    // The data decodes to "x" in both calls, so the type alone decides, and its comparison is
    // case-sensitive.
    QVERIFY(!MessageContent::displayableHtml({"upper.html", "TEXT/HTML", "eA=="}));
    QVERIFY(MessageContent::displayableHtml({"lower.html", "text/html", "eA=="}));
}

// Decoding is strict: standard alphabet, full padding, and no whitespace even between groups that
// are valid by themselves. In the invalid rows the bytes column is only a filler that the check
// does not read.
void MessageContentTest::base64_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("padded two") << "YQ==" << true << QByteArray("a");
    QTest::newRow("padded one") << "YWI=" << true << QByteArray("ab");
    QTest::newRow("unpadded") << "YWJj" << true << QByteArray("abc");
    QTest::newRow("empty") << "" << true << QByteArray();
    QTest::newRow("missing padding") << "YQ" << false << QByteArray();
    QTest::newRow("line break") << "YWJj\nYWJj" << false << QByteArray();
    QTest::newRow("space") << "YWJj YWI=" << false << QByteArray();
    QTest::newRow("padding inside") << "YQ==YQ==" << false << QByteArray();
    QTest::newRow("url-safe alphabet") << "-_-_" << false << QByteArray();
    QTest::newRow("three padding characters") << "Y===" << false << QByteArray();
}

void MessageContentTest::base64() {
    QFETCH(QString, data);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto decoded = MessageContent::decodeBase64(data);
    // An empty input is valid and decodes to zero bytes, so failure has to show as a missing
    // value, not as an empty array.
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, bytes);
}

void MessageContentTest::decodedSizeLimit() {
    // The limit applies to the decoded bytes, not to the longer Base64 text. The content is ASCII,
    // so the length of the resulting string equals the byte count.
    const qsizetype limit = MessageContent::maximumAttachmentBytes;
    const auto exact = html("exact.html", QByteArray(limit, 'a'));
    const auto over = html("over.html", QByteArray(limit + 1, 'a'));
    const MessageContent content("x" + envelope({exact}));
    QCOMPARE(content.attachments().size(), 1);
    QCOMPARE(content.attachments()[0].html.size(), limit);
    QVERIFY(!MessageContent::displayableHtml(over));
}

void MessageContentTest::blocksAndCost() {
    const QString body = QString::fromUtf8("# Caf\u00e9 *news*\n- **one**\n```\n*raw*\n```") +
                         envelope({html("a.html", "<b>\xc3\xa9</b>"), {"n.txt", "text/plain", "YQ=="}});
    const MessageContent content(body);
    QCOMPARE(content.blocks().size(), 3);
    const auto& heading = content.blocks()[0];
    QCOMPARE(heading.kind, MessageContent::Block::Kind::heading);
    // The heading splits into "Café " and an emphasised "news".
    QCOMPARE(heading.text.runs.size(), 2);
    QVERIFY(heading.text.runs[1].emphasis);
    QCOMPARE(heading.richText(), QString::fromUtf8("Caf\u00e9 <i>news</i>"));
    const auto& item = content.blocks()[1];
    QCOMPARE(item.marker, QString::fromUtf8("\u2022"));
    QVERIFY(item.text.runs[0].strong);
    const auto& code = content.blocks()[2];
    // A fenced block keeps its source in code, where the asterisks stay literal instead of
    // becoming emphasis.
    QCOMPARE(code.code, "*raw*");
    QCOMPARE(code.plainText(), "*raw*");
    // 4 x UTF-8 bytes of the whole body, plus 2 x the bytes of the one shown attachment ("<b>é</b>").
    QCOMPARE(content.cost(), 4 * qint64(body.toUtf8().size()) + 2 * 9);
}

QTEST_GUILESS_MAIN(MessageContentTest)
#include "MessageContentTest.moc"
