// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "NotchGeometry.h"

#include "Inbox.h"
#include "NotchPresentation.h"
#include "NotchSurfacePath.h"
#include "ReaderMeasure.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using Phase = NotchPresentation::Phase;

// Checks the size and outline of the notch surface, from plain arithmetic up to a live inbox. The
// table-driven tests feed hand-built inputs to NotchGeometryRules, and the ReaderMeasure tests
// check how message text becomes the reader size those rules take as input. The inbox tests then
// join the two: a NotchGeometry watches an Inbox, and opening, selecting, tucking or changing the
// screen height must move its published size and phase. The last test covers the painted path
// alone. Expected sizes come from the same few numbers throughout: top inset 24, notch width 140,
// and an open surface 40 wider and 50 taller than its content.
class NotchGeometryTest : public QObject {
    Q_OBJECT

private:
    // Builds a read message with a fresh id. The id matters because the attachment probe in
    // geometryOverInbox() matches on it, and unread stays false so that these messages add nothing
    // to the count that widens the collapsed strip.
    static Message message(QString subject, QString body) {
        Message m;
        m.id = QUuid::createUuid();
        m.sender = QStringLiteral("Ada");
        m.subject = std::move(subject);
        m.body = std::move(body);
        m.unread = false;
        return m;
    }
    // A paragraph that wraps to many lines at every reader width.
    static QString longBody(int paragraphs) {
        // The paragraphs are joined by single newlines, with none at the end. Callers pass 30,
        // enough to push the measured reader to both its width and its height limit.
        QStringList parts;
        for (int i = 0; i < paragraphs; ++i)
            parts << QStringLiteral(
                "Would love your take when you have a moment, the launch plan has a few open "
                "questions about pricing and the rollout order for teams.");
        return parts.join(QLatin1Char('\n'));
    }

private slots:
    void phasesAndSizes_data() {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("tucked");
        QTest::addColumn<bool>("hasNotch");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QSizeF>("reader");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QSizeF>("size");

        // The content size of the list, and also the smallest reader. Open, it becomes 400 + 40 =
        // 440 wide and 24 + 352 + 26 = 402 high.
        const QSizeF list(400, 352);
        // topInset 24, notchWidth 140 throughout.
        QTest::newRow("collapsed, nothing unread, no notch")
            << false << false << false << false << 0 << list << int(Phase::collapsed) << QSizeF(0, 0);
        // A physical notch keeps its own 140 x 24 area even with nothing to show. Without one, the
        // row above collapses to an empty size.
        QTest::newRow("collapsed, nothing unread, notch")
            << false << false << false << true << 0 << list << int(Phase::collapsed) << QSizeF(140, 24);
        // Unread messages add 40 to the notch width, so 140 becomes 180, the same with or without
        // a physical notch.
        QTest::newRow("collapsed, unread, no notch")
            << false << false << false << false << 3 << list << int(Phase::collapsed) << QSizeF(180, 24);
        QTest::newRow("collapsed, unread, notch")
            << false << false << false << true << 3 << list << int(Phase::collapsed) << QSizeF(180, 24);
        // A selection alone does not open anything: while expanded is false, the 500 x 400 reader
        // size is ignored.
        QTest::newRow("collapsed with a selection")
            << false << true << false << false << 0 << QSizeF(500, 400) << int(Phase::collapsed)
            << QSizeF(0, 0);
        QTest::newRow("list") << true << false << false << false << 0 << list << int(Phase::list)
                              << QSizeF(440, 24 + 378);
        QTest::newRow("reader") << true << true << false << false << 0 << QSizeF(500, 430)
                                << int(Phase::reader) << QSizeF(540, 24 + 430 + 26);
        QTest::newRow("reader with attachments") << true << true << false << false << 0 << QSizeF(620, 660)
                                                 << int(Phase::reader) << QSizeF(660, 24 + 686);
        // Tucking keeps the reader's width (500 + 40) but replaces its height with a fixed 226
        // below the top inset, which is 200 of content plus the 26 bottom margin.
        QTest::newRow("preview") << true << true << true << false << 0 << QSizeF(500, 430)
                                 << int(Phase::preview) << QSizeF(540, 24 + 226);
    }

