#include "VisualizationWebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

using CreateView = QQuickItem* (*)(QQuickItem*, const QString&);

// The browser library sits next to the executable's lib folder in the build tree and in an install.
CreateView loadCreateView() {
    static CreateView create = []() -> CreateView {
        const QString appDir = QCoreApplication::applicationDirPath();
        const QStringList candidates = {
            appDir + QStringLiteral("/../lib/tavrin_webview"),
            appDir + QStringLiteral("/../lib/tavrin-notch/tavrin_webview"),
            appDir + QStringLiteral("/tavrin_webview"),
        };
        for (const QString& candidate : candidates) {
            auto* library = new QLibrary(QDir::cleanPath(candidate)); // kept loaded for the process
            if (library->load()) {
                if (auto create =
                        reinterpret_cast<CreateView>(library->resolve("tavrinCreateVisualizationView")))
                    return create;
                library->unload();
            }
            delete library;
        }
        return nullptr;
    }();
    return create;
}

// The browser shares GL resources with the scene graph only when this is set before the application
// object exists; loading it later without it crashes the first view. Setting the flag loads nothing, so
// it is done as the program starts, whether or not the entry point calls prepareApplication().
void shareGLContextsFromTheStart() {
    VisualizationWebView::prepareApplication();
}
Q_CONSTRUCTOR_FUNCTION(shareGLContextsFromTheStart)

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
    // Without shared contexts the engine would take the process down with it: show nothing instead.
    CreateView create =
        QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) ? loadCreateView() : nullptr;
    if (!create) {
        available_ = false;
        emit availableChanged();
        return;
    }
    sandbox_ = create(this, html_);
}
