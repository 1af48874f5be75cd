// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Record decoding written once over a tiny JSON value interface, so that the general reader
// (nlohmann/json) and the fast snapshot reader (simdjson) apply exactly the same rules:
// required keys present and typed, integers integral, URLs parseable, null = absent for
// optional keys, unknown keys ignored, the last of duplicate keys wins.

#include "LiveRecords.h"
#include "NotchConfiguration.h"

#include <QString>
#include <QUrl>
#include <array>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// Turns parsed JSON into the typed records of the live feed and the configuration, or into one
// sentence saying what was wrong. The decode methods are templates over a reader J that supplies
// Kind, strings, numbers and iteration; collect sorts an object's fields into Slots, and the
// required and optional helpers then check and convert them one by one. A Context travels through
// the calls and keeps the first failure, while a chain of Path objects on the stack remembers
// where decoding stands. Helpers return empty or zero values after a failure and decoding runs on,
// so a result counts only once Context::failed has been checked. decodeGeneral does that check for
// the nlohmann reader: it parses the bytes, runs a decode callback and drops the partial record if
// anything failed.
struct WireDecoding {

    // Integer stands for a whole number that J::integer can return as a signed 64-bit value; a
    // reader reports other numbers as Number.
    enum class Kind { Null, Boolean, Integer, Number, String, Array, Object };

