// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "MessageContentCache.h"

#include <QTest>

// Checks a cache that hands out one shared content object per message body and is bounded both by
// entry count and by total cost. Pointer comparison shows whether a call reused an object, while
// contains(), count() and cost() show what was evicted. Each content() call also marks its entry
// as recently used, so the order of calls in these tests decides which entry goes first.
class MessageContentCacheTest : public QObject {
    Q_OBJECT

private slots:
    void sameBodySameObject();
    void countEviction();
    void recentUseProtects();
    void costEviction();
    void tooCostlyNeverStored();
    void survivesMove();
};

void MessageContentCacheTest::sameBodySameObject() {
    MessageContentCache cache;
    QCOMPARE(cache.maximumCost(), 67'108'864);
    QCOMPARE(cache.maximumCount(), 128);
    const auto first = cache.content("Hello *there*");
    QCOMPARE(cache.content("Hello *there*").get(), first.get());
    // The key is the exact body, so one trailing space makes a separate entry. Holding first keeps
    // its address from being reused, which makes the pointer comparison meaningful.
    QVERIFY(cache.content("Hello *there* ").get() != first.get());
    QCOMPARE(cache.cost(), first->cost() + cache.content("Hello *there* ")->cost());
}

void MessageContentCacheTest::countEviction() {
    MessageContentCache cache;
    const auto first = cache.content("body 0");
    // With body 0 this makes exactly 128 entries, the default limit, so nothing has been evicted
    // yet.
    for (int i = 1; i <= 127; ++i)
        cache.content(QStringLiteral("body %1").arg(i));
    QCOMPARE(cache.count(), 128);
    QCOMPARE(cache.content("body 0").get(), first.get());
    cache.content("body 128");
    cache.content("body 129");
    QCOMPARE(cache.count(), 128);
    // body 0 was used last-but-two, so body 1 and body 2 went first.
    QVERIFY(cache.contains("body 0"));
    QVERIFY(!cache.contains("body 1"));
    QVERIFY(!cache.contains("body 2"));
    // Bodies 130 to 257 are 128 new entries, enough to push out everything stored before, body 0
    // included.
    for (int i = 130; i < 130 + 128; ++i)
        cache.content(QStringLiteral("body %1").arg(i));
    const auto again = cache.content("body 0");
    QVERIFY(again.get() != first.get());
    // Content handed out before eviction stays valid.
    QCOMPARE(first->blocks().size(), 1);
}

void MessageContentCacheTest::recentUseProtects() {
    // The cost limit is far out of reach, so the count of 3 alone decides. Asking for "a" again
    // leaves "b" as the oldest entry, and "d" replaces it.
    MessageContentCache cache(1'000'000, 3);
    cache.content("a");
    cache.content("b");
    cache.content("c");
    cache.content("a");
    cache.content("d");
    QVERIFY(cache.contains("a"));
    QVERIFY(!cache.contains("b"));
    QVERIFY(cache.contains("c"));
    QVERIFY(cache.contains("d"));
}

void MessageContentCacheTest::costEviction() {
    // Ten bytes of body cost 40; three of them do not fit into 100.
    MessageContentCache cache(100, 128);
    cache.content("0123456789");
    cache.content("abcdefghij");
    QCOMPARE(cache.cost(), 80);
    // A third 40 would make 120, so the oldest entry goes and the total returns to 80.
    cache.content("ABCDEFGHIJ");
    QCOMPARE(cache.cost(), 80);
    QVERIFY(!cache.contains("0123456789"));
    QVERIFY(cache.contains("abcdefghij"));
    // These 25 bytes cost 100, exactly the limit, which is still allowed. Both older entries must
    // go to make room.
    cache.content("twenty-five bytes of text");
    QCOMPARE(cache.count(), 1);
    QCOMPARE(cache.cost(), 100);
}

void MessageContentCacheTest::tooCostlyNeverStored() {
    MessageContentCache cache(100, 128);
    cache.content("kept");
    // 26 bytes cost 104, more than the whole cache may hold. The content is still returned but
    // built anew on each call, and "kept" with its cost of 16 is not evicted for it.
    const QString big(26, u'x');
    const auto first = cache.content(big);
    QCOMPARE(first->cost(), 104);
    QVERIFY(!cache.contains(big));
    QVERIFY(cache.content(big).get() != first.get());
    QVERIFY(cache.contains("kept"));
    QCOMPARE(cache.cost(), 16);
}

void MessageContentCacheTest::survivesMove() {
    MessageContentCache cache(1'000'000, 2);
    const auto a = cache.content("a");
    cache.content("b");
    // The entries, their order of use and the limit of 2 must all move along: "a" is found and
    // refreshed, so adding "c" evicts "b".
    MessageContentCache moved = std::move(cache);
    QCOMPARE(moved.content("a").get(), a.get());
    moved.content("c");
    QVERIFY(moved.contains("a"));
    QVERIFY(!moved.contains("b"));
    // Assigning a fresh cache gives the moved-from object a known state before it is used again.
    cache = MessageContentCache();
    QCOMPARE(cache.count(), 0);
}

QTEST_GUILESS_MAIN(MessageContentCacheTest)
#include "MessageContentCacheTest.moc"