    void phasesAndSizes() {
        QFETCH(bool, expanded);
        QFETCH(bool, selection);
        QFETCH(bool, tucked);
        QFETCH(bool, hasNotch);
        QFETCH(int, unread);
        QFETCH(QSizeF, reader);
        QFETCH(int, phase);
        QFETCH(QSizeF, size);
        // The initializer is positional, so the order must follow the struct's fields. The
        // available height is left out here and keeps its default, which
        // surfaceFitsTheScreen_data() uses as the unbounded screen.
        NotchGeometryInput in{expanded, selection, tucked, hasNotch, 140, 24, unread, reader};
        const NotchPresentation presentation = NotchGeometryRules::presentation(in);
        // The phase travels through the table as an int, so the enum is cast on both sides to
        // compare like with like.
        QCOMPARE(int(presentation.phase), phase);
        QCOMPARE(presentation.size, size);
    }

    // Screen heights in logical pixels below the top edge: 1366x768 at 1.25 is 614, 1080p at 2 is 540,
    // 1024x600 at 1 is 600.
    void surfaceFitsTheScreen_data() {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("tucked");
        QTest::addColumn<QSizeF>("reader");
        QTest::addColumn<qreal>("screen");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("content");

        const QSizeF list(400, 352);
        const QSizeF visualization(620, 660);
        const QSizeF longReader(580, 520);
        // Read from a default-constructed input rather than written as a number, so the row
        // follows the struct's default if that changes.
        const qreal unbounded = NotchGeometryInput{}.availableHeight;
        QTest::newRow("visualization, no screen known")
            << true << false << visualization << unbounded << QSizeF(660, 710) << 660.0;
        // The boundary case: 24 + 660 + 26 = 710, so a screen of exactly 710 cuts nothing.
        QTest::newRow("visualization, exactly fits")
            << true << false << visualization << 710.0 << QSizeF(660, 710) << 660.0;
        // Only the height gives way. The surface takes the whole 614, and the content gets 614 -
        // 24 - 26 = 564 while the width stays 660.
        QTest::newRow("visualization, 614 high")
            << true << false << visualization << 614.0 << QSizeF(660, 614) << 564.0;
        QTest::newRow("visualization, 600 high")
            << true << false << visualization << 600.0 << QSizeF(660, 600) << 550.0;
        QTest::newRow("long reader, 540 high")
            << true << false << longReader << 540.0 << QSizeF(620, 540) << 490.0;
        // A taller screen does not stretch the surface: the reader needs 24 + 520 + 26 = 570 and
        // keeps that on 1080.
        QTest::newRow("long reader, 1080 high")
            << true << false << longReader << 1080.0 << QSizeF(620, 570) << 520.0;
        // The preview is 250 high and already fits in 540, so the long reader's 520 plays no part
        // in the result.
        QTest::newRow("preview, 540 high")
            << true << true << longReader << 540.0 << QSizeF(620, 250) << 200.0;
        QTest::newRow("list, 540 high") << false << false << list << 540.0 << QSizeF(440, 402) << 352.0;
        QTest::newRow("list, 384 high") << false << false << list << 384.0 << QSizeF(440, 384) << 334.0;
        // Even a screen shorter than the top row keeps the row whole; the content area is empty.
        QTest::newRow("list, 40 high") << false << false << list << 40.0 << QSizeF(440, 50) << 0.0;
    }

    void surfaceFitsTheScreen() {
        QFETCH(bool, selection);
        QFETCH(bool, tucked);
        QFETCH(QSizeF, reader);
        QFETCH(qreal, screen);
        QFETCH(QSizeF, size);
        QFETCH(qreal, content);
        // The reader size and the screen height come last, after an unread count of 0. The count
        // is raised further down, for the collapsed check only.
        NotchGeometryInput in{true, selection, tucked, false, 140, 24, 0, reader, screen};
        QCOMPARE(NotchGeometryRules::presentation(in).size, size);
        QCOMPARE(NotchGeometryRules::contentHeight(in), content);
        // The content is 40 narrower than the surface in every row, because a short screen cuts
        // heights and never widths.
        QCOMPARE(NotchGeometryRules::contentWidth(in), size.width() - 40);
        // The collapsed strip is never cut.
        in.expanded = false;
        // Two unread messages give the 180 wide strip. The selection, tucked flag and screen
        // height of the row are still set, so this also shows that they do not affect the
        // collapsed size.
        in.totalUnreadCount = 2;
        QCOMPARE(NotchGeometryRules::presentation(in).size, QSizeF(180, 24));
    }

