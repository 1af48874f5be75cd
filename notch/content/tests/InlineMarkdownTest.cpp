// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InlineMarkdown.h"

#include "MessageMarkdown.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// Compact notation for expected runs: text with flags s(trong) e(mphasis) c(ode) x (strike) and a link.
static StyledRun run(const QString& text, const QString& flags = {},
                     std::optional<QString> link = std::nullopt) {
    // The order of the flag letters does not matter, so "se" and "es" both give strong emphasis. A
    // letter outside the four is ignored.
    StyledRun r = StyledRun::plain(text);
    r.strong = flags.contains(u's');
    r.emphasis = flags.contains(u'e');
    r.code = flags.contains(u'c');
    r.strike = flags.contains(u'x');
    r.link = std::move(link);
    return r;
}

// Turns runs into one line of text, so that a failed comparison prints something readable. A
// strong, emphasised "b" without a link reads [b|se|-].
static QString describe(const StyledText& t) {
    QStringList parts;
    for (const auto& r : t.runs) {
        QString flags;
        if (r.strong)
            flags += u's';
        if (r.emphasis)
            flags += u'e';
        if (r.code)
            flags += u'c';
        if (r.strike)
            flags += u'x';
        // All three values go into a single arg() call, so a "%2" inside the message text is not
        // taken for a placeholder.
        parts << QStringLiteral("[%1|%2|%3]").arg(r.text, flags, r.link.value_or(QStringLiteral("-")));
    }
    return parts.join(u' ');
}

// Reads the inline HTML that cmark-gfm writes for one paragraph back into styled runs.
static StyledText runsFromHtml(QString html) {
    // The reference parser ends its output with a line break, which has to go before the closing
    // paragraph tag can be found at the end.
    html = html.trimmed();
    if (html.startsWith(QLatin1String("<p>")))
        html = html.mid(3);
    if (html.endsWith(QLatin1String("</p>")))
        html.chop(4);
    auto unescape = [](QString s) {
        s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
        // The ampersand must come last. Replaced first, an escaped ampersand followed by "lt;"
        // would turn into a bracket instead of the literal text of the entity.
        return s.replace("&amp;", "&");
    };
    StyledText out;
    StyledRun style;
    // These are depths, not switches, because the reference output can nest a tag in itself; the
    // style ends only when the outermost tag closes.
    int emphasis = 0, strong = 0, code = 0, strike = 0;
    // Holds the link that was in force outside each open anchor, to be restored when that anchor
    // closes.
    QList<std::optional<QString>> links;
    // Matches only the tags that the supported constructs produce. Group 1 tells a closing tag
    // from an opening one, group 2 is the name and group 3 holds the attributes.
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(em|strong|code|del|a|br)((?: [a-z]+=\"[^\"]*\")*) ?/?>"));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    qsizetype at = 0;
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        // The text before a tag still has the style from before it, so it is appended before the
        // counters change. Between two adjacent tags the text is empty and append() drops it.
        style.text = unescape(html.mid(at, m.capturedStart() - at));
        out.append(style);
        at = m.capturedEnd();
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        const QString name = m.captured(2);
        if (name == "em")
            emphasis += step;
        else if (name == "strong")
            strong += step;
        else if (name == "code")
            code += step;
        else if (name == "del")
            strike += step;
        else if (name == "br") {
            // A break tag encloses no text, so it adds a newline in the current style.
            style.text = "\n";
            out.append(style);
        } else if (name == "a") {
            if (step < 0) {
                // Restores the link of the enclosing anchor, or none if no anchor is open.
                style.link = links.isEmpty() ? std::nullopt : links.takeLast();
            } else {
                links.append(style.link);
                // The attribute value is escaped in the HTML, so it is decoded before it is
                // compared with the parser's targets.
                const QString target = unescape(href.match(m.captured(3)).captured(1));
                // The reference keeps some links that the reader drops. Using the reader's own
                // scheme rule here makes both sides unlink the same ones while the link text
                // stays.
                style.link =
                    InlineMarkdown::isAllowedLink(target) ? std::optional<QString>(target) : std::nullopt;
            }
        }
        // The new style applies from the next piece of text on.
        style.emphasis = emphasis > 0;
        style.strong = strong > 0;
        style.code = code > 0;
        style.strike = strike > 0;
    }
    // The text after the last tag is still pending, and it is the whole text when there was no tag
    // at all.
    style.text = unescape(html.mid(at));
    out.append(style);
    return out;
}

