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

    // The page text: the policy prefix, then the attachment's html unchanged, in UTF-8.
    static QByteArray text(const QString& html);
    // The one address a view loads: its own host on the visualization scheme.
    static QUrl address(const QString& host);
};