    void measuredTextStopsAtFencesAndLimit() {
        // The first text is cut where the fence starts, which leaves "Hello" and its newline. Each
        // text then gets a newline of its own, hence the empty line before "Second".
        const QString joined = ReaderMeasure::joinedText(
            {QStringLiteral("Hello\n```tavrin-files-v1\n{\"files\":[]}\n```"), QStringLiteral("Second")});
        QCOMPARE(joined, QStringLiteral("Hello\n\nSecond\n"));
        // With two different fences in one text the earlier one decides, and a fence in the middle
        // of a line cuts as well.
        QCOMPARE(ReaderMeasure::joinedText({QStringLiteral("a```tavrin-photos-v1 b ```tavrin-files-v1")}),
                 QStringLiteral("a\n"));

        const QString huge(5000, QLatin1Char('x'));
        // The first text alone uses up the 4096 characters, so neither its closing newline nor the
        // second text is added.
        const QString joinedHuge = ReaderMeasure::joinedText({huge, QStringLiteral("never measured")});
        QCOMPARE(joinedHuge.size(), 4096);
        QVERIFY(!joinedHuge.contains(QLatin1Char('\n')));
        // A fence past the first 4096 characters does not matter; one inside cuts.
        const QString late = QString(4000, QLatin1Char('y')) + QStringLiteral("```tavrin-files-v1") + huge;
        // The fence starts at character 4000, inside the limit, so 4000 characters remain and the
        // closing newline makes 4001. The 5000 characters after the fence are dropped.
        QCOMPARE(ReaderMeasure::joinedText({late}).size(), 4001);
    }

    void readerMeasurement() {
        ReaderMeasure::Input shortInput{{QStringLiteral("Would love your take when you have a moment.")},
                                        QStringLiteral("Quick one"),
                                        false,
                                        false};
        // Text that fits the list's content area gives exactly that size, so opening such a
        // message does not resize the surface.
        QCOMPARE(ReaderMeasure::measure(shortInput), QSizeF(400, 352));

        ReaderMeasure::Input attached = shortInput;
        attached.hasAttachments = true;
        // Attachments fix the size at 620 x 660 regardless of the text, which here is the same
        // short sentence as above.
        QCOMPARE(ReaderMeasure::measure(attached), QSizeF(620, 660));

        // Long text: clamped height, width from the widest line (a long line hits the 580 ceiling).
        ReaderMeasure::Input demoLong{{longBody(30)}, QStringLiteral("Launch plan"), false, false};
        QCOMPARE(ReaderMeasure::measure(demoLong), QSizeF(580, 520));

        // Short lines: width is the widest line + 24, at least 440.
        ReaderMeasure::Input narrow{{QStringList(40, QStringLiteral("ok")).join(QLatin1Char('\n'))},
                                    QStringLiteral("Tall"),
                                    false,
                                    false};
        const QSizeF tall = ReaderMeasure::measure(narrow);
        // Two-letter lines plus 24 come out far below 440, so the width is raised to that minimum.
        // The height depends on the font in use, so the next check only gives a range.
        QCOMPARE(tall.width(), 440.0);
        QVERIFY(tall.height() > 352 && tall.height() <= 520);

        // Chrome: the same text that fits in demo mode overflows once live adds 70 points.
        ReaderMeasure::Input edge{{QStringList(7, QStringLiteral("line")).join(QLatin1Char('\n'))},
                                  QStringLiteral("Subject"),
                                  false,
                                  false};
        // The body is measured at 376, the list content width of 400 less the same 24 that is
        // added to the widest line. The subject gets the full 400.
        const qreal body = ReaderMeasure::textHeight(ReaderMeasure::joinedText(edge.texts),
                                                     ReaderMeasure::bodyFont(), 376, 5);
        const qreal subject = ReaderMeasure::textHeight(edge.subject, ReaderMeasure::subjectFont(), 400, 0);
        // Text heights depend on the installed fonts, so the fixture is checked first. Body and
        // subject together must be over 142 and at most 212: at 150, for example, the demo total
        // is 290 and fits in 352, while the live total is 360 and does not. If this fails, adjust
        // the number of lines above rather than the expected sizes.
        QVERIFY2(body + subject + 140 <= 352 && body + subject + 210 > 352,
                 "fixture must straddle the chrome");
        QCOMPARE(ReaderMeasure::measure(edge), QSizeF(400, 352));
        edge.live = true;
        const QSizeF live = ReaderMeasure::measure(edge);
        // Once the text no longer fits the list size, the larger reader's minimums apply: 440 wide
        // and 380 high, even if the text needs only a little more than 352.
        QCOMPARE(live.width(), 440.0);
        QCOMPARE(live.height(), 380.0); // clamped up to the floor
    }

