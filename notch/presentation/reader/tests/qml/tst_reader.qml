// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtQuick.Controls
import QtTest
import TavrinNotch
import ReaderTest

Item {
    id: host
    width: 620
    height: 660

    readonly property color pink: Qt.rgba(237 / 255, 181 / 255, 194 / 255, 1)

    Component {
        id: readerComponent
        ReaderContent {
            focusPink: host.pink
            accent: Qt.rgba(0.75, 0.96, 0.48, 1)
        }
    }

    TestCase {
        name: "Reader"
        when: windowShown

        function makeReader(inbox) {
            const reader = createTemporaryObject(readerComponent, host, { inbox: inbox })
            verify(reader)
            return reader
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, "no item named " + name)
            return found
        }

        function shown(item) {
            for (let at = item; at; at = at.parent) {
                if (!at.visible)
                    return false
            }
            return true
        }

        function messageWith(inbox, subject) {
            for (const message of inbox.messages) {
                if (message.subject === subject)
                    return message
            }
            fail("no message " + subject)
        }

        function open(inbox, subject) {
            inbox.select(messageWith(inbox, subject))
            return inbox.selected
        }

        function test_bodyChoice() {
            const inbox = Fixture.demoInbox()
            const reader = makeReader(inbox)
            open(inbox, "Can you review the release notes?")
            tryVerify(() => findChild(reader, "directConversation") !== null)
            open(inbox, "Coffee next week?")
            tryVerify(() => findChild(reader, "messageDetail") !== null)
            tryVerify(() => findChild(reader, "directConversation") === null)
            open(inbox, "Launch checklist — ready for review")
            tryVerify(() => findChild(reader, "messageDetail") !== null)
            inbox.view.readerTucked = true
            tryVerify(() => findChild(reader, "focusedPreview") !== null)
            tryVerify(() => findChild(reader, "messageDetail") === null)
        }

        function test_resizeOnlyWhenAllowed_data() {
            return [{ tag: "fixed", resizable: false }, { tag: "resizable", resizable: true }]
        }
        function test_resizeOnlyWhenAllowed(data) {
            const inbox = Fixture.demoInbox()
            Fixture.setResizable(inbox, data.resizable)
            const reader = makeReader(inbox)
            open(inbox, "A little direction for the launch")
            const detail = child(reader, "messageDetail")
            compare(shown(child(reader, "resizeButton")), data.resizable)
            compare(child(detail, "sizeToggle").enabled, data.resizable)
            // A double click on the body toggles only when the reader can change size. (Synthetic
            // clicks always carry timestamps too far apart for a double tap, so the handler's action is
            // called as the handler calls it.)
            child(detail, "sizeToggle").parent.doubleClicked()
            compare(inbox.view.readerTucked, data.resizable)
        }

        // The resize button's tooltip names what a click does now, goes away on the click, and opens
        // beside the focus button, not over the message.
        function test_resizeTipFollowsTheSize() {
            const inbox = Fixture.demoInbox()
            Fixture.setResizable(inbox, true)
            const reader = makeReader(inbox)
            open(inbox, "A little direction for the launch")
            const button = child(reader, "resizeButton")
            const tip = child(button, "toolTip")
            compare(tip.text, "Compact message")
            mouseMove(button, 10, 10)
            tryCompare(tip, "visible", true)
            const tipLeft = tip.contentItem.mapToItem(reader, 0, 0).x
            const focusLeft = child(reader, "readerFocusButton").mapToItem(reader, 0, 0).x
            verify(tipLeft + tip.contentItem.width <= focusLeft, "the tip reaches over the focus button")
            mouseClick(button, 10, 10)
            compare(inbox.view.readerTucked, true)
            compare(tip.text, "Expand message")
            tryCompare(tip, "visible", false)
            wait(700)
            verify(!tip.visible) // not back while the pointer stays
            mouseMove(reader, 5, reader.height - 5)
            mouseMove(button, 10, 10)
            tryCompare(tip, "visible", true)
            compare(tip.text, "Expand message")
        }

        function test_singleClickNeverToggles() {
            const inbox = Fixture.demoInbox()
            Fixture.setResizable(inbox, true)
            const reader = makeReader(inbox)
            open(inbox, "A little direction for the launch")
            const body = child(child(reader, "messageDetail"), "sizeToggle").parent
            mouseClick(body, 20, 10)
            wait(400)
            mouseClick(body, 20, 10)
            compare(inbox.view.readerTucked, false)
        }

        function test_accessNotices_data() {
            return [
                { tag: "released", subject: "Coffee next week?", notices: false },
                { tag: "awaiting review", subject: "An introduction from the design community", notices: true }
            ]
        }
        function test_accessNotices(data) {
            const inbox = Fixture.demoInbox()
            const reader = makeReader(inbox)
            open(inbox, data.subject)
            const detail = child(reader, "messageDetail")
            compare(shown(child(detail, "lockLabel")), data.notices)
            compare(shown(child(detail, "approvalNotice")), data.notices)
            // The demo has no workspace to open and nothing to send replies to.
            compare(shown(child(detail, "openInTavrin")), false)
            compare(findChild(detail, "replyField") === null || !shown(findChild(detail, "replyField")), true)
        }

        function test_personalMessageWithoutLabelShowsNoChip() {
            const inbox = Fixture.liveInbox()
            const id = Fixture.addLiveMessage(inbox, "personal", "Shared inbox", "No label", "Body")
            const reader = makeReader(inbox)
            inbox.select(id)
            compare(shown(child(reader, "readerLabelChip")), false)
            compare(shown(child(reader, "readerTeamLabel")), false)
        }

        function test_demoReplyIsAnOutgoingBubble() {
            const inbox = Fixture.demoInbox()
            const reader = makeReader(inbox)
            open(inbox, "Can you review the release notes?")
            const conversation = child(reader, "directConversation")
            const field = child(conversation, "demoReplyField")
            const add = child(conversation, "addDemoReplyButton")
            compare(findChild(conversation, "outgoingBubble"), null)
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            compare(add.enabled, false)
            keyClick(Qt.Key_L)
            keyClick(Qt.Key_G)
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_M)
            compare(add.enabled, true)
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(conversation, "outgoingBubble") !== null)
            const bubble = findChild(conversation, "outgoingBubble")
            const stack = bubble.parent
            // Right-aligned: the bubble ends where the row ends.
            fuzzyCompare(bubble.x + bubble.width, stack.width, 0.5)
            verify(bubble.x > 0)
            compare(inbox.replies.directDraft, "")
            compare(inbox.selected.replies[inbox.selected.replies.length - 1].body, "lgtm")
            compare(field.text, "")
        }

        function test_liveComposerFollowsTheThreadDraft() {
            const inbox = Fixture.liveInbox()
            const id = Fixture.addLiveMessage(inbox, "team-a", "Direct", "Release notes", "Draft ready?")
            const reader = makeReader(inbox)
            inbox.select(id)
            const conversation = child(reader, "directConversation")
            const field = child(conversation, "replyField")
            const send = child(conversation, "sendReplyButton")
            const key = inbox.threadKey(id)
            compare(send.enabled, false)
            inbox.replies.setReplyDraft(key, " \n\t ")
            compare(field.text, " \n\t ")
            compare(send.enabled, false)
            // Typing edits the text without replacing the field's binding to the draft.
            field.remove(0, field.length)
            field.insert(0, "Looks good")
            compare(inbox.replies.replyDraft(key), "Looks good")
            compare(send.enabled, true)
            // The field grows with its text from one line to five, then scrolls.
            const box = child(conversation, "replyFieldScroll")
            const heights = []
            for (const lines of [1, 3, 5, 8]) {
                inbox.replies.setReplyDraft(key, Array(lines).fill("line").join("\n"))
                waitForRendering(box)
                heights.push(box.height)
            }
            verify(heights[0] < heights[1] && heights[1] < heights[2], heights)
            compare(heights[3], heights[2])
            inbox.replies.setReplyDraft(key, "Looks good")
            // The draft belongs to the thread: another message leaves it, coming back finds it.
            const other = Fixture.addLiveMessage(inbox, "personal", "Shared inbox", "Other", "x")
            inbox.select(other)
            inbox.select(id)
            tryCompare(child(child(reader, "directConversation"), "replyField"), "text", "Looks good")
        }

        function test_failedSendRestoresTheDraftAndSaysWhy() {
            const inbox = Fixture.liveInbox()
            const id = Fixture.addLiveMessage(inbox, "team-a", "Direct", "Release notes", "Draft ready?")
            const reader = makeReader(inbox)
            inbox.select(id)
            const conversation = child(reader, "directConversation")
            const error = child(conversation, "replyError")
            compare(shown(error), false)
            const key = inbox.threadKey(id)
            inbox.replies.setReplyDraft(key, "On it")
            inbox.sendReply(id)
            tryVerify(() => shown(error))
            verify(error.text.startsWith("Could not confirm sending. Check the conversation before trying again. "),
                   error.text)
            compare(inbox.replies.replyDraft(key), "On it")
            compare(child(conversation, "replyField").text, "On it")
        }

        function test_pendingRowShowsPlaceholderAndStatus_data() {
            return [
                { tag: "sending", serverID: "", status: "" },
                { tag: "awaiting review", serverID: "srv-9", status: "Sent · awaiting review" }
            ]
        }
        function test_pendingRowShowsPlaceholderAndStatus(data) {
            const inbox = Fixture.liveInbox()
            const id = Fixture.addLiveMessage(inbox, "team-a", "Direct", "Release notes", "Draft ready?")
            const reader = makeReader(inbox)
            inbox.select(id)
            const conversation = child(reader, "directConversation")
            const scroll = child(conversation, "conversationScroll")
            compare(shownNamed(conversation, "sendingPlaceholder").length, 0)
            compare(shownNamed(conversation, "rowFocusButton").length, 1)
            Fixture.addPendingReply(inbox, id, "On it", data.serverID, data.status)
            tryVerify(() => shownNamed(conversation, "sendingPlaceholder").length === 1)
            compare(shownNamed(conversation, "rowFocusButton").length, 1)
            const rows = inbox.replyRows(id, false)
            compare(rows.length, 2)
            compare(rows[1].sender, "You")
            compare(rows[1].hasMessage, false)
            // The pending row shows its status line only when there is one.
            compare(shownNamed(conversation, "replyRowStatus").map(item => item.text),
                    data.status === "" ? [] : [data.status])
            // The conversation follows to its end.
            tryVerify(() => scroll.contentY >= scroll.contentHeight - scroll.height - 1)
        }

        // Every item with this name that is on screen.
        function shownNamed(item, name) {
            let found = []
            if (item.objectName === name && shown(item))
                found.push(item)
            const children = item.children
            for (let i = 0; children && i < children.length; ++i)
                found = found.concat(shownNamed(children[i], name))
            return found
        }

        function test_detailFollowsTheThreadEndOnceAReplyIsPending() {
            const inbox = Fixture.liveInbox()
            let body = ""
            for (let i = 0; i < 40; ++i)
                body += "Line " + i + " of a long message.\n\n"
            const id = Fixture.addLiveMessage(inbox, "personal", "Shared inbox", "Long", body)
            const reader = makeReader(inbox)
            inbox.select(id)
            const scroll = child(child(reader, "messageDetail"), "detailScroll")
            verify(scroll.contentHeight > scroll.height * 2)
            compare(scroll.contentY, 0)
            Fixture.addPendingReply(inbox, id, "A reply\nwith two lines", "", "")
            tryVerify(() => shownNamed(reader, "sendingPlaceholder").length === 1)
            // At the very end, with the new row laid out.
            tryVerify(() => Math.abs(scroll.contentY - (scroll.contentHeight - scroll.height)) < 1)
            const marker = child(reader, "thread-end")
            const end = marker.mapToItem(scroll, 0, 0).y
            verify(end <= scroll.height && end > scroll.height - 20, "thread end at " + end)
        }

        Component {
            id: threeLineText
            Text {
                text: "one<br>two<br>three"
                textFormat: Text.RichText
                lineHeightMode: Text.FixedHeight
            }
        }

        function test_previewExcerpt_data() {
            return [
                { tag: "attachment only", body: "```tavrin-files-v1\n[]\n```", lines: 0, spoken: "" },
                { tag: "three lines at most", body: "one\ntwo\nthree\nfour\nfive", lines: 3,
                  spoken: "one\ntwo\nthree\nfour\nfive" },
                { tag: "markup and attachment", body: "**Ship** it\n```tavrin-files-v1\n[]\n```", lines: 1,
                  spoken: "Ship it" }
            ]
        }
        function test_previewExcerpt(data) {
            const inbox = Fixture.liveInbox()
            const id = Fixture.addLiveMessage(inbox, "personal", "Shared inbox", "Preview", data.body)
            const reader = makeReader(inbox)
            inbox.select(id)
            inbox.view.readerTucked = true
            const excerpt = child(child(reader, "focusedPreview"), "previewExcerpt")
            verify(excerpt.height <= excerpt.maximumHeight)
            // A screen reader hears the excerpt's words, not the markup or the attachment data.
            compare(excerpt.children[0].Accessible.name, data.spoken)
            if (data.lines === 0) {
                compare(excerpt.text, "<br>")
                compare(excerpt.cut, false)
            } else if (data.lines === 3) {
                compare(excerpt.cut, true)
                // Whole lines: as tall as three lines of the same style, glyphs of the third included.
                const three = createTemporaryObject(threeLineText, reader, {
                    "font.pixelSize": excerpt.children[0].font.pixelSize,
                    lineHeight: excerpt.lineHeight
                })
                verify(excerpt.height >= three.implicitHeight, excerpt.height + " < " + three.implicitHeight)
                verify(excerpt.height < three.implicitHeight + 1)
            }
        }

        // "Copy text" copies the text as shown, never the markup or an attachment's encoded data.
        function test_copyTextIsTheShownText_data() {
            return [
                { tag: "detail", scope: "personal", kind: "Shared inbox", view: "messageDetail" },
                { tag: "conversation row", scope: "team-a", kind: "Direct", view: "directConversation" }
            ]
        }
        function test_copyTextIsTheShownText(data) {
            const inbox = Fixture.liveInbox()
            const body = "**Ship** it [now](https://example.com)\n- first\n\n```tavrin-files-v1\n" +
                         "[{\"name\":\"p.html\",\"type\":\"text/html\",\"data\":\"" + Qt.btoa("<p>hi</p>") + "\"}]\n```"
            const id = Fixture.addLiveMessage(inbox, data.scope, data.kind, "Copy", body)
            const reader = makeReader(inbox)
            inbox.select(id)
            const view = child(reader, data.view)
            compare(child(view, "copyMenuArea").parent.text, "Ship it now\n\n\u2022 first")
        }

        function test_markupBlocksAndAttachments() {
            const inbox = Fixture.liveInbox()
            const page = Qt.btoa("<p>hi</p>")
            const body = "# Plan\n- first\n> quoted\n```\ncode line\n```\nSee [site](https://example.com)." +
                         "\n\n```tavrin-files-v1\n[{\"name\":\"p.html\",\"type\":\"text/html\",\"data\":\"" + page + "\"}]\n```"
            const id = Fixture.addLiveMessage(inbox, "personal", "Shared inbox", "Markup", body)
            const reader = makeReader(inbox)
            inbox.select(id)
            const content = ReaderSupport.content(inbox, body)
            compare(content.blocks.map(b => b.kind), ["heading", "item", "quote", "code", "paragraph"])
            // Links keep only web targets, tinted, since rich text ignores a Text's link colour.
            verify(content.blocks[4].richText.indexOf('<a style="color:#f0b3c4" href="https://example.com">') >= 0,
                   content.blocks[4].richText)
            compare(content.attachments.length, 1)
            compare(content.attachments[0].html, "<p>hi</p>")
            const viewer = child(reader, "visualizationViewer")
            const download = child(reader, "downloadVisualization")
            compare(viewer.height, 420 - 36)
            compare(download.Accessible.name, "Download visualization")
            // The download button sits in its own bar under the page, never over the page or its scrollbar.
            verify(download.mapToItem(viewer, 0, 0).y >= viewer.height)
        }
    }
}
