// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageMarkdown.h"

#include <QTest>

using Block = MessageMarkdown::Block;
using Kind = Block::Kind;

// Checks how MessageMarkdown::blocks cuts a message text into paragraphs, headings, items, quotes
// and code blocks. Rows in a data table pair an input with the complete list of expected blocks,
// and Qt Test runs the check once per row. Whole lists are compared, so a missing, extra or
// reordered block fails the row. The small builders keep the rows short and put the fields in the
// order Block needs: kind, text, marker.
static Block paragraph(const QString& t) {
    return {Kind::paragraph, t, {}};
}
static Block heading(const QString& t) {
    return {Kind::heading, t, {}};
}
// Takes the marker first, as it stands in the source line, while Block stores it after the text.
// Both are strings, so swapped arguments would still compile.
static Block item(const QString& m, const QString& t) {
    return {Kind::item, t, m};
}
static Block quote(const QString& t) {
    return {Kind::quote, t, {}};
}
static Block code(const QString& t) {
    return {Kind::code, t, {}};
}

// Lets a failed comparison print a block readably: marker "1)" and text "word" give the kind name
// followed by (1)|word). The UTF-8 buffer dies with the statement, so the text is copied with
// qstrdup, whose new[] allocation matches the delete[] Qt Test releases it with.
char* toString(const Block& b) {
    return qstrdup(QStringLiteral("%1(%2|%3)")
                       .arg(MessageMarkdown::kindName(b.kind), b.marker, b.text)
                       .toUtf8()
                       .constData());
}

class MarkdownBlocksTest : public QObject {
    Q_OBJECT

private slots:
    void blocks_data();
    void blocks();
};

void MarkdownBlocksTest::blocks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Block>>("expected");

    // The three unordered markers, hyphen, asterisk and plus, are reported as this one bullet,
    // while numbered items keep their own digits and delimiter.
    const QString bullet = QStringLiteral("\u2022");
    QTest::newRow("empty") << "" << QList<Block>{};
    QTest::newRow("hyphen item") << "- word" << QList<Block>{item(bullet, "word")};
    QTest::newRow("indented asterisk item") << "  * word" << QList<Block>{item(bullet, "word")};
    QTest::newRow("plus item") << "+ word" << QList<Block>{item(bullet, "word")};
    QTest::newRow("numbered with parenthesis") << "1) word" << QList<Block>{item("1)", "word")};
    QTest::newRow("numbered with full stop") << "12. word" << QList<Block>{item("12.", "word")};
    QTest::newRow("number without space") << "1.word" << QList<Block>{paragraph("1.word")};
    QTest::newRow("hyphen without space") << "-word" << QList<Block>{paragraph("-word")};
    // Only one space belongs to the marker, so the second stays in the text. Headings differ: they
    // drop the whole run of spaces.
    QTest::newRow("extra spaces after marker stay in the text")
        << "-  word" << QList<Block>{item(bullet, " word")};
    QTest::newRow("seven number signs") << "####### word" << QList<Block>{paragraph("####### word")};
    QTest::newRow("number sign without space") << "#word" << QList<Block>{paragraph("#word")};
    QTest::newRow("heading, spaces dropped") << "###   word" << QList<Block>{heading("word")};
    QTest::newRow("heading with a tab is text") << "#\tword" << QList<Block>{paragraph("#\tword")};
    QTest::newRow("indented heading") << "   # Title  " << QList<Block>{heading("Title")};
    QTest::newRow("quote") << "> said" << QList<Block>{quote("said")};
    QTest::newRow("indented quote") << "    > said" << QList<Block>{quote("said")};
    QTest::newRow("quote without space") << ">said" << QList<Block>{paragraph(">said")};
    QTest::newRow("two lines, one paragraph") << "one\n  two" << QList<Block>{paragraph("one\n  two")};
    QTest::newRow("line of spaces splits")
        << "one\n   \t\ntwo" << QList<Block>{paragraph("one"), paragraph("two")};
    // The result is the same as if CR and LF each ended a line, leaving an empty line between the
    // two words.
    QTest::newRow("CR LF gives a paragraph per line")
        << "one\r\ntwo" << QList<Block>{paragraph("one"), paragraph("two")};
    QTest::newRow("other line breaks")
        << QString::fromUtf8("a\u2028b\u0085c\vd") << QList<Block>{paragraph("a\nb\nc\nd")};
    QTest::newRow("paragraph ended by item")
        << "intro\n- a\nafter" << QList<Block>{paragraph("intro"), item(bullet, "a"), paragraph("after")};
    QTest::newRow("fence with info string")
        << "```swift\nlet x = 1\n\n  y\n```" << QList<Block>{code("let x = 1\n\n  y")};
    // Without a closing fence the code keeps its final newline, which a closed block does not
    // have.
    QTest::newRow("unclosed fence runs to the end")
        << "text\n```js\na\n\n# not a heading\n"
        << QList<Block>{paragraph("text"), code("a\n\n# not a heading\n")};
    // Text after the closing backticks neither stops the fence from closing nor appears in a
    // block.
    QTest::newRow("closing fence with trailing text")
        << "```\na\n``` trailing\nafter" << QList<Block>{code("a"), paragraph("after")};
    QTest::newRow("indented fence") << "  ```\n  a\n  ```" << QList<Block>{code("  a")};
    QTest::newRow("empty code block") << "```\n```" << QList<Block>{code("")};
    QTest::newRow("fence flushes the paragraph")
        << "p\n```\nc\n```" << QList<Block>{paragraph("p"), code("c")};
    QTest::newRow("markers keep inline syntax") << "## **Big** news" << QList<Block>{heading("**Big** news")};
}

void MarkdownBlocksTest::blocks() {
    QFETCH(QString, text);
    QFETCH(QList<Block>, expected);
    QCOMPARE(MessageMarkdown::blocks(text), expected);
}

QTEST_GUILESS_MAIN(MarkdownBlocksTest)
#include "MarkdownBlocksTest.moc"