    void geometryOverInbox() {
        Inbox inbox(false);
        // The inset and the notch width are set before the geometry is created, and every size
        // below builds on them.
        inbox.view().setTopInset(24);
        inbox.view().setNotchWidth(140);
        NotchGeometry geometry(&inbox);
        const Message shortMessage = message(QStringLiteral("Quick one"), QStringLiteral("Thanks!"));
        const Message longMessage = message(QStringLiteral("Launch plan"), longBody(30));
        Message attached = message(QStringLiteral("Dashboard"), QStringLiteral("See attached"));
        // The order counts: the editing step near the end reaches the attached message by its
        // index, 3.
        inbox.setMessages({Inbox::visualizationSample(), shortMessage, longMessage, attached});

        // The content cache finds the sample's attachment: the largest reader, whatever the text.
        inbox.select(Inbox::visualizationSample());
        QCOMPARE(geometry.presentedSize(), QSizeF(660, 24 + 686));
        inbox.close();

        // From here on the probe decides which messages have attachments, and only this one does.
        // The lambda copies the id, so it does not depend on the local message.
        geometry.setAttachmentProbe([id = attached.id](const Message& m) { return m.id == id; });

        QCOMPARE(geometry.presentedSize(), QSizeF(0, 0)); // nothing unread, no notch
        // The spy starts after the close, so the opening below is the first change it can count.
        QSignalSpy changes(&geometry, &NotchGeometry::presentationChanged);
        inbox.open();
        QCOMPARE(geometry.phaseName(), QStringLiteral("list"));
        QCOMPARE(geometry.presentedSize(), QSizeF(440, 402));
        QCOMPARE(changes.size(), 1);

        // A short message keeps the list size and cannot be tucked.
        inbox.select(shortMessage);
        QCOMPARE(geometry.phaseName(), QStringLiteral("reader"));
        QCOMPARE(geometry.presentedSize(), QSizeF(440, 402));
        // The reader is no taller than the list content, so there is nothing to tuck and the
        // toggle leaves the flag as it was.
        QVERIFY(!inbox.canResizeReader());
        inbox.toggleReaderSize();
        QVERIFY(!inbox.view().readerTucked());

        inbox.select(longMessage);
        // Going from one message to another while open uses the morph profile. Closing at the end
        // of the test switches to the entrance profile.
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::morph);
        QCOMPARE(geometry.presentedSize(), QSizeF(620, 24 + 520 + 26));
        QVERIFY(inbox.canResizeReader());
        inbox.toggleReaderSize();
        QVERIFY(inbox.view().readerTucked());
        QCOMPARE(geometry.phaseName(), QStringLiteral("preview"));
        QCOMPARE(geometry.presentedSize(), QSizeF(620, 24 + 226));

        // The long message was left tucked, yet this one shows at its full 710 height: a new
        // selection does not inherit the preview.
        inbox.select(attached);
        QCOMPARE(geometry.presentedSize(), QSizeF(660, 24 + 686));

        // A short screen cuts the open surface, and one change of screen is one change of presentation;
        // what the message measures (and so whether it can be tucked) stays.
        changes.clear();
        geometry.setAvailableHeight(614);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(geometry.presentedSize(), QSizeF(660, 614));
        QCOMPARE(geometry.contentHeight(), 564.0);
        QVERIFY(inbox.canResizeReader());
        // Setting the same height again must stay silent, so the count remains 1.
        geometry.setAvailableHeight(614);
        QCOMPARE(changes.size(), 1);
        geometry.setAvailableHeight(1080);
        QCOMPARE(geometry.presentedSize(), QSizeF(660, 24 + 686));

        // The cached measurement belongs to the selection: editing the messages measures again.
        QList<Message> edited = inbox.messages();
        edited[3].body = QStringLiteral("Attachment removed");
        // The probe is replaced before the messages are set, so the new measurement sees both the
        // shorter body and the missing attachment. The id is unchanged, and the selection stays on
        // this message.
        geometry.setAttachmentProbe([](const Message&) { return false; });
        inbox.setMessages(edited);
        QCOMPARE(geometry.presentedSize(), QSizeF(440, 402));

