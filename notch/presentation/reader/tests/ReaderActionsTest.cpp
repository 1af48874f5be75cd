// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The reader's platform actions: saving a visualization file, copying text, opening links.

#include "ReaderSupport.h"
#include "VisualizationSaver.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

// Receives the addresses the reader hands to the desktop.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    // Kept in the order the calls arrive, so a link handed over twice gives a count of 2 and fails
    // the size check in the link test.
    QList<QUrl> opened;

public slots:
    // Has to stay a slot with this name and a single QUrl argument, because QDesktopServices looks
    // it up by the string "open" when a URL of a registered scheme is opened.
    void open(const QUrl& url) { opened.append(url); }
};

class ReaderActionsTest : public QObject {
    Q_OBJECT

    static QByteArray read(const QString& path) {
        QFile file(path);
        // An unreadable file gives a marker instead of empty bytes, so it cannot pass for a file
        // that is merely empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static void put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failed check here returns from this helper only; the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void savesTheFilesOwnBytesOverAnExistingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("team-pulse.html"));
        // These 46 bytes are longer than the 28 bytes of the page, so a write that did not
        // truncate would leave 18 old bytes at the end.
        put(path, "older and longer content that must go entirely");
        // The two escaped bytes are one UTF-8 letter; a save that decoded and re-encoded the text
        // wrongly would change them.
        const QByteArray page("<html><body>\xc3\xa9</body></html>");
        QVERIFY(VisualizationSaver::write(QString::fromLatin1(page.toBase64()), path));
        QCOMPARE(read(path), page); // no policy prefix: the file as it came
    }

    void failuresLeaveWhatWasThere() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.html"));
        put(path, "kept");
        // Spaces and the exclamation mark are outside the base64 alphabet. A lenient decoder would
        // skip them and write some bytes, so this input has to be refused before the target is
        // touched.
        QVERIFY(!VisualizationSaver::write(QStringLiteral("not base64!"), path));
        QCOMPARE(read(path), QByteArray("kept"));
        // The data is valid base64 for "hi", which leaves the absent folder as the reason to fail.
        QVERIFY(!VisualizationSaver::write(QStringLiteral("aGk="),
                                           dir.filePath(QStringLiteral("missing/x.html"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }

    void dialogProposesTheNameUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("with extension")
            << QStringLiteral("team-pulse.html") << QStringLiteral("team-pulse.html");
        QTest::newRow("without extension") << QStringLiteral("dashboard") << QStringLiteral("dashboard");
        // A name from a message never steers the dialog to another folder.
        QTest::newRow("relative folders") << QStringLiteral("../../.bashrc") << QStringLiteral(".bashrc");
        QTest::newRow("absolute path")
            << QStringLiteral("/tmp/autostart/x.desktop") << QStringLiteral("x.desktop");
    }
    void dialogProposesTheNameUnchanged() {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        auto dialog = VisualizationSaver::dialog(name);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // With a default suffix, QFileDialog would add it to a name that has none, and "dashboard"
        // would not be saved under that name.
        QCOMPARE(dialog->defaultSuffix(), QString());
        QCOMPARE(dialog->selectedFiles().size(), 1);
        const QFileInfo chosen(dialog->selectedFiles().first());
        QCOMPARE(chosen.fileName(), proposed);
        // The folder is the home folder for every row: "../../.bashrc" ends as .bashrc directly in
        // it, not two levels up.
        QCOMPARE(chosen.absolutePath(), QDir::home().absolutePath());
    }

    void copyTextReplacesEveryKindOfContent() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard takes ownership in setMimeData, so this object is neither deleted nor used
        // here afterwards.
        auto* before = new QMimeData;
        before->setHtml(QStringLiteral("<b>old</b>"));
        before->setData(QStringLiteral("application/x-other"), "other");
        clipboard->setMimeData(before);
        ReaderSupport support;
        support.copyText(QStringLiteral("Line one\nline two"));
        // Fetched again after the copy, since the earlier data object may be gone once the content
        // is replaced.
        const QMimeData* now = clipboard->mimeData();
        QVERIFY(now);
        QCOMPARE(now->text(), QStringLiteral("Line one\nline two"));
        QVERIFY(!now->hasHtml());
        QVERIFY(!now->hasFormat(QStringLiteral("application/x-other")));
    }

    void linksOpenOnlyForWebAndMail_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://example.com/a?b=c") << true;
        // QUrl lower-cases the scheme when parsing, so the handler registered for "http" catches
        // this one too.
        QTest::newRow("http upper-case") << QStringLiteral("HTTP://example.com") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.com") << true;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("relative") << QStringLiteral("/workspace") << false;
        QTest::newRow("custom") << QStringLiteral("tavrin-visualization://x/") << false;
    }
    void linksOpenOnlyForWebAndMail() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        LinkCatcher catcher;
        // The refused schemes get a handler as well: if one were opened by mistake, it would be
        // counted here instead of starting a program on the desktop.
        for (const char* scheme : {"http", "https", "mailto", "javascript", "file", "tavrin-visualization"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        ReaderSupport support;
        support.openLink(address);
        // Handlers are global to the process and point at the local catcher, so they are removed
        // before the checks, which leave the function early on failure.
        for (const char* scheme : {"http", "https", "mailto", "javascript", "file", "tavrin-visualization"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(catcher.opened.first(), QUrl(address));
    }
};

// Clipboard and file dialog need a full application object, which this macro creates before
// running the tests.
QTEST_MAIN(ReaderActionsTest)

#include "ReaderActionsTest.moc"
