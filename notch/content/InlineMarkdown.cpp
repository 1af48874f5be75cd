// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "InlineMarkdown.h"

#include "NamedReferences.h"

#include <QChar>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Turns inline Markdown into styled text runs, scanning the input once from left to right and
// building a tree of nodes linked by index. Plain text, code spans and autolinks are settled on
// the spot, while emphasis runs and opening brackets enter the tree as literal text and are also
// noted on a stack. A closing bracket or the end of input resolves the noted entries by moving
// sibling nodes into a wrapper, so whatever finds no partner simply stays visible as text. The
// finished tree is then flattened in document order, with styles handed down from parent to child
// and link targets filtered by scheme and percent-encoded.
static bool isAsciiPunctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// The Separator_Space category also covers spaces beyond ASCII, such as the no-break space, so
// these count when emphasis runs are classified.
static bool isUnicodeWhitespace(char32_t c) {
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' ||
           QChar::category(c) == QChar::Separator_Space;
}

// ASCII needs its own branch because characters such as + and = count as punctuation here,
// although Unicode files them under symbols.
static bool isUnicodePunctuation(char32_t c) {
    if (c < 0x80)
        return isAsciiPunctuation(c);
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// Also serves as the plain ASCII letter test when reading the names of character references.
static bool isSchemeStart(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
static bool isSchemeChar(QChar c) {
    return isSchemeStart(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u'-';
}

// Percent-encodes what may not stand in a link target as written (CommonMark's normalisation):
// existing escapes stay, everything outside the safe set is encoded from its UTF-8 bytes.
static QString normalizedDestination(const QString& destination) {
    // The percent sign is in the set so that an existing escape is not encoded twice: %20 stays
    // %20 instead of becoming %2520.
    static constexpr char safe[] = "!#$%&'()*+,-./:;=?@_~";
    QString out;
    out.reserve(destination.size());
    const QByteArray utf8 = destination.toUtf8();
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : utf8) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // break the range checks and the table index below.
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // strchr also matches the terminating zero of the set, so a zero byte has to be excluded
        // explicitly.
        if (alnum || (c < 0x80 && c != 0 && std::strchr(safe, c))) {
            out += QChar(c);
        } else {
            // One escape per UTF-8 byte: é is the bytes C3 A9 and becomes %C3%A9.
            out += u'%';
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 0xF]);
        }
    }
    return out;
}

// Accepts a target only if it starts with a complete scheme that is http, https or mailto in any
// letter case. Relative targets such as /page or #top have no scheme and are refused, as is an
// empty one.
bool InlineMarkdown::isAllowedLink(QStringView destination) {
    if (destination.isEmpty() || !isSchemeStart(destination[0]))
        return false;
    qsizetype i = 1;
    while (i < destination.size() && isSchemeChar(destination[i]))
        ++i;
    if (i >= destination.size() || destination[i] != u':')
        return false;
    const QStringView scheme = destination.first(i);
    return scheme.compare(u"https", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"mailto", Qt::CaseInsensitive) == 0;
}

// Zero, surrogates and values above 0x10FFFF are no valid characters to emit, so they become the
// replacement character U+FFFD.
static void appendCodePoint(QString& out, char32_t c) {
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        c = 0xFFFD;
    out += QString::fromUcs4(&c, 1);
}