// Checks inline parsing in three ways: against runs written by hand, against the output of
// cmark-gfm, and through the final rich text. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class InlineMarkdownTest : public QObject {
    Q_OBJECT

private slots:
    void styling_data();
    void styling();
    void againstReferenceParser_data();
    void againstReferenceParser();
    void everyNamedReferenceAsReferenceParser();
    void richText_data();
    void richText();
};

// Each row pairs a text with the exact runs expected. These rows pin down what the reader does
// differently from CommonMark, such as keeping white space and dropping links, so they need no
// reference parser.
void InlineMarkdownTest::styling_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<StyledRun>>("expected");

    QTest::newRow("plain") << "just text" << QList<StyledRun>{run("just text")};
    QTest::newRow("line breaks and spaces kept")
        << "one  two\n  three\n\nfour" << QList<StyledRun>{run("one  two\n  three\n\nfour")};
    QTest::newRow("emphasis across a line break") << "*one\ntwo*" << QList<StyledRun>{run("one\ntwo", "e")};
    // Block markers at the start of a line must pass through unchanged, because the block parser
    // has already dealt with them by the time a block's text is styled.
    QTest::newRow("block syntax is text") << "# not heading\n- not item\n> not quote"
                                          << QList<StyledRun>{run("# not heading\n- not item\n> not quote")};
    // The outer emphasis carries on through the strong part, so the middle run has both flags and
    // the text splits into three runs.
    QTest::newRow("strong inside emphasis")
        << "*a **b** c*" << QList<StyledRun>{run("a ", "e"), run("b", "se"), run(" c", "e")};
    QTest::newRow("https link kept") << "see [docs](https://tavrin.test/docs)"
                                     << QList<StyledRun>{run("see "),
                                                         run("docs", "", "https://tavrin.test/docs")};
    QTest::newRow("mailto link kept")
        << "[mail](mailto:a@b.test)" << QList<StyledRun>{run("mail", "", "mailto:a@b.test")};
    // Only the comparison ignores case; the target itself keeps its capitals.
    QTest::newRow("scheme compared without case")
        << "[x](HTTP://a.test)" << QList<StyledRun>{run("x", "", "HTTP://a.test")};
    // The inner parentheses are balanced and belong to the destination, so the last one closes the
    // link and no stray ")" is left in the text.
    QTest::newRow("script link dropped") << "[click](javascript:alert(1))" << QList<StyledRun>{run("click")};
    QTest::newRow("data link dropped") << "[x](data:text/html,hi)" << QList<StyledRun>{run("x")};
    QTest::newRow("file link dropped") << "[x](file:///etc/passwd)" << QList<StyledRun>{run("x")};
    // Character reference 58 is a colon, so the decoded target has the script scheme. Writing the
    // colon this way must not bring the link back.
    QTest::newRow("escaped scheme still dropped")
        << "[x](javascript&#58;alert(1))" << QList<StyledRun>{run("x")};
    QTest::newRow("relative link dropped") << "[x](/inbox/1)" << QList<StyledRun>{run("x")};
    QTest::newRow("empty target dropped") << "[x]()" << QList<StyledRun>{run("x")};
    QTest::newRow("styled link text")
        << "[**b**](https://a.test)" << QList<StyledRun>{run("b", "s", "https://a.test")};
    // An image shows as its text; the links inside it stay, and a link opener below one is spent.
    QTest::newRow("link inside an image")
        << "![a [b](https://a.test/1) c](https://a.test/2)"
        << QList<StyledRun>{run("a "), run("b", "", "https://a.test/1"), run(" c")};
    // The completed inner link disables the link opener before it, so the outer brackets and the
    // last target stay as text. Image openers are not disabled, which is why the middle part still
    // closes as an image and leaves only its text.
    QTest::newRow("image between a link and its opener")
        << "[a ![b [c](https://a.test/1) d](https://a.test/2) e](https://a.test/3)"
        << QList<StyledRun>{run("[a b "), run("c", "", "https://a.test/1"), run(" d e](https://a.test/3)")};
    // The empty links leave no run. The two closers at the end pair with the two nearest image
    // openers, so the first opener has no partner and stays as text.
    QTest::newRow("runs of unclosed image openers")
        << "![[]()![[]()![[x](https://a.test/1)](https://a.test/2)](https://a.test/3)"
        << QList<StyledRun>{run("!["), run("x", "", "https://a.test/1")};
    // The scheme is added to the target only, not to the text shown.
    QTest::newRow("email autolink") << "<a@b.test>"
                                    << QList<StyledRun>{run("a@b.test", "", "mailto:a@b.test")};
    QTest::newRow("unknown entity stays text") << "&bogus; &amp;" << QList<StyledRun>{run("&bogus; &")};
    QTest::newRow("markup-looking text is text") << "<b>hi</b>" << QList<StyledRun>{run("<b>hi</b>")};
    // The backslash is consumed, but the line break after it is kept.
    QTest::newRow("backslash before line break") << "a\\\nb" << QList<StyledRun>{run("a\nb")};
    // Inside a code span a line break becomes a space, unlike everywhere else, where it is kept.
    QTest::newRow("code span keeps inner markup")
        << "`*x*` and `a\nb`" << QList<StyledRun>{run("*x*", "c"), run(" and "), run("a b", "c")};
    QTest::newRow("unclosed delimiters") << "**a *b [c" << QList<StyledRun>{run("**a *b [c")};
}

