// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "VisualizationWebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <unistd.h>

// Exported by Qt Gui; the engine finds its share context through it.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// Also compiled into the browser library's test, so the category is this file's own.
Q_LOGGING_CATEGORY(lcViews, "tavrin.views", QtWarningMsg)

using CreateView = QQuickItem* (*)(QQuickItem*, const QString&);

// The browser library lives in the lib folder beside the executable's folder in the build tree, and in
// the app's private folder under it in an install.
CreateView loadCreateView() {
    static CreateView create = []() -> CreateView {
        const QString appDir = QCoreApplication::applicationDirPath();
        const QStringList candidates = {
            appDir + QStringLiteral("/../lib/tavrin_webview"),
            appDir + QStringLiteral("/../lib/tavrin-notch/webview/tavrin_webview"),
            appDir + QStringLiteral("/tavrin_webview"),
        };
        for (const QString& candidate : candidates) {
            auto* library = new QLibrary(QDir::cleanPath(candidate)); // kept loaded for the process
            if (library->load()) {
                if (auto create =
                        reinterpret_cast<CreateView>(library->resolve("tavrinCreateVisualizationView"))) {
                    qCDebug(lcViews).noquote() << "web view library loaded from" << library->fileName();
                    return create;
                }
                library->unload();
            }
            qCDebug(lcViews).noquote()
                << "no web view library at" << QDir::cleanPath(candidate) << ":" << library->errorString();
            delete library;
        }
        qCDebug(lcViews).noquote() << "the web view library was not found; visualizations stay unavailable";
        return nullptr;
    }();
    return create;
}

// The engine composites its pages through a GL context that every window's context shares. When the
// application did not ask for shared contexts up front (the default: a shared context made at start
// costs about 58 MiB on an idle notch with Mesa), one is made now; the scene graph's context cannot
// share it any more, so the engine is told to composite in software, which needs no sharing. Without
// any shared context the engine crashes on its first view.
bool prepareLateSharing() {
    if (QOpenGLContext::globalShareContext())
        return true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
    static QOpenGLContext* context = nullptr;
    context = new QOpenGLContext;
    context->create();
    qt_gl_set_global_share_context(context);
    // Registered before the engine registers its own shutdown, so it runs after it.
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete context;
    });
    return QOpenGLContext::globalShareContext() != nullptr;
}

// The engine's helper processes refuse to start as root with their sandbox on, and the engine then
// takes the whole process down. We never switch the sandbox off ourselves; when whoever started us
// as root has not done so either, the viewer stays unavailable instead of crashing the notch.
bool engineCanStart() {
    if (::geteuid() != 0)
        return true;
    return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

} // namespace

VisualizationWebView::VisualizationWebView(QQuickItem* parent) : QQuickItem(parent) {
    setClip(true);
}

VisualizationWebView::~VisualizationWebView() {
    delete sandbox_.data();
}

void VisualizationWebView::prepareApplication() {
    if (QCoreApplication::instance())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void VisualizationWebView::setHtml(const QString& html) {
    if (html == html_)
        return;
    html_ = html;
    emit htmlChanged();
    showWhenReady();
}

QQuickItem* VisualizationWebView::browser() const {
    if (!sandbox_)
        return nullptr;
    const auto children = sandbox_->childItems();
    return children.isEmpty() ? nullptr : children.first();
}

void VisualizationWebView::componentComplete() {
    QQuickItem::componentComplete();
    showWhenReady();
}

void VisualizationWebView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        showWhenReady();
}

void VisualizationWebView::showWhenReady() {
    if (made_ || !isComponentComplete() || !window() || !isVisible() || html_.isEmpty())
        return;
    made_ = true;
    const bool canStart = engineCanStart();
    if (!canStart)
        qCDebug(lcViews).noquote() << "web engine not started: running as root with its sandbox on";
    CreateView create = canStart && prepareLateSharing() ? loadCreateView() : nullptr;
    if (!create) {
        available_ = false;
        emit availableChanged();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    sandbox_ = create(this, html_);
    qCDebug(lcViews).nospace().noquote()
        << "web view started for a " << html_.size() << "-character page in " << clock.elapsed() << " ms";
}