// Tries a character reference at `pos` (which holds '&'); on success appends it and returns the
// position after the ';'.
static qsizetype matchEntity(QStringView in, qsizetype pos, QString& out) {
    // Failure returns -1 and leaves `out` untouched, so callers can go on to treat the ampersand
    // as an ordinary character.
    const qsizetype n = in.size();
    qsizetype p = pos + 1;
    if (p < n && in[p] == u'#') {
        ++p;
        const bool hex = p < n && (in[p] == u'x' || in[p] == u'X');
        if (hex)
            ++p;
        const qsizetype start = p;
        char32_t value = 0;
        // The digit limit keeps the value from overflowing: at most 0xFFFFFF in hex or 9999999 in
        // decimal. A further digit stops the loop and then fails the semicolon test.
        while (p < n && p - start < (hex ? 6 : 7)) {
            const QChar c = in[p];
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c.unicode() - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                digit = c.unicode() - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                digit = c.unicode() - u'A' + 10;
            if (digit < 0)
                break;
            // For &#x41; the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
            value = value * (hex ? 16 : 10) + char32_t(digit);
            ++p;
        }
        if (p == start || p >= n || in[p] != u';')
            return -1;
        appendCodePoint(out, value);
        return p + 1;
    }
    const qsizetype start = p;
    // A digit may appear in a name but not begin it.
    while (p < n && p - start <= 32 &&
           (isSchemeStart(in[p]) || (p > start && in[p] >= u'0' && in[p] <= u'9')))
        ++p;
    if (p == start || p >= n || in[p] != u';')
        return -1;
    const auto value = namedReference(in.sliced(start, p - start));
    if (!value)
        return -1;
    out.append(QStringView(value->data(), qsizetype(value->size())));
    return p + 1;
}

// Good for one run: the scan position and both stacks are used up by it. The input is held as a
// view, so the caller's text has to stay alive until run() returns.
class InlineMarkdownParser {
public:
    // The root must be node 0, since text, brackets and delimiter runs are appended to index 0 and
    // flatten() starts there.
    explicit InlineMarkdownParser(QStringView text) : in(text), n(text.size()) {
        nodes.reserve(16);
        Node root;
        root.type = Node::Root;
        nodes.push_back(root);
    }

    // Every step has to move `pos` forward, or this loop would not end. The final pass uses -1 as
    // its bottom, meaning the whole delimiter stack; brackets still open need no work, as their
    // text is already in the tree.
    StyledText run() {
        while (pos < n)
            step();
        processEmphasis(-1);
        return flatten();
    }

private:
    // The links are indices into `nodes`, with -1 for none, because the vector may move its
    // elements when it grows. A node taken out of the tree stays in the vector and is merely
    // unreachable from the root.
    struct Node {
        enum Type : quint8 { Root, Text, Code, Emphasis, Strong, Strike, Link, Image };
        Type type = Text;
        bool delimiterText = false; // holds the characters of a delimiter run or bracket: never merged
        QString text;
        QString url;
        int parent = -1, first = -1, last = -1, prev = -1, next = -1;
    };
    // `count` is what remains of the run as matches use it up, while `original` keeps the full
    // length for the multiple-of-three rule. `prev` and `next` link the live entries, so removal
    // shifts no index.
    struct Delimiter {
        int node;
        char16_t ch;
        int count;
        int original;
        bool canOpen, canClose;
        int prev, next;
    };
    // `delimiterBottom` is the top of the delimiter stack when the bracket opened. Emphasis inside
    // the link is resolved above it, leaving earlier runs alone.
    struct Bracket {
        int node;
        bool image;
        int delimiterBottom;
        int prev;
    };

    QStringView in;
    qsizetype n;
    qsizetype pos = 0;
    std::vector<Node> nodes;
    std::vector<Delimiter> delimiters;
    int lastDelimiter = -1;
    std::vector<Bracket> brackets;
    int lastBracket = -1;
    // Link openers pushed before this index are inactive: a link formed after them.
    int linkBarrier = -1;
    // Where backtick runs of each length were last seen, once the rest of the text has been scanned.
    static constexpr int backtickMemo = 64;
    std::array<qsizetype, backtickMemo + 1> lastBacktickRun{};
    bool backticksScanned = false;