void InlineMarkdownTest::styling() {
    QFETCH(QString, text);
    QFETCH(QList<StyledRun>, expected);
    const StyledText actual = MessageMarkdown::inlineText(text);
    // The expected list is used as it stands, without append(), so a row must already have
    // neighbours of the same style merged and no empty runs.
    QCOMPARE(describe(actual), describe(StyledText{expected}));
}

// CommonMark's inline examples for the constructs the reader supports, one line each (the
// reference trims and folds line breaks, which this reader keeps).
void InlineMarkdownTest::againstReferenceParser_data() {
    // There is no column for the expected result, since the reference parser supplies it when the
    // test runs.
    QTest::addColumn<QString>("text");
    const char* examples[] = {
        // emphasis and strong emphasis
        "*foo bar*",
        "a * foo bar*",
        "a*\"foo\"*",
        "foo*bar*",
        "5*6*78",
        "_foo bar_",
        "_ foo bar_",
        "a_\"foo\"_",
        "foo_bar_",
        "5_6_78",
        "\u043f\u0440\u0438\u0441\u0442\u0430\u043d\u044f\u043c_"
        "\u0441\u0442\u0440\u0435\u043c\u044f\u0442\u0441\u044f_",
        "aa_\"bb\"_cc",
        "foo-_(bar)_",
        "_foo*",
        "*foo bar *",
        "*(*foo)",
        "*(*foo*)*",
        "*foo*bar",
        "_foo bar _",
        "_(_foo)",
        "_(_foo_)_",
        "_foo_bar",
        "_foo_bar_baz_",
        "_(bar)_.",
        "**foo bar**",
        "** foo bar**",
        "a**\"foo\"**",
        "foo**bar**",
        "__foo bar__",
        "__ foo bar__",
        "foo__bar__",
        "5__6__78",
        "__foo, __bar__, baz__",
        "foo-__(bar)__",
        "**foo bar **",
        "**(**foo)",
        "*(**foo**)*",
        "**foo \"*bar*\" foo**",
        "**foo**bar",
        "__foo bar __",
        "__(__foo)",
        "_(__foo__)_",
        "__foo__bar",
        "__foo__bar__baz__",
        "__(bar)__.",
        "*foo [bar](/url)*",
        "_foo __bar__ baz_",
        "_foo _bar_ baz_",
        "__foo_ bar_",
        "*foo *bar**",
        "*foo **bar** baz*",
        "*foo**bar**baz*",
        "*foo**bar*",
        "***foo** bar*",
        "*foo **bar***",
        "*foo**bar***",
        "foo***bar***baz",
        "foo******bar*********baz",
        "**foo [*bar*](/url)**",
        "__foo _bar_ baz__",
        "__foo __bar__ baz__",
        "____foo__ bar__",
        "**foo **bar****",
        "**foo *bar* baz**",
        "**foo*bar*baz**",
        "***foo* bar**",
        "**foo *bar***",
        "foo ***",
        "foo *\\**",
        "foo *_*",
        "foo *****",
        "foo **\\***",
        "foo **_**",
        "**foo*",
        "*foo**",
        "***foo**",
        "****foo*",
        "**foo***",
        "*foo****",
        "foo ___",
        "foo _\\__",
        "foo _*_",
        "foo _____",
        "foo __\\___",
        "foo __*__",
        "__foo_",
        "_foo__",
        "___foo__",
        "____foo_",
        "__foo___",
        "_foo____",
        "**foo**",
        "*_foo_*",
        "__foo__",
        "_*foo*_",
        "****foo****",
        "____foo____",
        "******foo******",
        "***foo***",
        "_____foo_____",
        "*foo _bar* baz_",
        "*foo __bar *baz bim__ bam*",
        "**foo **bar baz**",
        "*foo *bar baz*",
        "*[bar*](/url)",
        "_foo [bar_](/url)",
        "*a `*`*",
        "_a `_`_",
        "**a<https://foo.bar/?q=**>",
        "__a<https://foo.bar/?q=__>",
        // code spans
        "`foo`",
        "`` foo ` bar ``",
        "` `` `",
        "`  ``  `",
        "` a`",
        "` b `",
        "` `",
        "`  `",
        "`foo\\`bar`",
        "``foo`bar``",
        "` foo `` bar `",
        "*foo`*`",
        "[not a `link](/foo`)",
        "`<https://foo.bar.`baz>`",
        "```foo``",
        "`foo",
        "`foo``bar``",
        // backslash escapes
        "\\!\\\"\\#\\$\\%\\&\\'\\(\\)\\*\\+\\,\\-\\.\\/\\:\\;\\<\\=\\>\\?\\@\\[\\\\\\]\\^\\_\\`\\{\\|\\}\\~",
        "\\\t\\A\\a\\ \\3\\\u03c6\\\u00ab",
        "\\*not emphasized*",
        "`` \\[\\` ``",
        "[foo](https://bar\\* \"ti\\*tle\")",
        // links
        "[link](https://a.test/uri \"title\")",
        "[link](https://a.test/uri)",
        "[link]()",
        "[link](<>)",
        "[link](/my uri)",
        "[a](<b)c>)",
        "[link](\\(foo\\))",
        "[link](https://a.test/foo(and(bar)))",
        "[link](https://a.test/foo\\(and\\(bar\\))",
        "[link](<https://a.test/foo(and(bar)>)",
        "[link](https://a.test/foo\\)\\:)",
        "[link](https://example.com#fragment)",
        "[link](\"title\")",
        "[link](https://a.test/url 'title')",
        "[link](https://a.test/url (title))",
        "[link](https://a.test/url \"title \\\"&quot;\")",
        "[link [foo [bar]]](https://a.test/uri)",
        "[link] bar](https://a.test/uri)",
        "[link [bar](https://a.test/uri)",
        "[link \\[bar](https://a.test/uri)",
        "[link *foo **bar** `#`*](https://a.test/uri)",
        "[foo [bar](https://a.test/1)](https://a.test/2)",
        "[foo *[bar [baz](https://a.test/1)](https://a.test/2)*](https://a.test/3)",
        // link openers below a link stay inactive
        "[a [b](https://a.test/1) [c] d](https://a.test/2)",
        "[a [b](https://a.test/1) [c](https://a.test/2) d](https://a.test/3)",
        "[[a](https://a.test/1)](https://a.test/2) [b](https://a.test/3)",
        "*[foo*](https://a.test/uri)",
        "[foo *bar](https://a.test/baz*)",
        "*foo [bar* baz]",
        "[foo`](https://a.test/uri)`",
        "[foo<https://example.com/?search=](uri)>",
        "[link](https://example.com/a?b=c&d=e)",
        "[x](javascript:alert(1))",
        "[x](https://a.test/ \"unclosed)",
        "[x]  (https://a.test/)",
        "[x](https://a.test/\nnext)",
        // autolinks
        "<https://foo.bar.baz>",
        "<https://foo.bar.baz/test?q=hello&id=22&boolean>",
        "<irc://foo.bar:2233/baz>",
        "<MAILTO:FOO@BAR.BAZ>",
        "<a+b+c:d>",
        "<made-up-scheme://foo,bar>",
        "<https://../>",
        "<localhost:5001/foo>",
        "<https://foo.bar/baz bim>",
        "<foo@bar.example.com>",
        "<foo+special@Bar.baz-bar0.com>",
        "<foo\\+@bar.example.com>",
        "<>",
        "< https://foo.bar >",
        "<m:abc>",
        "<foo.bar.baz>",
        "https://example.com",
        "foo@bar.example.com",
        // character references
        "&nbsp; &amp; &copy;",
        "&#35; &#1234; &#992; &#0;",
        "&#X22; &#XD06; &#xcab;",
        "&nbsp &x; &#; &#x;",
        "&copy",
        "&MadeUpEntity;",
        "&nbsp; &amp; &copy; &AElig; &Dcaron;\n&frac34; &HilbertSpace; &DifferentialD;\n"
        "&ClockwiseContourIntegral; &ngE;",
        "&hearts; &le; &ge; &ne; &alpha; &infin;",
        "&Amp; &AMP; &HEARTS; &hearts &CounterClockwiseContourIntegral; &CounterClockwiseContourIntegralX;",
        "&Afr; &NotEqualTilde; &fjlig; &lt;b&gt;",
        "[&hearts;](https://a.test/&hearts;) `&hearts;`",
        "`f&ouml;&ouml;`",
        "*foo*&#42;bar&#42;",
        // strikethrough
        "~~Hi~~ Hello, world!",
        "~one~",
        "~~two~~",
        "a ~~~three~~~",
        "a ~~b ~~c~~ d~~",
        "~~*a*~~ and *~~b~~*",
    };
    // The example serves as its own row name, so a failure shows at once which text caused it.
    for (const char* e : examples)
        QTest::newRow(e) << QString::fromUtf8(e);
}