    // The names carry their article because they are placed straight into "must be %1, not %2".
    static const char* kindName(Kind kind) {
        switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return "a Boolean";
        case Kind::Integer:
            return "an integer";
        case Kind::Number:
            return "a number with a fraction or exponent";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "a list";
        case Kind::Object:
            return "an object";
        }
        // Reached only for a value outside the enumeration. With no default in the switch,
        // compilers can warn when a new Kind is left out.
        return "something else";
    }

    // A position in the document, built on the stack and turned into text only when something fails.
    struct Path {
        // Not owned. The parent has to outlive this object, which holds as long as a Path is
        // passed down the call stack and not stored.
        const Path* parent = nullptr;
        // A view too: it points at a static key table or, for the free keys of a scope's colors,
        // at the reader's own key text.
        std::string_view key;
        // Below zero means the step is a key. With an empty key as well it is the root, which adds
        // nothing to the text.
        qsizetype index = -1;

        // Builds the parents' text first and adds its own step. The chain root, "messages", index
        // 3, "files", index 0, "name" gives "messages[3].files[0].name".
        QString text() const {
            QString out = parent ? parent->text() : QString();
            if (index >= 0)
                out += QStringLiteral("[%1]").arg(index);
            else if (!key.empty()) {
                // No dot at the start, so a top-level key reads "version" and not ".version".
                if (!out.isEmpty())
                    out += u'.';
                out += QString::fromUtf8(key.data(), qsizetype(key.size()));
            }
            return out;
        }
    };

    struct Context {
        QString what; // "the snapshot", "the configuration file", ...
        // Empty means no failure so far. Both fail methods write fixed words around their
        // arguments, so a recorded failure can't be mistaken for none.
        QString error;

        bool failed() const { return !error.isEmpty(); }
        // Later problems are dropped, since they may only follow from the first one. This is what
        // lets the decoders go on calling helpers after a failure without checking after each
        // call.
        void fail(const Path& path, const QString& problem) {
            if (failed())
                return;
            const QString where = path.text();
            // The three texts are filled in by one arg call, so a "%2" inside a key from the
            // document is not taken for a placeholder. A typical result is "Could not read the
            // snapshot: messages[3].id is missing."
            error = QStringLiteral("Could not read %1: %2 %3.")
                        .arg(what, where.isEmpty() ? QStringLiteral("the document") : where, problem);
        }
        // For failures of the text as a whole, such as a syntax error, where there is no key to
        // point at.
        void failDocument(const QString& problem) {
            if (!failed())
                error = QStringLiteral("Could not read %1: %2.").arg(what, problem);
        }
    };

    // Entry i belongs to keys[i]. An empty entry means the key was absent; a key with the value
    // null fills its entry with a value of Kind::Null.
    template <class J, std::size_t N> using Slots = std::array<std::optional<typename J::Value>, N>;

    // The order in which a writer last put a record's keys: which known key followed which (the
    // entry at N is the first). Records of one document nearly always share one order, so each key
    // is then matched with one comparison instead of a search; any other order only costs the search.
    template <std::size_t N> struct KeyOrder {
        // The table stores the numbers 0 to N in single bytes, N itself meaning that no key is
        // expected next.
        static_assert(N < 255);
        // Starts by assuming the order of the key table. For N = 3 it is {1, 2, 3, 0}: entry 3
        // says the first key is 0, and entry 2 holds 3, so nothing is guessed after the last key.
        std::array<std::uint8_t, N + 1> next = [] {
            std::array<std::uint8_t, N + 1> order{};
            for (std::size_t i = 0; i < N; ++i)
                order[i] = std::uint8_t(i + 1);
            order[N] = 0;
            return order;
        }();
    };

    // Whether two short texts (keys, labels) are the same, without a call for each comparison:
    // the first and last eight (or four) bytes, which overlap when the texts are shorter.
    static bool sameText(std::string_view a, std::string_view b) {
        // Unequal lengths are settled here, so the code below may read n bytes from either text.
        const std::size_t n = a.size();
        if (n != b.size())
            return false;
        const char* x = a.data();
        const char* y = b.data();
        // memcpy keeps the read valid at an address that is not aligned for an integer; compilers
        // turn it into a plain load.
        const auto load8 = [](const char* p) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        };
        const auto load4 = [](const char* p) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        };
        // Two windows of eight bytes cover 8 to 16 bytes. For n = 11 they are bytes 0 to 7 and 3
        // to 10. From 17 on they would leave a gap in the middle, hence the memcmp.
        if (n >= 8) {
            if (n > 16)
                return std::memcmp(x, y, n) == 0;
            return load8(x) == load8(y) && load8(x + n - 8) == load8(y + n - 8);
        }
        // The same with windows of four, for 4 to 7 bytes: n = 6 compares bytes 0 to 3 and 2 to 5.
        if (n >= 4)
            return load4(x) == load4(y) && load4(x + n - 4) == load4(y + n - 4);
        // At most three bytes are left here. Two empty texts skip the loop and count as equal.
        for (std::size_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }

    // One pass over an object, picking out the keys a record knows.
    template <class J, std::size_t N>
    static bool collect(Context& ctx, const typename J::Value& value, const Path& path,
                        const std::array<std::string_view, N>& keys, Slots<J, N>& out,
                        KeyOrder<N>* order = nullptr) {
        // Checked first because forEachField may only be used on an object. On false the callers
        // return their record as it was made, with the failure recorded.
        if (J::kind(value) != Kind::Object) {
            ctx.fail(
                path,
                QStringLiteral("must be an object, not %1").arg(QLatin1String(kindName(J::kind(value)))));
            return false;
        }
        // N stands for "no known key seen yet" and selects the table entry for the first key.
        std::size_t previous = N;
        J::forEachField(value, [&](std::string_view key, const typename J::Value& field) {
            if (order) {
                // Suppose keys a, b, c arrive as b, a, c and the table is fresh. Each guess
                // misses, and the searches turn {1, 2, 3, 0} into {2, 0, 3, 1}. The next object in
                // that order then matches every key on its first comparison.
                const std::size_t guess = order->next[previous];
                if (guess < N && sameText(keys[guess], key)) {
                    // Plain assignment, so a repeated key replaces the earlier value.
                    out[guess] = field;
                    previous = guess;
                    return;
                }
            }
            // An unknown key falls out of this loop without a match and leaves previous alone, so
            // the guess for the next known key still builds on the last known one.
            for (std::size_t i = 0; i < N; ++i) {
                if (sameText(keys[i], key)) {
                    out[i] = field;
                    if (order) {
                        order->next[previous] = std::uint8_t(i);
                        previous = i;
                    }
                    break;
                }
            }
        });
        // True says only that the value was an object. Missing keys are found later by the
        // helpers, in the order the decoder asks for them.
        return true;
    }

    // Tests only whether the key was there. A null passes and is turned down by expect, with "must
    // be a string, not null" or the like. The pointer leads into the slot and is good only as long
    // as the slots are.
    template <class J>
    static const typename J::Value* present(Context& ctx, const std::optional<typename J::Value>& slot,
                                            const Path& path) {
        if (!slot) {
            ctx.fail(path, QStringLiteral("is missing"));
            return nullptr;
        }
        return &*slot;
    }

    // Has to succeed before a typed accessor of J is used on the value, because accessors such as
    // Nlohmann::string require the right type.
    template <class J>
    static bool expect(Context& ctx, const typename J::Value& value, Kind kind, const Path& path) {
        const Kind actual = J::kind(value);
        // A whole number will do where any number is wanted: createdAt may be 5 as well as 5.5.
        // The reverse is refused just below.
        if (actual == kind || (kind == Kind::Number && actual == Kind::Integer))
            return true;
        if (kind == Kind::Integer && actual == Kind::Number)
            ctx.fail(path, QStringLiteral("must be a whole number"));
        else
            ctx.fail(path, QStringLiteral("must be %1, not %2")
                               .arg(QLatin1String(kindName(kind)), QLatin1String(kindName(actual))));
        return false;
    }

    // Returns an empty string on failure, but an empty string in the document is accepted too.
    // Only the Context tells the two apart.
    template <class J>
    static QString requiredString(Context& ctx, const std::optional<typename J::Value>& slot,
                                  const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        return v && expect<J>(ctx, *v, Kind::String, path) ? J::string(*v) : QString();
    }

    // For long texts kept as the document spells them (once unescaped), without a conversion.
    template <class J>
    static Utf8Text requiredUtf8(Context& ctx, const std::optional<typename J::Value>& slot,
                                 const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        if (!v || !expect<J>(ctx, *v, Kind::String, path))
            return {};
        // The view belongs to the reader. This QByteArray constructor copies the bytes, so the
        // result does not depend on the parsed document staying alive.
        const std::string_view text = J::utf8(*v);
        return Utf8Text::fromUtf8(QByteArray(text.data(), qsizetype(text.size())));
    }

    // For values that repeat across records (scope, sender, kind, category): readers may share them.
    template <class J>
    static QString requiredRepeatedString(Context& ctx, const std::optional<typename J::Value>& slot,
                                          const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        return v && expect<J>(ctx, *v, Kind::String, path) ? J::repeatedString(*v) : QString();
    }

    // A text's UTF-8 as the reader holds it, for texts made in one go once the whole record has been
    // checked (J::texts). False when it is missing or not a string (the failure is recorded).
    template <class J>
    static bool requiredText(Context& ctx, const std::optional<typename J::Value>& slot, const Path& path,
                             std::string_view& text) {
        const auto* v = present<J>(ctx, slot, path);
        if (!v || !expect<J>(ctx, *v, Kind::String, path))
            return false;
        // Only a view is handed out, so it has to be used while the reader's document is still
        // there. On failure the caller's view is left as it was.
        text = J::utf8(*v);
        return true;
    }

    // The same for an optional text: false when it is absent or null, or not a string.
    template <class J>
    static bool optionalText(Context& ctx, const std::optional<typename J::Value>& slot, const Path& path,
                             std::string_view& text) {
        // The order of the tests matters: the slot is known to be filled before it is read, and
        // null returns early without recording a failure. A value of another type does record one.
        if (!slot || J::kind(*slot) == Kind::Null || !expect<J>(ctx, *slot, Kind::String, path))
            return false;
        text = J::utf8(*slot);
        return true;
    }

    // A list of texts from a small set of values (labels): readers may share whole lists.
    template <class J>
    static QList<QString> requiredRepeatedStrings(Context& ctx, const std::optional<typename J::Value>& slot,
                                                  const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        if (!v || !expect<J>(ctx, *v, Kind::Array, path))
            return {};
        // The elements are checked in a pass of their own, since J::repeatedStrings converts the
        // whole list at once and takes for granted that it holds strings only.
        qsizetype index = 0;
        J::forEachElement(*v, [&](const typename J::Value& item) {
            // forEachElement has no way to stop early, so the remaining elements are passed over
            // here.
            if (ctx.failed())
                return;
            const Path itemPath{&path, {}, index++};
            expect<J>(ctx, item, Kind::String, itemPath);
        });
        // A failure recorded before this call also gives an empty list, which does no harm as the
        // record is to be dropped anyway.
        return ctx.failed() ? QList<QString>() : J::repeatedStrings(*v);
    }

    // A false from the document and a failure look alike to the caller; the Context tells them
    // apart.
    template <class J>
    static bool requiredBool(Context& ctx, const std::optional<typename J::Value>& slot, const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        return v && expect<J>(ctx, *v, Kind::Boolean, path) ? J::boolean(*v) : false;
    }

    template <class J>
    static qint64 requiredInteger(Context& ctx, const std::optional<typename J::Value>& slot,
                                  const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        return v && expect<J>(ctx, *v, Kind::Integer, path) ? J::integer(*v) : 0;
    }

    // An integer is accepted and converted to double, which is exact for whole numbers up to 2 to
    // the power of 53.
    template <class J>
    static double requiredNumber(Context& ctx, const std::optional<typename J::Value>& slot,
                                 const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        return v && expect<J>(ctx, *v, Kind::Number, path) ? J::number(*v) : 0.0;
    }

    template <class J>
    static QUrl requiredUrl(Context& ctx, const std::optional<typename J::Value>& slot, const Path& path) {
        const auto* v = present<J>(ctx, slot, path);
        if (!v || !expect<J>(ctx, *v, Kind::String, path))
            return {};
        const QString text = J::string(*v);
        // Strict mode rejects malformed text where the tolerant default would try to repair it.
        QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid()) {
            ctx.fail(path, QStringLiteral("is not a valid URL"));
            return {};
        }
        return url;
    }

    // The common loop for lists of records. The callback gets the item and a Path such as
    // "scopes[2]", which lives only for that call, so it must not be kept.
    template <class J, class T, class F>
    static QList<T> list(Context& ctx, const typename J::Value& value, const Path& path, F element) {
        QList<T> out;
        if (!expect<J>(ctx, value, Kind::Array, path))
            return out;
        // Comes after the type check because the size is used here as an element count.
        out.reserve(J::size(value));
        qsizetype index = 0;
        J::forEachElement(value, [&](const typename J::Value& item) {
            if (ctx.failed())
                return;
            const Path itemPath{&path, {}, index++};
            // An element that fails is still appended, half filled. Later ones are skipped, and
            // the list is of use only if the Context shows no failure.
            out.append(element(item, itemPath));
        });
        return out;
    }

    // Splits the work: a missing key is reported here, a value that is not a list by list itself.
    template <class J, class T, class F>
    static QList<T> requiredList(Context& ctx, const std::optional<typename J::Value>& slot, const Path& path,
                                 F element) {
        const auto* v = present<J>(ctx, slot, path);
        return v ? list<J, T>(ctx, *v, path, element) : QList<T>();
    }

    template <class J>
    static QString stringElement(Context& ctx, const typename J::Value& value, const Path& path) {
        return expect<J>(ctx, value, Kind::String, path) ? J::string(value) : QString();
    }

    // ---- records ----

    template <class J>
    static VisualizationFile decodeFile(Context& ctx, const typename J::Value& value, const Path& path) {
        // The order here fixes the slot numbers used below, so the two must be changed together.
        // Being static, the texts outlive the Path objects that view them.
        static constexpr std::array<std::string_view, 3> keys{"name", "type", "data"};
        Slots<J, 3> s;
        VisualizationFile f;
        if (!collect<J>(ctx, value, path, keys, s))
            return f;
        f.name = requiredString<J>(ctx, s[0], Path{&path, keys[0]});
        f.type = requiredString<J>(ctx, s[1], Path{&path, keys[1]});
        // Taken as a plain string; whether it is proper Base64 is not checked at this point.
        f.data = requiredString<J>(ctx, s[2], Path{&path, keys[2]});
        return f;
    }

    // Serves both a message's "files" and VisualizationFile::decodeList. The latter passes an
    // empty path, so an error there starts with the index, as in "[1].name is missing". The number
    // of files is not limited here; split does that for its own block.
    template <class J>
    static QList<VisualizationFile> decodeFileList(Context& ctx, const typename J::Value& value,
                                                   const Path& path) {
        return list<J, VisualizationFile>(ctx, value, path, [&](const typename J::Value& v, const Path& p) {
            return decodeFile<J>(ctx, v, p);
        });
    }

    // Shared by the snapshot and the mutation result, which both pass the path "account".
    template <class J>
    static LiveAccount decodeAccount(Context& ctx, const typename J::Value& value, const Path& path) {
        static constexpr std::array<std::string_view, 3> keys{"id", "provider", "origin"};
        Slots<J, 3> s;
        LiveAccount a;
        if (!collect<J>(ctx, value, path, keys, s))
            return a;
        a.id = requiredString<J>(ctx, s[0], Path{&path, keys[0]});
        a.provider = requiredString<J>(ctx, s[1], Path{&path, keys[1]});
        a.origin = requiredString<J>(ctx, s[2], Path{&path, keys[2]});
        return a;
    }

    template <class J>
    static LiveScope decodeScope(Context& ctx, const typename J::Value& value, const Path& path) {
        static constexpr std::array<std::string_view, 3> keys{"id", "name", "colors"};
        Slots<J, 3> s;
        LiveScope scope;
        if (!collect<J>(ctx, value, path, keys, s))
            return scope;
        scope.id = requiredString<J>(ctx, s[0], Path{&path, keys[0]});
        scope.name = requiredString<J>(ctx, s[1], Path{&path, keys[1]});
        const Path colorsPath{&path, keys[2]};
        if (const auto* colors = present<J>(ctx, s[2], colorsPath);
            colors && expect<J>(ctx, *colors, Kind::Object, colorsPath)) {
            // The keys of this object are data and not a fixed set, so it is walked directly and
            // not through collect. The names go into the map as they are.
            J::forEachField(*colors, [&](std::string_view key, const typename J::Value& v) {
                const Path p{&colorsPath, key};
                if (!ctx.failed() && expect<J>(ctx, v, Kind::String, p))
                    scope.colors.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), J::string(v));
            });
        }
        return scope;
    }

    // A snapshot memo may hand back the record it decoded earlier from the same bytes for a position
    // of the message list, and is told about each record decoded afresh.
    struct NoMemo {
        // Null means "decode it". With the default null memo neither method is called; the type is
        // there so that decodeSnapshot compiles without a real memo.
        const LiveMessage* reuse(qsizetype) { return nullptr; }
        void decoded(qsizetype, const LiveMessage&) {}
    };

    // Into a record made in place (a default one), as the snapshot's list is built.
    template <class J>
    static void decodeMessage(Context& ctx, const typename J::Value& value, const Path& path, LiveMessage& m) {
        // The numbers used below are positions in this table. "files" (8), "replyTo" (15) and
        // "conversationTitle" (16) may be absent or null; the other fourteen are required.
        static constexpr std::array<std::string_view, 17> keys{
            "id",         "messageId", "scopeId",          "conversationId", "senderId",  "sender", "subject",
            "body",       "files",     "categories",       "kind",           "createdAt", "unread", "focused",
            "focusIndex", "replyTo",   "conversationTitle"};
        Slots<J, 17> s;
        // Kept between calls so that the order learned from one message serves the next. One table
        // per thread means no locking, and a wrong guess affects speed only, not the result.
        thread_local KeyOrder<17> order;
        if (!collect<J>(ctx, value, path, keys, s, &order))
            return;
        // The Path is a temporary that lasts until the end of the full expression, long enough for
        // the helper it is passed to.
        auto at = [&](std::size_t i) { return Path{&path, keys[i]}; };
        // The texts that differ from record to record are checked in key order with the rest and
        // made at the end, together (the fast reader puts them in one block).
        std::array<std::string_view, 6> texts;
        // Six entries suit the four text calls and two optional calls below. Deferring another
        // text means enlarging both arrays.
        std::array<QString*, 6> targets;
        std::size_t count = 0;
        // count moves on only when a text was found, so texts[i] and targets[i] stay a pair and
        // the entries below count have no gaps.
        const auto text = [&](std::size_t key, QString& target) {
            if (requiredText<J>(ctx, s[key], at(key), texts[count]))
                targets[count++] = &target;
        };
        // The optional is filled only when there is a string, so absent and null both leave it
        // empty. The target pointer leads into m, which therefore must not move before J::texts
        // has run.
        const auto optional = [&](std::size_t key, std::optional<QString>& target) {
            if (optionalText<J>(ctx, s[key], at(key), texts[count]))
                targets[count++] = &target.emplace();
        };
        // Must be the first text call: the identity below is taken from texts[0].
        text(0, m.id);
        // The identity is hashed from the UTF-8 the reader already holds, not from a converted copy.
        if (!ctx.failed())
            m.setLocalIdentity(LiveMessage::identityOf(texts[0]));
        text(1, m.messageId);
        m.scopeId = requiredRepeatedString<J>(ctx, s[2], at(2));
        text(3, m.conversationId);
        m.senderId = requiredRepeatedString<J>(ctx, s[4], at(4));
        m.sender = requiredRepeatedString<J>(ctx, s[5], at(5));
        text(6, m.subject);
        m.body = requiredUtf8<J>(ctx, s[7], at(7));
        // Null is treated as absent here and leaves the list as it was. Any other value has to be
        // a proper file list.
        if (s[8] && J::kind(*s[8]) != Kind::Null)
            m.files = decodeFileList<J>(ctx, *s[8], at(8));
        m.categories = requiredRepeatedStrings<J>(ctx, s[9], at(9));
        m.kind = requiredRepeatedString<J>(ctx, s[10], at(10));
        m.createdAt = requiredNumber<J>(ctx, s[11], at(11));
        m.unread = requiredBool<J>(ctx, s[12], at(12));
        m.focused = requiredBool<J>(ctx, s[13], at(13));
        m.focusIndex = requiredInteger<J>(ctx, s[14], at(14));
        optional(15, m.replyTo);
        optional(16, m.conversationTitle);
        // Up to this point the deferred strings are still unset. After a failure they stay so, as
        // the record will be dropped.
        if (!ctx.failed())
            J::texts(texts.data(), targets.data(), count);
    }

    // The memo may be null. When given, it is asked for each message by position before that
    // message is decoded, and its answer is trusted without a look at the JSON, so it must be sure
    // that the bytes are the same.
    template <class J, class Memo = NoMemo>
    static LiveSnapshot decodeSnapshot(Context& ctx, const typename J::Value& value, Memo* memo = nullptr) {
        static constexpr std::array<std::string_view, 5> keys{"version", "account", "scopes", "messages",
                                                              "fetchedAt"};
        // The empty root adds nothing to a path, so errors name top-level keys without a prefix.
        const Path root;
        Slots<J, 5> s;
        LiveSnapshot snap;
        if (!collect<J>(ctx, value, root, keys, s))
            return snap;
        snap.version = requiredInteger<J>(ctx, s[0], Path{&root, keys[0]});
        const Path accountPath{&root, keys[1]};
        if (const auto* a = present<J>(ctx, s[1], accountPath))
            snap.account = decodeAccount<J>(ctx, *a, accountPath);
        const Path scopesPath{&root, keys[2]};
        snap.scopes =
            requiredList<J, LiveScope>(ctx, s[2], scopesPath, [&](const typename J::Value& v, const Path& p) {
                return decodeScope<J>(ctx, v, p);
            });
        const Path messagesPath{&root, keys[3]};
        // Written out instead of using requiredList, whose callback returns a record by value and
        // knows nothing of a memo.
        if (const auto* messages = present<J>(ctx, s[3], messagesPath);
            messages && expect<J>(ctx, *messages, Kind::Array, messagesPath)) {
            // Each record is decoded where it stays in the list, not moved there afterwards.
            snap.messages.reserve(J::size(*messages));
            qsizetype index = 0;
            J::forEachElement(*messages, [&](const typename J::Value& v) {
                if (ctx.failed())
                    return;
                // The index also advances for reused messages, so it stays the position in the
                // document for both the memo and the error text.
                const Path p{&messagesPath, {}, index++};
                if (memo) {
                    if (const LiveMessage* known = memo->reuse(p.index)) {
                        // append takes a copy, so the memo's own record is left untouched.
                        snap.messages.append(*known);
                        return;
                    }
                }
                // The reference is used only until the next element is added, which could move the
                // list's storage.
                LiveMessage& m = snap.messages.emplaceBack();
                decodeMessage<J>(ctx, v, p, m);
                // Only fully decoded records are reported, so a half-filled one can't be handed
                // back later.
                if (memo && !ctx.failed())
                    memo->decoded(p.index, m);
            });
        }
        snap.fetchedAt = requiredNumber<J>(ctx, s[4], Path{&root, keys[4]});
        return snap;
    }

    // All three keys are required, "account" included, even when "saved" is false.
    template <class J>
    static LiveMutationResult decodeMutation(Context& ctx, const typename J::Value& value) {
        static constexpr std::array<std::string_view, 3> keys{"saved", "id", "account"};
        const Path root;
        Slots<J, 3> s;
        LiveMutationResult r;
        if (!collect<J>(ctx, value, root, keys, s))
            return r;
        r.saved = requiredBool<J>(ctx, s[0], Path{&root, keys[0]});
        r.id = requiredString<J>(ctx, s[1], Path{&root, keys[1]});
        const Path accountPath{&root, keys[2]};
        if (const auto* a = present<J>(ctx, s[2], accountPath))
            r.account = decodeAccount<J>(ctx, *a, accountPath);
        return r;
    }

    template <class J> static LiveSendResult decodeSend(Context& ctx, const typename J::Value& value) {
        static constexpr std::array<std::string_view, 2> keys{"id", "status"};
        const Path root;
        Slots<J, 2> s;
        LiveSendResult r;
        if (!collect<J>(ctx, value, root, keys, s))
            return r;
        r.id = requiredString<J>(ctx, s[0], Path{&root, keys[0]});
        r.status = requiredString<J>(ctx, s[1], Path{&root, keys[1]});
        return r;
    }

    template <class J>
    static LiveSubscriptions decodeSubscriptions(Context& ctx, const typename J::Value& value) {
        static constexpr std::array<std::string_view, 1> keys{"subscriptions"};
        // The keys of one entry in the list; the table above is for the object around it.
        static constexpr std::array<std::string_view, 3> itemKeys{"url", "ticket", "expiresAt"};
        const Path root;
        Slots<J, 1> s;
        LiveSubscriptions r;
        if (!collect<J>(ctx, value, root, keys, s))
            return r;
        r.subscriptions = requiredList<J, LiveSubscription>(
            ctx, s[0], Path{&root, keys[0]}, [&](const typename J::Value& v, const Path& p) {
                // New slots for each entry, so a key missing from one can't be filled by the value
                // of the entry before.
                Slots<J, 3> is;
                LiveSubscription sub;
                if (!collect<J>(ctx, v, p, itemKeys, is))
                    return sub;
                sub.url = requiredUrl<J>(ctx, is[0], Path{&p, itemKeys[0]});
                // A valid URL proves that slot 0 holds a string, so reading it again is allowed.
                // The address keeps the document's spelling, which QUrl may not reproduce exactly.
                if (sub.url.isValid())
                    sub.address = J::string(*is[0]);
                sub.ticket = requiredString<J>(ctx, is[1], Path{&p, itemKeys[1]});
                sub.expiresAt = requiredNumber<J>(ctx, is[2], Path{&p, itemKeys[2]});
                return sub;
            });
        return r;
    }

    template <class J> static LiveStateHint decodeHint(Context& ctx, const typename J::Value& value) {
        static constexpr std::array<std::string_view, 2> keys{"type", "version"};
        const Path root;
        Slots<J, 2> s;
        LiveStateHint h;
        if (!collect<J>(ctx, value, root, keys, s))
            return h;
        h.type = requiredString<J>(ctx, s[0], Path{&root, keys[0]});
        h.version = requiredInteger<J>(ctx, s[1], Path{&root, keys[1]});
        return h;
    }

    // Requires all five keys as strings. It does not look at their content, so empty texts pass.
    template <class J>
    static NotchConfiguration decodeConfiguration(Context& ctx, const typename J::Value& value) {
        static constexpr std::array<std::string_view, 5> keys{"node", "cli", "origin", "config", "provider"};
        const Path root;
        Slots<J, 5> s;
        NotchConfiguration c;
        if (!collect<J>(ctx, value, root, keys, s))
            return c;
        c.node = requiredString<J>(ctx, s[0], Path{&root, keys[0]});
        c.cli = requiredString<J>(ctx, s[1], Path{&root, keys[1]});
        c.origin = requiredString<J>(ctx, s[2], Path{&root, keys[2]});
        c.config = requiredString<J>(ctx, s[3], Path{&root, keys[3]});
        c.provider = requiredString<J>(ctx, s[4], Path{&root, keys[4]});
        return c;
    }

    // ---- the general reader ----

    struct Nlohmann {
        using Value = const nlohmann::json*;

        static Kind kind(Value v) {
            switch (v->type()) {
            case nlohmann::json::value_t::null:
                return Kind::Null;
            case nlohmann::json::value_t::boolean:
                return Kind::Boolean;
            case nlohmann::json::value_t::number_integer:
                return Kind::Integer;
            case nlohmann::json::value_t::number_unsigned:
                // The library stores non-negative whole numbers as unsigned. Up to
                // 9223372036854775807 they fit qint64 and count as Integer; one more and the value
                // is a Number, so integer() is not asked for something it can't hold.
                return v->get<std::uint64_t>() <= std::uint64_t(INT64_MAX) ? Kind::Integer : Kind::Number;
            case nlohmann::json::value_t::number_float:
                return Kind::Number;
            case nlohmann::json::value_t::string:
                return Kind::String;
            case nlohmann::json::value_t::array:
                return Kind::Array;
            case nlohmann::json::value_t::object:
                return Kind::Object;
            // Covers the library's binary and discarded types, which a successful parse of JSON
            // text does not produce.
            default:
                return Kind::Null;
            }
        }
        // get_ref throws if the value is not a string, so expect has to come first.
        static QString string(Value v) {
            const auto& s = v->get_ref<const std::string&>();
            return QString::fromUtf8(s.data(), qsizetype(s.size()));
        }
        // This reader shares nothing between records and simply makes a new string each time.
        static QString repeatedString(Value v) { return string(v); }
        static QList<QString> repeatedStrings(Value v) {
            QList<QString> out;
            out.reserve(size(v));
            for (const auto& item : *v)
                out.append(string(&item));
            return out;
        }
        // Converts the pairs gathered by decodeMessage. Only the first count entries are set, so
        // nothing beyond them may be read.
        static void texts(const std::string_view* utf8, QString* const* out, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                *out[i] = QString::fromUtf8(utf8[i].data(), qsizetype(utf8[i].size()));
        }
        // The view points into the string held by the parsed document and ends with it.
        static std::string_view utf8(Value v) { return v->get_ref<const std::string&>(); }
        static bool boolean(Value v) { return v->get<bool>(); }
        static qint64 integer(Value v) { return v->get<std::int64_t>(); }
        static double number(Value v) { return v->get<double>(); }
        static qsizetype size(Value v) { return qsizetype(v->size()); }
        template <class F> static void forEachElement(Value v, F f) {
            for (const auto& item : *v)
                f(Value(&item));
        }
        // nlohmann::json keeps objects in a sorted map, so fields arrive ordered by name, whatever
        // their order in the text, and with duplicates already merged. The key order learned for
        // messages is then the alphabetical one.
        template <class F> static void forEachField(Value v, F f) {
            for (auto it = v->begin(); it != v->end(); ++it)
                f(std::string_view(it.key()), Value(&it.value()));
        }
    };

    // Parses with the general reader and decodes one record; the failure text names the record,
    // the key and what was wrong with it.
    template <class T, class F>
    static Result<T> decodeGeneral(QByteArrayView bytes, const QString& what, F decode) {
        Context ctx{what, {}};
        // A NUL byte is never part of a JSON text, and the reader would take one after the document
        // for its end: the tool prints exactly one document and nothing after it but white space.
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
            // The offset counts bytes from zero: for "{}" followed by a NUL it is 2.
            ctx.failDocument(QStringLiteral("it is not valid JSON (a NUL byte at offset %1)").arg(nul));
            return Failure::tavrin(ctx.error);
        }
        // Owns all that the Value pointers and text views refer to. It lives until this function
        // returns, so the decoded record must hold its own copies.
        nlohmann::json document;
        try {
            // Throws on a syntax error, on empty input and on anything but white space after the
            // document.
            document = nlohmann::json::parse(bytes.begin(), bytes.end());
        } catch (const nlohmann::json::exception& e) {
            // The library's messages begin with a tag: "[json.exception.parse_error.101] parse
            // error at ..." is cut after "] " to "parse error at ...". A message without a tag is
            // kept whole.
            QString detail = QString::fromUtf8(e.what());
            if (const qsizetype close = detail.indexOf(QLatin1String("] "));
                detail.startsWith(u'[') && close > 0)
                detail = detail.mid(close + 2);
            ctx.failDocument(QStringLiteral("it is not valid JSON (%1)").arg(detail));
            return Failure::tavrin(ctx.error);
        }
        // Runs outside the try block, so a decode callback has to check types before using
        // accessors that throw. Its failures are reported through the Context.
        T value = decode(ctx, Nlohmann::Value(&document));
        if (ctx.failed())
            return Failure::tavrin(ctx.error);
        return value;
    }
};