    // ---- tree ----
    int newNode(Node::Type type, QString text = {}) {
        Node node;
        node.type = type;
        node.text = std::move(text);
        nodes.push_back(std::move(node));
        // The new node has no parent yet, and creating it may have moved the vector, so references
        // to nodes taken earlier must not be used afterwards.
        return int(nodes.size() - 1);
    }
    // Overwrites the child's sibling links without repairing its old neighbours, so a node that is
    // already in the tree must go through unlink() first.
    void appendChild(int parent, int child) {
        Node& c = nodes[child];
        c.parent = parent;
        c.next = -1;
        c.prev = nodes[parent].last;
        if (c.prev >= 0)
            nodes[c.prev].next = child;
        else
            nodes[parent].first = child;
        nodes[parent].last = child;
    }
    // The node keeps its own children, so a whole subtree moves with it. Without a parent there is
    // nothing to detach and the call does nothing.
    void unlink(int node) {
        Node& x = nodes[node];
        if (x.parent < 0)
            return;
        if (x.prev >= 0)
            nodes[x.prev].next = x.next;
        else
            nodes[x.parent].first = x.next;
        if (x.next >= 0)
            nodes[x.next].prev = x.prev;
        else
            nodes[x.parent].last = x.prev;
        x.parent = x.prev = x.next = -1;
    }
    // The anchor must be in the tree and the node detached; otherwise the parent index or the old
    // neighbours' links would be wrong.
    void insertAfter(int anchor, int node) {
        Node& a = nodes[anchor];
        Node& x = nodes[node];
        x.parent = a.parent;
        x.prev = anchor;
        x.next = a.next;
        if (a.next >= 0)
            nodes[a.next].prev = node;
        else
            nodes[a.parent].last = node;
        a.next = node;
    }
    void appendText(QStringView text) {
        const int last = nodes[0].last;
        // Text joined to a delimiter node would be lost later, because matching chops characters
        // off the end of that node or removes it entirely.
        if (last >= 0 && nodes[last].type == Node::Text && !nodes[last].delimiterText) {
            nodes[last].text += text;
            return;
        }
        appendChild(0, newNode(Node::Text, text.toString()));
    }
    void appendText(const QString& text) { appendText(QStringView(text)); }