// The HTML that cmark-gfm writes for the text; empty when the reference parser is not installed.
static QString referenceHtml(const QString& text) {
    // The program is looked up on the PATH. An empty return value is the signal for the callers to
    // skip instead of failing.
    const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
    if (cmark.isEmpty())
        return {};
    QProcess reference;
    // Strikethrough is an extension that has to be switched on; without it the tildes would come
    // back as plain text.
    reference.start(cmark, {QStringLiteral("--extension"), QStringLiteral("strikethrough")});
    if (!reference.waitForStarted())
        return {};
    reference.write(text.toUtf8());
    // The reference reads its input to the end before it writes anything, so without this it would
    // keep waiting and waitForFinished() would run into its timeout.
    reference.closeWriteChannel();
    reference.waitForFinished();
    return QString::fromUtf8(reference.readAllStandardOutput());
}

void InlineMarkdownTest::againstReferenceParser() {
    QFETCH(QString, text);
    const QString html = referenceHtml(text);
    if (html.isEmpty())
        QSKIP("cmark-gfm is not installed");
    // Both sides are reduced to the same notation, so the check covers text, style and link target
    // but not how the HTML was spelled.
    QCOMPARE(describe(MessageMarkdown::inlineText(text)), describe(runsFromHtml(html)));
}

