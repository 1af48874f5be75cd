// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSvgRenderer>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(TavrinNotchPlugin)

// Every line symbol of the list and the reader, drawn by the scene graph at the device pixel ratio and
// with the renderer this run was started with (TAVRIN_GLYPH_RENDERER, QT_SCALE_FACTOR), compared with
// the same symbol drawn straight from its path data by an independent rasteriser. A symbol that is
// missing, cut short or smeared differs from its own shape by much more than antialiasing does.
class GlyphRenderTest : public QObject {
    Q_OBJECT

    struct Symbol {
        QString file;
        QString name;
        QString path;
        qreal size = 0;
        qreal lineWidth = 0;
        QPointF at;
    };

    static constexpr qreal cell = 32; // logical points per symbol, a whole number of pixels at every ratio
    static constexpr qreal pad = 4;

    QQuickView m_view;
    QList<Symbol> m_symbols;
    QList<QPointF> m_clipped;
    QImage m_grab;
    qreal m_ratio = 1;

    QUrl glyphUrl(const QString& file) const {
        return QUrl(QStringLiteral("qrc:/qt/qml/TavrinNotch/qml/") + file);
    }

    QQuickItem* create(const QString& file, const QVariantMap& properties) {
        QQmlComponent component(m_view.engine(), glyphUrl(file));
        auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (!item)
            qWarning() << component.errors();
        return item;
    }

    // The symbol as its path data describes it: white on black, the filled form a disc with the line cut
    // out in black, at the pixel size the scene graph draws it.
    QImage reference(const Symbol& s) const {
        const bool filled = s.name.endsWith(QLatin1String(".fill"));
        const QString svg =
            QStringLiteral(
                "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' width='16' height='16'>"
                "%1<path d='%2' fill='none' stroke='%3' stroke-width='%4' stroke-linecap='round' "
                "stroke-linejoin='round'/></svg>")
                .arg(filled ? QStringLiteral("<circle cx='8' cy='8' r='8' fill='white'/>") : QString(),
                     s.path, filled ? QStringLiteral("black") : QStringLiteral("white"))
                .arg(filled ? s.lineWidth + 0.4 : s.lineWidth);
        QSvgRenderer renderer(svg.toUtf8());
        const int side = int(std::lround(cell * m_ratio));
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(pad * m_ratio, pad * m_ratio, s.size * m_ratio, s.size * m_ratio));
        return image;
    }

    QImage drawn(const Symbol& s) const {
        const int side = int(std::lround(cell * m_ratio));
        return m_grab.copy(int(std::lround((s.at.x() - pad) * m_ratio)),
                           int(std::lround((s.at.y() - pad) * m_ratio)), side, side);
    }

