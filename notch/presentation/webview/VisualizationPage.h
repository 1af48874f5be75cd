// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The document a visualization view shows, and where it is served from.
//
// The attachment's own html runs behind a content security policy placed in front of it as a <meta>
// element: the engine cannot set response headers for a custom scheme, and every directive we need
// works from a meta tag. Inline script and style run; nothing loads from anywhere.
struct VisualizationPage {
    // Served by a handler installed on the view's own profile, so each view has a real (non-null) origin
    // and a page of any size loads; a string load without a base URL fails above about 2 MB and gives a
    // null origin on which local storage throws.
    static constexpr const char* scheme = "tavrin-visualization";
    static constexpr const char* contentType = "text/html;charset=utf-8";
    static constexpr const char* policy =
        "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:; "
        "font-src data:; connect-src 'none'; frame-src 'none'; object-src 'none'; base-uri 'none'; "
        "form-action 'none'";

    // Run in every frame before the page's own code: removes the peer connection interfaces, which no
    // content policy covers, so a page cannot open channels (UDP or TCP) to servers of its choosing.
    // A frame the page makes starts as an empty document that the engine runs no script in, so the
    // frame's window is cleaned the same way the moment the page reaches it through its element.
    static constexpr const char* withoutPeerConnections =
        "(() => {"
        " const clean = w => { try { for (const name of Object.getOwnPropertyNames(w))"
        "  if (/^(webkit)?RTC|^WebTransport$/.test(name)) delete w[name] } catch (e) {} return w };"
        " clean(window);"
        " for (const type of [HTMLIFrameElement, HTMLFrameElement, HTMLObjectElement, HTMLEmbedElement]) {"
        "  for (const key of ['contentWindow', 'contentDocument']) {"
        "   const d = Object.getOwnPropertyDescriptor(type.prototype, key); if (!d || !d.get) continue;"
        "   Object.defineProperty(type.prototype, key, { configurable: false, enumerable: d.enumerable,"
        "    get() { const v = d.get.call(this); if (v) clean(key === 'contentWindow' ? v : v.defaultView || {});"
        "     return v } }) } }"
        "})();";

    // The page text: the policy prefix, then the attachment's html unchanged, in UTF-8.
    static QByteArray text(const QString& html);
    // The one address a view loads: its own host on the visualization scheme.
    static QUrl address(const QString& host);
};
