// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "VisualizationSandbox.h"

#include "VisualizationPage.h"
#include "VisualizationSchemeHandler.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUuid>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineUrlScheme>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

void VisualizationSandbox::registerScheme() {
    const QByteArray name(VisualizationPage::scheme);
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return;
    // Below the page's own policy and the scripts, the engine itself sends nothing out: peer
    // connections never use UDP, and every connection it would open over TCP goes to a proxy address
    // that nothing answers on, loopback included (which the engine otherwise never proxies). Pages are
    // served by our own scheme handler, which no proxy touches. Read by the engine when it starts,
    // which is after this; the user's own engine switches are kept.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += QByteArrayLiteral(" --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                               " --proxy-server=http://127.0.0.1:1 --proxy-bypass-list=<-loopback>");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

VisualizationSandbox::VisualizationSandbox(const QString& html, QQuickItem* parent) : QQuickItem(parent) {
    registerScheme();
    fillParent();
    if (parent)
        connect(parent, &QQuickItem::widthChanged, this, &VisualizationSandbox::fillParent);
    if (parent)
        connect(parent, &QQuickItem::heightChanged, this, &VisualizationSandbox::fillParent);

    QQmlEngine* engine = parent ? qmlEngine(parent) : nullptr;
    if (!engine)
        return;

    // A host of its own per view: a distinct origin on top of the distinct profile.
    const QUrl address = VisualizationPage::address(QUuid::createUuid().toString(QUuid::Id128));
    profile_ = new QQuickWebEngineProfile(this); // no storage name: off the record
    profile_->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    // The page policy does not reach peer connections: a page could send datagrams, carrying what it
    // likes, to servers of its choosing. The interfaces are taken away before any page code runs, in
    // every frame the page makes.
    QWebEngineScript noPeerConnections;
    noPeerConnections.setName(QStringLiteral("tavrin-no-peer-connections"));
    noPeerConnections.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noPeerConnections.setWorldId(QWebEngineScript::MainWorld);
    noPeerConnections.setRunsOnSubFrames(true);
    noPeerConnections.setSourceCode(QString::fromLatin1(VisualizationPage::withoutPeerConnections));
    // The script collection's class is private to the engine; its insert() is reached as QML reaches it.
    if (auto* scripts = profile_->property("userScripts").value<QObject*>())
        QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, noPeerConnections));
    profile_->installUrlSchemeHandler(
        VisualizationPage::scheme,
        new VisualizationSchemeHandler(address, VisualizationPage::text(html), profile_));

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/tavrin/webview/VisualizationSandboxView.qml")));
    QObject* object = component.beginCreate(engine->rootContext());
    view_ = qobject_cast<QQuickItem*>(object);
    if (!view_) {
        delete object;
        return;
    }
    view_->setProperty("profile", QVariant::fromValue<QObject*>(profile_));
    view_->setProperty("pageAddress", address);
    view_->setParentItem(this);
    view_->setParent(this);
    component.completeCreate();
    view_->setSize(size());
    view_->setProperty("url", address);
}

VisualizationSandbox::~VisualizationSandbox() {
    // The page must go before the profile it runs in.
    delete view_.data();
    delete profile_;
}

void VisualizationSandbox::fillParent() {
    if (QQuickItem* host = parentItem())
        setSize(host->size());
}

void VisualizationSandbox::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (view_)
        view_->setSize(newGeometry.size());
}