        inbox.close();
        QCOMPARE(geometry.phaseName(), QStringLiteral("collapsed"));
        QCOMPARE(inbox.view().geometryProfile(), NotchMotionProfile::entrance);
    }

    // Without a tray the strip is the only way to reach the app: it stays with nothing unread, and
    // a refresh error takes the place of the count, the strip growing to show it (up to the list's width).
    void stripWithoutTray_data() {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("unread");
        QTest::addColumn<qreal>("message");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("nothing unread") << false << 0 << 0.0 << QSizeF(140, 24);
        QTest::newRow("unread counts as before") << false << 3 << 0.0 << QSizeF(180, 24);
        QTest::newRow("short message keeps the notch width") << false << 0 << 50.0 << QSizeF(140, 24);
        // The strip adds 36 to the message width: 200 + 36 = 236. For 50 that gives 86, which is
        // below the notch width, so 140 wins. For 900 the limit of 400 applies.
        QTest::newRow("message widens the strip") << false << 0 << 200.0 << QSizeF(236, 24);
        QTest::newRow("long message stops at the list width") << false << 0 << 900.0 << QSizeF(400, 24);
        QTest::newRow("open: as ever") << true << 0 << 200.0 << QSizeF(440, 402);
    }
    void stripWithoutTray() {
        QFETCH(bool, expanded);
        QFETCH(int, unread);
        QFETCH(qreal, message);
        QFETCH(QSizeF, size);
        // The reader size and the screen height keep their defaults. The open row has no
        // selection, so its 440 x 402 comes from the list alone.
        NotchGeometryInput in{expanded, false, false, false, 140, 24, unread};
        in.keepsStrip = true;
        in.stripMessageWidth = message;
        QCOMPARE(NotchGeometryRules::presentation(in).size, size);
    }

    void stripMessageFollowsTheInbox() {
        Inbox inbox(true);
        inbox.view().setNotchWidth(140);
        inbox.view().setTopInset(24);
        NotchGeometry geometry(&inbox);
        // This inbox starts with nothing unread, and there is neither a notch nor a kept strip, so
        // nothing is shown.
        QCOMPARE(geometry.presentedSize(), QSizeF(0, 0));
        const QString error = QStringLiteral("Could not read the Tavrin configuration file /home/u/.config/"
                                             "tavrin/notch.json: No such file or directory.");
        inbox.setConnectionError(error);
        QCOMPARE(geometry.stripMessage(), QString()); // a tray shows the app: the strip stays as it was
        QCOMPARE(geometry.presentedSize(), QSizeF(0, 0));
        // The error is already set at this point, so switching the strip on must pick up the
        // current state and not wait for the next error.
        geometry.setKeepsStrip(true);
        QCOMPARE(geometry.stripMessage(), error);
        QCOMPARE(geometry.presentedSize(), QSizeF(400, 24));
        inbox.setConnectionError(std::nullopt);
        QCOMPARE(geometry.stripMessage(), QString());
        // Clearing the error shrinks the strip to the notch width, not to nothing, because the
        // strip is still kept.
        QCOMPARE(geometry.presentedSize(), QSizeF(140, 24));
        inbox.setConnectionError(error);
        inbox.open();
        QCOMPARE(geometry.stripMessage(), QString()); // the open list shows the error in its own row
    }

    void surfaceOutline() {
        // A negative width or height gives an empty path. Each of the two is tried on its own.
        QVERIFY(NotchSurfacePath::path(QSizeF(-20, 100), 10, 30).isEmpty());
        QVERIFY(NotchSurfacePath::path(QSizeF(100, -1), 10, 30).isEmpty());
        // The second argument is the top corner radius and the third the bottom one. With a top
        // radius of 0 the outline still fills its full 440 x 402 bounds.
        const QPainterPath open = NotchSurfacePath::path(QSizeF(440, 402), 0, 30);
        QCOMPARE(open.boundingRect(), QRectF(0, 0, 440, 402));
        // Square top corners when continuing a notch, rounded bottom ones.
        QVERIFY(open.contains(QPointF(0.5, 0.5)));
        // This point is about 41 away from (30, 372), the centre of a corner circle of radius 30,
        // so the rounding must leave it out.
        QVERIFY(!open.contains(QPointF(1, 401)));
        const QPainterPath plain = NotchSurfacePath::path(QSizeF(180, 24), 10, 8);
        QVERIFY(!plain.contains(QPointF(0.5, 0.5)));
        QVERIFY(plain.contains(QPointF(90, 12)));
    }
};

// Measuring text needs the font database, and that needs a QGuiApplication, so one is created
// before any test runs. The return value of qExec becomes the exit code, which is 0 when every
// test passes.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    NotchGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchGeometryTest.moc"