    // ---- characters ----
    char32_t codePointBefore(qsizetype p) const {
        // Both ends of the input read as a line break and thus as whitespace: a run at the very
        // start can open emphasis but not close it.
        if (p <= 0)
            return u'\n';
        const QChar low = in[p - 1];
        // A surrogate pair has to be joined before its Unicode category is looked up, as each half
        // alone would be classed as a surrogate.
        if (low.isLowSurrogate() && p >= 2 && in[p - 2].isHighSurrogate())
            return QChar::surrogateToUcs4(in[p - 2], low);
        return low.unicode();
    }
    char32_t codePointAt(qsizetype p) const {
        if (p >= n)
            return u'\n';
        const QChar high = in[p];
        if (high.isHighSurrogate() && p + 1 < n && in[p + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(high, in[p + 1]);
        return high.unicode();
    }
    // Keep this in step with the cases of step(). A character listed only here would reach the
    // default branch, which would consume nothing and loop forever; one listed only there would be
    // swallowed by the plain text before it.
    static bool isSpecial(QChar c) {
        switch (c.unicode()) {
        case u'\\':
        case u'`':
        case u'*':
        case u'_':
        case u'~':
        case u'[':
        case u']':
        case u'!':
        case u'<':
        case u'&':
            return true;
        default:
            return false;
        }
    }

    void step() {
        const QChar c = in[pos];
        switch (c.unicode()) {
        case u'\\':
            backslash();
            return;
        case u'`':
            backticks();
            return;
        case u'*':
        case u'_':
        case u'~':
            delimiterRun(c.unicode());
            return;
        case u'[':
            pushBracket(false);
            return;
        case u'!':
            if (pos + 1 < n && in[pos + 1] == u'[') {
                pushBracket(true);
            } else {
                appendText(u"!");
                ++pos;
            }
            return;
        case u']':
            closeBracket();
            return;
        case u'<':
            // autolink() moves `pos` itself on success and leaves it alone on failure, so the
            // bracket can be taken as text.
            if (!autolink()) {
                appendText(u"<");
                ++pos;
            }
            return;
        case u'&': {
            QString decoded;
            const qsizetype end = matchEntity(in, pos, decoded);
            if (end > 0) {
                // Decoded characters go straight in as text and are not scanned again: &#42; shows
                // an asterisk but cannot start emphasis.
                appendText(decoded);
                pos = end;
            } else {
                appendText(u"&");
                ++pos;
            }
            return;
        }
        default: {
            const qsizetype start = pos;
            while (pos < n && !isSpecial(in[pos]))
                ++pos;
            appendText(in.sliced(start, pos - start));
        }
        }
    }

    void backslash() {
        // The escaped character is appended without passing through step(), which is what strips
        // it of its special meaning. Before anything but ASCII punctuation or a line feed, the
        // backslash itself is kept.
        if (pos + 1 < n && isAsciiPunctuation(in[pos + 1].unicode())) {
            appendText(in.sliced(pos + 1, 1));
            pos += 2;
        } else if (pos + 1 < n && in[pos + 1] == u'\n') {
            // A hard line break; the line break itself is kept like every other.
            appendText(u"\n");
            pos += 2;
        } else {
            appendText(u"\\");
            ++pos;
        }
    }

    void backticks() {
        const qsizetype start = pos;
        while (pos < n && in[pos] == u'`')
            ++pos;
        const qsizetype length = pos - start;
        const qsizetype closer = findBacktickCloser(pos, length);
        if (closer < 0) {
            // Without a closer the whole run is text, and `pos` stays just behind it so that what
            // follows is parsed normally.
            appendText(in.sliced(start, length));
            return;
        }
        QString content = in.sliced(pos, closer - pos).toString();
        for (qsizetype i = 0; i < content.size(); ++i) {
            // Dropping the carriage return puts the line feed at the same index, so the next test
            // turns the pair into one space rather than two.
            if (content[i] == u'\r' && i + 1 < content.size() && content[i + 1] == u'\n')
                content.remove(i, 1);
            if (content[i] == u'\n' || content[i] == u'\r')
                content[i] = u' ';
        }
        bool allSpace = true;
        for (const QChar ch : content)
            allSpace = allSpace && ch == u' ';
        // One space is removed from each end, and only as a pair, so a span can begin or end with
        // a backtick: padded content such as " `a` " becomes "`a`". Content made only of spaces is
        // kept whole.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' && !allSpace)
            content = content.mid(1, content.size() - 2);
        appendChild(0, newNode(Node::Code, content));
        pos = closer + length;
    }

    qsizetype findBacktickCloser(qsizetype from, qsizetype length) {
        if (backticksScanned && length <= backtickMemo && lastBacktickRun[length] < from)
            return -1;
        qsizetype p = from;
        while (p < n) {
            if (in[p] != u'`') {
                ++p;
                continue;
            }
            const qsizetype runStart = p;
            while (p < n && in[p] == u'`')
                ++p;
            // The run is measured to its end before it is compared, so a single backtick inside a
            // span opened by two is content and not a closer.
            const qsizetype runLength = p - runStart;
            if (runLength <= backtickMemo)
                lastBacktickRun[runLength] = runStart;
            if (runLength == length)
                return runStart;
        }
        backticksScanned = true;
        return -1;
    }

    void delimiterRun(char16_t ch) {
        const qsizetype start = pos;
        while (pos < n && in[pos] == ch)
            ++pos;
        const int count = int(qMin<qsizetype>(pos - start, 1 << 20));
        const char32_t before = codePointBefore(start);
        const char32_t after = codePointAt(pos);
        const bool beforeSpace = isUnicodeWhitespace(before), afterSpace = isUnicodeWhitespace(after);
        const bool beforePunct = isUnicodePunctuation(before), afterPunct = isUnicodePunctuation(after);
        // A run can open when text follows it and close when text precedes it. Next to punctuation
        // the other side decides: in a*"b" the asterisk follows a letter and precedes a quote, so
        // it cannot open.
        const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
        bool canOpen = leftFlanking, canClose = rightFlanking;
        if (ch == u'_') {
            // Underscores inside a word do nothing: in snake_case the run flanks both sides with
            // no punctuation near, so both flags become false.
            canOpen = leftFlanking && (!rightFlanking || beforePunct);
            canClose = rightFlanking && (!leftFlanking || afterPunct);
        }
        // The run goes in as visible text first, so one that never matches needs no further
        // handling.
        const int node = newNode(Node::Text, in.sliced(start, pos - start).toString());
        nodes[node].delimiterText = true;
        appendChild(0, node);
        // Strikethrough takes one or two tildes; longer runs are text.
        if (ch == u'~' && count > 2)
            return;
        if (canOpen || canClose) {
            delimiters.push_back(Delimiter{node, ch, count, count, canOpen, canClose, lastDelimiter, -1});
            const int index = int(delimiters.size() - 1);
            if (lastDelimiter >= 0)
                delimiters[lastDelimiter].next = index;
            lastDelimiter = index;
        }
    }

    // Takes the entry off the list only; its vector slot and its text node remain. The links are
    // reset at the end, so callers must read `prev` or `next` before calling.
    void removeDelimiter(int d) {
        Delimiter& x = delimiters[d];
        if (x.prev >= 0)
            delimiters[x.prev].next = x.next;
        if (x.next >= 0)
            delimiters[x.next].prev = x.prev;
        if (lastDelimiter == d)
            lastDelimiter = x.prev;
        x.prev = x.next = -1;
    }

    static int kindIndex(char16_t ch) { return ch == u'*' ? 0 : ch == u'_' ? 1 : 2; }

    // Pairs the runs above `bottom`, which is a delimiter index or -1 for all. It takes closers
    // from oldest to newest and looks back from each for the nearest fitting opener, then empties
    // the stack down to `bottom`.
    void processEmphasis(int bottom) {
        // openersBottom[kind][closer can open][original length % 3]
        int openersBottom[3][2][3];
        for (auto& a : openersBottom)
            for (auto& b : a)
                for (int& c : b)
                    c = bottom;
        int closer = lastDelimiter;
        // Walks back to the oldest entry above `bottom`. With none there, the walk ends at a
        // negative index and the main loop is skipped.
        while (closer >= 0 && delimiters[closer].prev != bottom)
            closer = delimiters[closer].prev;
        if (closer >= 0 && closer == bottom)
            closer = -1;
        while (closer >= 0) {
            Delimiter& c = delimiters[closer];
            if (!c.canClose) {
                closer = c.next;
                continue;
            }
            // Remembers how far down a search for this kind of closer has already failed, so that
            // later closers of the same group do not repeat it.
            int& limit = openersBottom[kindIndex(c.ch)][c.canOpen ? 1 : 0][c.original % 3];
            int opener = c.prev;
            bool found = false;
            while (opener >= 0 && opener != bottom && opener != limit) {
                const Delimiter& o = delimiters[opener];
                if (o.canOpen && o.ch == c.ch) {
                    if (c.ch == u'~') {
                        // Tilde runs pair only at equal length and are used whole: ~~a~ stays
                        // text.
                        if (o.count == c.count) {
                            found = true;
                            break;
                        }
                    } else {
                        // In *foo**bar* the middle run could open or close, and 1 + 2 is a
                        // multiple of 3, so it may not close the first asterisk. The last asterisk
                        // skips it for the same reason and pairs with the first, which gives one
                        // emphasis around foo**bar.
                        const bool oddMatch = (c.canOpen || o.canClose) && c.original % 3 != 0 &&
                                              (o.original + c.original) % 3 == 0;
                        if (!oddMatch) {
                            found = true;
                            break;
                        }
                    }
                }
                opener = o.prev;
            }
            const int oldCloser = closer;
            if (found) {
                closer = insertEmphasis(opener, closer);
            } else {
                closer = c.next;
                // Has to be read before the removal below, which resets the links.
                limit = delimiters[oldCloser].prev;
                // A run that can also open stays on the stack for a later closer.
                if (!delimiters[oldCloser].canOpen)
                    removeDelimiter(oldCloser);
            }
        }
        while (lastDelimiter >= 0 && lastDelimiter != bottom)
            removeDelimiter(lastDelimiter);
    }

    int insertEmphasis(int opener, int closer) {
        Delimiter& o = delimiters[opener];
        Delimiter& c = delimiters[closer];
        int use;
        Node::Type type;
        if (c.ch == u'~') {
            use = c.count;
            type = Node::Strike;
        } else {
            // Each match uses two characters if both runs still have them, else one. For ***a***
            // the first match makes the strong node and leaves one asterisk on each side, and the
            // second wraps that node in emphasis.
            use = (c.count >= 2 && o.count >= 2) ? 2 : 1;
            type = use == 2 ? Node::Strong : Node::Emphasis;
        }
        o.count -= use;
        c.count -= use;
        nodes[o.node].text.chop(use);
        nodes[c.node].text.chop(use);

        // Runs between the pair could only match across the new wrapper's edge, so they leave the
        // stack and stay as text: the underscore in *a _b* is shown.
        for (int d = c.prev; d >= 0 && d != opener;) {
            const int previous = delimiters[d].prev;
            removeDelimiter(d);
            d = previous;
        }
        const int wrapper = newNode(type);
        for (int x = nodes[delimiters[opener].node].next; x >= 0 && x != delimiters[closer].node;) {
            // Saved first, because unlink() clears the node's sibling link.
            const int following = nodes[x].next;
            unlink(x);
            appendChild(wrapper, x);
            x = following;
        }
        insertAfter(delimiters[opener].node, wrapper);

        if (delimiters[opener].count == 0) {
            unlink(delimiters[opener].node);
            removeDelimiter(opener);
        }
        // A closer with characters left is returned to be tried again against an older opener; a
        // used-up one hands over to its successor, read before removal clears it.
        if (delimiters[closer].count == 0) {
            const int following = delimiters[closer].next;
            unlink(delimiters[closer].node);
            removeDelimiter(closer);
            return following;
        }
        return closer;
    }

    void pushBracket(bool image) {
        const int node = newNode(Node::Text, image ? QStringLiteral("![") : QStringLiteral("["));
        nodes[node].delimiterText = true;
        appendChild(0, node);
        brackets.push_back(Bracket{node, image, lastDelimiter, lastBracket});
        lastBracket = int(brackets.size() - 1);
        pos += image ? 2 : 1;
    }

    void closeBracket() {
        ++pos;
        if (lastBracket < 0) {
            appendText(u"]");
            return;
        }
        const int openerIndex = lastBracket;
        const Bracket opener = brackets[lastBracket];
        // In [a [b](u) c](v) the inner link sets the barrier to 1, so the outer opener, index 0,
        // is dropped and its bracket stays text. Image openers are exempt.
        if (!opener.image && lastBracket < linkBarrier) {
            lastBracket = opener.prev;
            appendText(u"]");
            return;
        }
        QString destination;
        // On failure `pos` is still just behind the bracket, so a parenthesis there is parsed as
        // text, and the partly filled destination is discarded.
        const qsizetype end = inlineLink(pos, destination);
        if (end < 0) {
            // Reference links need definitions, which inline-only text never has.
            lastBracket = opener.prev;
            appendText(u"]");
            return;
        }
        const int link = newNode(opener.image ? Node::Image : Node::Link);
        nodes[link].url = destination;
        // Every sibling after the opener belongs to the link, since nothing beyond the closing
        // bracket has been parsed yet.
        for (int x = nodes[opener.node].next; x >= 0;) {
            const int following = nodes[x].next;
            unlink(x);
            appendChild(link, x);
            x = following;
        }
        insertAfter(opener.node, link);
        // Settling the inside now empties the stack down to the opener's level, so a run within
        // the link text cannot pair with one outside it: in *a [b*](u) neither asterisk makes
        // emphasis.
        processEmphasis(opener.delimiterBottom);
        unlink(opener.node);
        lastBracket = opener.prev;
        // No links inside links: every link opener still open below this one can no longer make one.
        // They were all pushed before it, so one barrier says so in constant time; walking them would
        // make runs of unclosed image openers quadratic.
        if (!opener.image)
            linkBarrier = std::max(linkBarrier, openerIndex);
        pos = end;
    }

    // Stops before a second line feed, so a blank line cannot be crossed. The position comes back
    // unchanged if there is no space, which the title check depends on.
    qsizetype skipSpaceAndOneNewline(qsizetype p) const {
        while (p < n && (in[p] == u' ' || in[p] == u'\t'))
            ++p;
        if (p < n && in[p] == u'\n') {
            ++p;
            while (p < n && (in[p] == u' ' || in[p] == u'\t'))
                ++p;
        }
        return p;
    }

    // "(" destination? title? ")" after a closing bracket; returns the position after ")".
    qsizetype inlineLink(qsizetype p, QString& destination) const {
        if (p >= n || in[p] != u'(')
            return -1;
        p = skipSpaceAndOneNewline(p + 1);
        if (p < n && in[p] == u'<') {
            ++p;
            while (true) {
                // The angle form may hold spaces, but a line feed, another opening angle bracket
                // or the end of input makes the whole link fail.
                if (p >= n || in[p] == u'\n' || in[p] == u'<')
                    return -1;
                if (in[p] == u'>') {
                    ++p;
                    break;
                }
                if (in[p] == u'\\' && p + 1 < n && isAsciiPunctuation(in[p + 1].unicode())) {
                    destination += in[p + 1];
                    p += 2;
                } else if (in[p] == u'&') {
                    const qsizetype e = matchEntity(in, p, destination);
                    if (e > 0)
                        p = e;
                    else
                        destination += in[p++];
                } else
                    destination += in[p++];
            }
        } else {
            // Parentheses may nest up to 32 deep if balanced: in (a(b)c) the first closing one
            // lowers the depth to 0 and the second ends the destination.
            int depth = 0;
            while (p < n) {
                const QChar c = in[p];
                if (c == u'\\' && p + 1 < n && isAsciiPunctuation(in[p + 1].unicode())) {
                    destination += in[p + 1];
                    p += 2;
                    continue;
                }
                if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
                    break;
                if (c == u'(') {
                    if (++depth > 32)
                        return -1;
                } else if (c == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                if (c == u'&') {
                    const qsizetype e = matchEntity(in, p, destination);
                    if (e > 0) {
                        p = e;
                        continue;
                    }
                }
                destination += c;
                ++p;
            }
            if (depth != 0)
                return -1;
        }
        const qsizetype afterDestination = p;
        p = skipSpaceAndOneNewline(p);
        // A title needs whitespace before it. It is checked and skipped, but its text is not
        // stored.
        if (p > afterDestination && p < n && (in[p] == u'"' || in[p] == u'\'' || in[p] == u'(')) {
            const QChar close = in[p] == u'(' ? QChar(u')') : in[p];
            ++p;
            bool closed = false;
            while (p < n) {
                if (in[p] == u'\\' && p + 1 < n && isAsciiPunctuation(in[p + 1].unicode())) {
                    p += 2;
                    continue;
                }
                if (in[p] == close) {
                    closed = true;
                    ++p;
                    break;
                }
                // A title in parentheses cannot contain another opening one unless it is escaped.
                if (close == u')' && in[p] == u'(')
                    return -1;
                // A title may span lines, but not a blank one.
                if (in[p] == u'\n') {
                    qsizetype q = p + 1;
                    while (q < n && (in[q] == u' ' || in[q] == u'\t'))
                        ++q;
                    if (q < n && in[q] == u'\n')
                        return -1;
                }
                ++p;
            }
            if (!closed)
                return -1;
            p = skipSpaceAndOneNewline(p);
        }
        // Anything left over fails the link: in (a b) the b is neither a title nor the closing
        // parenthesis.
        if (p >= n || in[p] != u')')
            return -1;
        return p + 1;
    }

    bool autolink() {
        qsizetype p = pos + 1;
        // URI autolink: scheme of 2 to 32 characters, ':', then no spaces, controls or angle brackets.
        if (p < n && isSchemeStart(in[p])) {
            qsizetype q = p + 1;
            while (q < n && isSchemeChar(in[q]) && q - p < 32)
                ++q;
            if (q - p >= 2 && q < n && in[q] == u':') {
                qsizetype r = q + 1;
                while (r < n && in[r] != u'>' && in[r] != u'<' && in[r].unicode() > 0x20 &&
                       in[r].unicode() != 0x7F)
                    ++r;
                if (r < n && in[r] == u'>') {
                    // Taken raw from the input, without escapes or references, and used as both
                    // text and target. The scheme is checked only when flattening, so a refused
                    // one still shows its text.
                    const QString target = in.sliced(p, r - p).toString();
                    addAutolink(target, target);
                    pos = r + 1;
                    return true;
                }
            }
        }
        // Email autolink.
        static const QString localChars = QStringLiteral(".!#$%&'*+/=?^_`{|}~-");
        qsizetype q = p;
        while (q < n && (in[q].isLetterOrNumber() ? in[q].unicode() < 0x80 : localChars.contains(in[q])))
            ++q;
        if (q == p || q >= n || in[q] != u'@')
            return false;
        qsizetype r = q + 1;
        while (true) {
            const qsizetype labelStart = r;
            while (r < n && r - labelStart < 63 &&
                   ((in[r].unicode() < 0x80 && in[r].isLetterOrNumber()) || in[r] == u'-'))
                ++r;
            // The empty-label test must come first: with no characters read, `labelStart` may be
            // the end of the input. A label over 63 characters stops the loop early and fails
            // below, as neither a dot nor the closing bracket follows.
            if (r == labelStart || in[labelStart] == u'-' || in[r - 1] == u'-')
                return false;
            if (r < n && in[r] == u'.') {
                ++r;
                continue;
            }
            break;
        }
        if (r >= n || in[r] != u'>')
            return false;
        const QString address = in.sliced(p, r - p).toString();
        // The prefix gives the target a scheme that isAllowedLink() accepts, while the reader sees
        // the bare address.
        addAutolink(address, QStringLiteral("mailto:") + address);
        pos = r + 1;
        return true;
    }

    void addAutolink(const QString& text, const QString& url) {
        const int link = newNode(Node::Link);
        nodes[link].url = url;
        // Attached directly to the link and not to the root, so characters such as underscores in
        // an address are never taken for emphasis.
        appendChild(link, newNode(Node::Text, text));
        appendChild(0, link);
    }

    StyledText flatten() const {
        StyledText out;
        struct Frame {
            int node;
            StyledRun style;
        };
        std::vector<Frame> stack;
        // Children are pushed last to first so that they are popped in document order. The
        // explicit stack keeps deeply nested input from using up the call stack.
        for (int child = nodes[0].last; child >= 0; child = nodes[child].prev)
            stack.push_back({child, StyledRun{}});
        while (!stack.empty()) {
            Frame frame = std::move(stack.back());
            stack.pop_back();
            const Node& node = nodes[frame.node];
            // Each child gets its own copy of the style, so nested styles add up while siblings do
            // not affect each other.
            StyledRun style = frame.style;
            switch (node.type) {
            case Node::Text:
                style.text = node.text;
                out.append(style);
                continue;
            case Node::Code:
                style.code = true;
                style.text = node.text;
                out.append(style);
                continue;
            case Node::Emphasis:
                style.emphasis = true;
                break;
            case Node::Strong:
                style.strong = true;
                break;
            case Node::Strike:
                style.strike = true;
                break;
            case Node::Link:
                // A refused target removes only the link; the text inside is still emitted with
                // its other styles.
                style.link = InlineMarkdown::isAllowedLink(node.url)
                                 ? std::optional<QString>(normalizedDestination(node.url))
                                 : std::nullopt;
                break;
            // An image contributes just its description, styled like the text around it; its
            // target is not passed on.
            case Node::Image:
            case Node::Root:
                break;
            }
            for (int child = node.last; child >= 0; child = nodes[child].prev)
                stack.push_back({child, style});
        }
        return out;
    }
};

StyledText InlineMarkdown::parse(QStringView text) {
    return InlineMarkdownParser(text).run();
}