namespace {
// Repeats the struct from NamedReferences.cpp, which is out of reach in its unnamed namespace. The
// included rows fill the fields by position, so name has to come before value here as well.
struct NamedReference {
    std::string_view name;
    std::u16string_view value;
};
// Built from the same generated rows as the table under test, so the test follows whenever the
// list changes.
constexpr NamedReference generatedReferences[] = {
#include "NamedReferences.inc"
};
} // namespace

void InlineMarkdownTest::everyNamedReferenceAsReferenceParser() {
    // Every name of the generated table in one paragraph, each followed by a character no reference
    // stands for, so the decoded texts can be told apart again.
    const QChar separator(0x3036);
    QString text;
    // For "amp" this adds the reference and then the separator. Putting all names into one text
    // means the reference program is started once instead of once per name.
    for (const auto& reference : generatedReferences)
        text += u'&' + QString::fromLatin1(reference.name) + u';' + separator;
    const QString html = referenceHtml(text);
    if (html.isEmpty())
        QSKIP("cmark-gfm is not installed");
    // Only the decoded characters matter here, so the styles are dropped and the run texts joined.
    auto plain = [](const StyledText& styled) {
        QString out;
        for (const auto& run : styled.runs)
            out += run.text;
        return out;
    };
    const QStringList expected = plain(runsFromHtml(html)).split(separator);
    const QStringList decoded = plain(MessageMarkdown::inlineText(text)).split(separator);
    const qsizetype count = qsizetype(std::size(generatedReferences));
    // Every name is followed by a separator, so three names would split into four pieces, the last
    // one empty. A failed comparison leaves the test, which keeps the indexes in the loop below
    // within range.
    QCOMPARE(expected.size(), count + 1);
    QCOMPARE(decoded.size(), count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(generatedReferences[i].name);
        QVERIFY2(decoded[i] == expected[i], qPrintable(name));
        // Agreement alone is not enough: if both parsers left an unknown name as written, the
        // check above would still pass.
        QVERIFY2(decoded[i] != u'&' + name + u';', qPrintable(name + QStringLiteral(" stayed literal")));
    }
}

