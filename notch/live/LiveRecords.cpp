// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LiveRecords.h"

#include "WireDecoding.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

using W = WireDecoding;

// Written out by hand, unlike the defaulted comparisons of the other records, to leave
// `m_localIdentity` out: a decoded record may carry it while an equal one built by hand has it
// null. A new field must be added here too, or a change in it goes unnoticed.
bool LiveMessage::operator==(const LiveMessage& o) const {
    // An absent optional differs from a present but empty one, so `files` going from none to an
    // empty list counts as a change.
    return id == o.id && messageId == o.messageId && scopeId == o.scopeId &&
           conversationId == o.conversationId && senderId == o.senderId && sender == o.sender &&
           subject == o.subject && body == o.body && files == o.files && categories == o.categories &&
           kind == o.kind && createdAt == o.createdAt && unread == o.unread && focused == o.focused &&
           focusIndex == o.focusIndex && replyTo == o.replyTo && conversationTitle == o.conversationTitle;
}

// The bytes "abc" give ba7816bf-8f01-cfea-4141-40de5dae2223, the digest's leading bytes in reading
// order. Another hash or slice would give known messages new identities.
QUuid LiveMessage::identityOf(std::string_view utf8) {
    // The direct digest calls: the general interface looks the algorithm up on every call, which
    // costs more than hashing a short identifier.
    SHA256_CTX context;
    // SHA256_Final writes all 32 bytes, so the buffer needs the full length though half is used.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Init(&context);
    SHA256_Update(&context, utf8.data(), utf8.size());
    SHA256_Final(digest, &context);
    // The digest's first 16 bytes in order; version and variant bits stay as they are.
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(digest), 16));
}

QUuid LiveMessage::localID() const {
    // A stored identity is returned unchecked, so changing `id` after setting it leaves the old
    // one in force.
    if (!m_localIdentity.isNull())
        return m_localIdentity;
    const QByteArray utf8 = id.toUtf8();
    return identityOf(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The fast decoders fall back to this for input with a NUL byte or input simdjson refuses, so its
// verdict is final.
Result<LiveSnapshot> LiveSnapshot::decodeReference(QByteArrayView json) {
    return W::decodeGeneral<LiveSnapshot>(
        json, QStringLiteral("the snapshot"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeSnapshot<W::Nlohmann>(ctx, v); });
}

Result<LiveMutationResult> LiveMutationResult::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveMutationResult>(
        json, QStringLiteral("the saved change"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeMutation<W::Nlohmann>(ctx, v); });
}

Result<LiveSendResult> LiveSendResult::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveSendResult>(
        json, QStringLiteral("the sent reply"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeSend<W::Nlohmann>(ctx, v); });
}

Result<LiveSubscriptions> LiveSubscriptions::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveSubscriptions>(
        json, QStringLiteral("the sync subscriptions"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeSubscriptions<W::Nlohmann>(ctx, v); });
}

Result<LiveStateHint> LiveStateHint::decode(QByteArrayView json) {
    return W::decodeGeneral<LiveStateHint>(
        json, QStringLiteral("the sync hint"),
        [](W::Context& ctx, W::Nlohmann::Value v) { return W::decodeHint<W::Nlohmann>(ctx, v); });
}