private slots:
    void initTestCase() {
        m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view.setColor(Qt::black);

        // Each table at a small and a large size, with the line widths the views use.
        const QList<QPair<QString, QList<QPair<qreal, qreal>>>> tables = {
            {QStringLiteral("list/Glyph.qml"), {{13, 1.8}, {20, 1.6}}},
            {QStringLiteral("reader/ReaderGlyph.qml"), {{12, 1.7}, {20, 1.6}}},
        };
        int column = 0;
        int row = 0;
        for (const auto& [file, sizes] : tables) {
            std::unique_ptr<QQuickItem> probe(create(file, {}));
            QVERIFY2(probe, qPrintable(file));
            const QVariantMap paths = probe->property("paths").toMap();
            QVERIFY2(paths.size() >= 5, qPrintable(file));
            for (const auto& [size, lineWidth] : sizes) {
                for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
                    Symbol s{file, it.key(),  it.value().toString(),
                             size, lineWidth, QPointF(column * cell + pad, row * cell + pad)};
                    QQuickItem* item = create(file, {{QStringLiteral("name"), s.name},
                                                     {QStringLiteral("size"), s.size},
                                                     {QStringLiteral("lineWidth"), s.lineWidth}});
                    QVERIFY(item);
                    item->setParentItem(m_view.contentItem());
                    item->setParent(m_view.contentItem());
                    item->setPosition(s.at);
                    m_symbols.append(s);
                    if (++column == 8) {
                        column = 0;
                        ++row;
                    }
                }
            }
        }
        // Below the table, one symbol of each file inside a container that clips all of it away.
        if (column != 0) {
            column = 0;
            ++row;
        }
        for (const auto& [file, sizes] : tables) {
            auto* box = new QQuickItem(m_view.contentItem());
            box->setClip(true);
            box->setPosition(QPointF(column * cell, row * cell));
            box->setSize(QSizeF(1, 1));
            QQuickItem* item = create(
                file, {{QStringLiteral("name"), m_symbols.first().name}, {QStringLiteral("size"), 20}});
            QVERIFY(item);
            item->setParentItem(box);
            item->setParent(box);
            item->setPosition(QPointF(pad, pad));
            m_clipped.append(QPointF(column * cell + pad, row * cell + pad));
            ++column;
        }
        m_view.resize(int(8 * cell), int((row + 1) * cell));
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));

        const QByteArray wanted = qgetenv("TAVRIN_GLYPH_RENDERER");
        const auto api = m_view.rendererInterface()->graphicsApi();
        if (wanted == "software")
            QCOMPARE(api, QSGRendererInterface::Software);
        else if (wanted == "opengl")
            QCOMPARE(api, QSGRendererInterface::OpenGL);

        // A few frames, so layers and shapes have been built.
        for (int i = 0; i < 3; ++i) {
            m_view.update();
            QTest::qWait(50);
        }
        m_grab = m_view.grabWindow().convertToFormat(QImage::Format_RGB32);
        m_ratio = qreal(m_grab.width()) / m_view.width();
        qInfo("renderer %d, device pixel ratio %g, %lld symbols", int(api), m_ratio,
              qlonglong(m_symbols.size()));
        QVERIFY(m_ratio >= 1);
    }

    void symbolMatchesItsShape_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_symbols.size(); ++i) {
            const Symbol& s = m_symbols[i];
            QTest::addRow("%s %s at %g", qPrintable(s.file.section(QLatin1Char('/'), -1)), qPrintable(s.name),
                          s.size)
                << i;
        }
    }

    void symbolMatchesItsShape() {
        QFETCH(int, index);
        const Symbol& s = m_symbols[index];
        const QImage want = reference(s);
        const QImage got = drawn(s);
        QCOMPARE(got.size(), want.size());

        // Ink is the grey level (the symbols are white on black). The difference counts every pixel that
        // is lighter or darker than the shape says, relative to all the ink the shape has.
        double ink = 0, gotInk = 0, difference = 0;
        for (int y = 0; y < want.height(); ++y) {
            for (int x = 0; x < want.width(); ++x) {
                const double w = qGray(want.pixel(x, y)) / 255.0;
                const double g = qGray(got.pixel(x, y)) / 255.0;
                ink += w;
                gotInk += g;
                difference += std::abs(w - g);
            }
        }
        QVERIFY(ink > 0);
        const double share = difference / ink;
        if (share > 0.35) {
            const QString dir = QDir::tempPath();
            want.save(dir + QStringLiteral("/glyph-want.png"));
            got.save(dir + QStringLiteral("/glyph-got.png"));
        }
        QVERIFY2(share <= 0.35,
                 qPrintable(QStringLiteral("drawn ink %1 of %2, differing by %3 of the shape's ink")
                                .arg(gotInk, 0, 'f', 1)
                                .arg(ink, 0, 'f', 1)
                                .arg(share, 0, 'f', 2)));
    }

    // A symbol its container clips away leaves no ink.
    void clippedSymbolDrawsNothing() {
        for (const QPointF& at : qAsConst(m_clipped)) {
            Symbol s;
            s.at = at;
            const QImage got = drawn(s);
            int lit = 0;
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x)
                    lit += qGray(got.pixel(x, y)) > 16;
            }
            QCOMPARE(lit, 0);
        }
        QCOMPARE(m_clipped.size(), 2);
    }
};

QTEST_MAIN(GlyphRenderTest)
#include "GlyphRenderTest.moc"
