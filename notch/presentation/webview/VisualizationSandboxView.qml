// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

import QtQuick
import QtWebEngine

// The engine's view of one visualization. The page may run its own inline code, but it never leaves:
// the first main-frame load of its own address is the only navigation allowed, no window opens,
// every permission and download is refused, and the browser's own menus and dialogs stay closed.
WebEngineView {
    id: view

    // Set once, before `url`, by the sandbox that owns this view.
    property url pageAddress
    property bool pageAccepted: false

    backgroundColor: "transparent"
    settings.javascriptCanAccessClipboard: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
    settings.dnsPrefetchEnabled: false

    onNavigationRequested: function(request) {
        if (!pageAccepted && request.isMainFrame && String(request.url) === String(pageAddress)) {
            pageAccepted = true
            request.accept()
        } else {
            request.reject()
        }
    }
    // Not opening the request refuses the new window.
    onNewWindowRequested: function(request) {}
    onFeaturePermissionRequested: function(securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, false)
    }
    onFileSystemAccessRequested: function(request) { request.reject() }
    onRegisterProtocolHandlerRequested: function(request) { request.reject() }
    onFullScreenRequested: function(request) { request.reject() }
    onFileDialogRequested: function(request) {
        request.accepted = true
        request.dialogReject()
    }
    onContextMenuRequested: function(request) { request.accepted = true }
    // No dialog of the page's ever shows, whichever dialog modules are installed: alert returns,
    // confirm answers false and prompt null, as if each had been dismissed.
    onJavaScriptDialogRequested: function(request) {
        request.accepted = true
        request.dialogReject()
    }
    onAuthenticationDialogRequested: function(request) {
        request.accepted = true
        request.dialogReject()
    }
    onColorDialogRequested: function(request) {
        request.accepted = true
        request.dialogReject()
    }

    Connections {
        target: view.profile
        function onDownloadRequested(download) { download.cancel() }
    }
}