// The second column is the exact output string, so these rows fix the spelling of each entity and
// the order of the tags as well as the parsing.
void InlineMarkdownTest::richText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rich");

    QTest::newRow("markup characters escaped")
        << "<img src=x onerror=alert(1)> & \"q\" 'a'"
        << "&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot; &#39;a&#39;";
    // The backslashes disappear in parsing, which leaves real angle brackets in the run for
    // richText() to escape.
    QTest::newRow("escaped markup stays escaped") << "\\<b\\>"
                                                  << "&lt;b&gt;";
    // Input and output look alike, yet the text goes through real angle brackets in between:
    // parsing decodes the references and richText() escapes the result again.
    QTest::newRow("entity cannot smuggle markup") << "&lt;script&gt;"
                                                  << "&lt;script&gt;";
    QTest::newRow("styles") << "**b** *i* ~~s~~ `c<`"
                            << "<b>b</b> <i>i</i> <s>s</s> <code>c&lt;</code>";
    // The first of two spaces stays plain and the second becomes a no-break space. Both spaces
    // after the line break are at the start of a line, so both are converted, and the tab turns
    // into four.
    QTest::newRow("white space kept") << "a  b\n  c\td"
                                      << "a &nbsp;b<br>&nbsp;&nbsp;c&nbsp;&nbsp;&nbsp;&nbsp;d";
    // The quote and the angle brackets arrive percent-encoded in the target, while the ampersand
    // and the apostrophe stay as they are and become entities only when the attribute is written.
    QTest::newRow("link target escaped") << "[x](https://a.test/?q=\"><b>&')"
                                         << "<a href=\"https://a.test/?q=%22%3E%3Cb%3E&amp;&#39;\">x</a>";
    // Angle brackets around a destination allow a space in it, which then appears percent-encoded
    // in the target.
    QTest::newRow("link kept in angle brackets with space") << "[x](<https://a.test/a b>)"
                                                            << "<a href=\"https://a.test/a%20b\">x</a>";
    // A dropped link leaves no anchor tag at all, not even an empty one.
    QTest::newRow("unsafe link is plain text") << "[x](javascript:alert(1))"
                                               << "x";
}

void InlineMarkdownTest::richText() {
    QFETCH(QString, text);
    QFETCH(QString, rich);
    // Runs the whole path from message text to the string handed to the view, so a change in
    // either the parser or the renderer shows up here.
    QCOMPARE(MessageMarkdown::inlineText(text).richText(), rich);
}

// Runs the tests with a core application only, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(InlineMarkdownTest)
#include "InlineMarkdownTest.moc"
